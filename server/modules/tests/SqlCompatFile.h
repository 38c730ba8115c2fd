#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace lm::server::testing {

// One statement of a compatibility list: what the client sends and through which provider.
struct CompatStatement
{
    QString name;
    QString provider = QStringLiteral("pTmp");
    bool reportModule = false;     // sent through the report module DatasBb
    bool execute = false;          // a statement run for its effect, not a fetch
    QStringList columns;           // a fetch must return at least these
    qint64 rows = -1;              // rows an execute must change; -1: not checked
    QVariantMap params;
    QString sql;
    int line = 0;                  // where the entry starts in its file
};

// Reads a list file. Each entry starts with "-- @statement <name>"; directive lines
// "-- @provider", "-- @module DatasBb", "-- @execute", "-- @rows <n>", "-- @columns a, b",
// "-- @param <name> = <integer | decimal | 'text' | null>" describe it; other "--" lines are
// comments, and every other line belongs to the statement text.
QList<CompatStatement> readCompatFile(const QString &path);

} // namespace lm::server::testing
