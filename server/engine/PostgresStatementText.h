#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace lm {

// A statement of portable SQL as PostgreSQL is sent it, with what the engine needs to know of
// its text. The statement is read as PostgreSQL reads it (strings, E'' strings, quoted names,
// dollar quotes, nested comments), so that nothing the server would run as code is mistaken
// for a string or a comment.
struct PostgresStatementText
{
    // The statement without its closing ';': "?" and "?NNN" became "$n", ":name" one "$n" per
    // name, "x IS ?" a null-safe comparison that can use an index on x, "x IS NOT ?"
    // "x IS DISTINCT FROM $n".
    QString text;
    // Per parameter $n (at n - 1): the name as written (":XZBZ"), empty for a positional one.
    QStringList parameterNames;
    // The first word, upper case ("SELECT"); empty when the statement starts otherwise.
    QString firstWord;
    // The table an INSERT, UPDATE or DELETE writes, as written; empty for other statements.
    QString target;
    // What the statement starts with as written (its first word, or its first character).
    QString opening;
    // The names of the statement: its words and quoted names (without their quotes; a name
    // with Unicode escapes whole, U&"..." as written).
    QStringList names;
    // Each word folded to lower case, with its first spelling in the statement: PostgreSQL
    // names result columns in lower case, the statement says how they are meant ("aGYSBH").
    QHash<QString, QString> spellings;
    // Whether the statement writes: an INSERT, UPDATE or DELETE, on its own or in a WITH.
    bool writes = false;
    // The names it writes as columns, as its names list has them: those of an INSERT's column
    // list and those a SET clause assigns ("SET a = ..."). Every other use of a name reads it.
    QStringList assignedColumns;
    bool empty = true;            // only blanks, comments and ';'
    bool severalStatements = false;
};

PostgresStatementText postgresStatementText(const QString &sql);

// The statements of a script, each as written without its ';'; blank ones left out.
QStringList postgresScriptStatements(const QString &script);

} // namespace lm
