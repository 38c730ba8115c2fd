#pragma once

#include <QList>
#include <QString>

namespace lm::server::testing {

// The rule that keeps every client statement in the registry (client/data/sql/): outside
// it, no string literal in the sources of client/ and tools/ (tests excepted) holds SQL text.
//
// A literal is SQL text when it contains, ignoring case, one of
//     select *            select distinct
//     select NAME,        select NAME.       select NAME(
//     select NAME as      select NAME from
//     insert into         update NAME set    delete from
// Literals with only blanks between them ("a" "b") count as one; comments are skipped.
bool isSqlText(const QString &literal);

struct SourceLiteral
{
    int line = 0;      // where the (first) literal starts
    QString text;      // its characters; \n, \t and \r read as blanks
};

// The string literals of a C++ source, adjacent ones joined.
QList<SourceLiteral> stringLiterals(const QString &source);

// "path:line: text" for every literal holding SQL text in the sources (*.cpp, *.h) under the
// given folders of sourceRoot, skipping every "tests" folder and the folders in `allowed`.
QStringList sqlTextOutside(const QString &sourceRoot, const QStringList &folders, const QStringList &allowed);

} // namespace lm::server::testing
