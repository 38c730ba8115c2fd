#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The schema scripts of schema/*.sql read into their parts, so that another engine's DDL can be
// written from them. Only the constructs the scripts use are understood (see parseSchemaScript);
// anything else is an error naming its line, never skipped.
namespace lm {

// A CHECK of a column, one of the schema's storage conventions.
enum class ColumnCheck {
    Width,      // length(c) <= n
    Date,       // date(c, '+0 days') IS c: a valid 'yyyy-mm-dd'
    DateTime,   // datetime(c, '+0 days') IS c OR date(c, '+0 days') IS c
    Boolean,    // c IN (0, 1, -1)
};

struct SchemaColumn
{
    QString name;            // as declared
    int line = 0;            // of its type in the script
    QString declaredType;    // as written, e.g. "VARCHAR(12)"
    QString typeName;        // the type's name in upper case, e.g. "VARCHAR", "DOUBLE"
    bool noCase = false;     // COLLATE NOCASE
    bool notNull = false;
    bool nullBecomesDefault = false;   // NOT NULL ON CONFLICT REPLACE: a NULL written is the default
    QString defaultValue;    // the DEFAULT literal as SQL text; empty when none
    bool unique = false;
    bool autoIncrement = false;        // INTEGER PRIMARY KEY AUTOINCREMENT
    QList<ColumnCheck> checks;
    int width = 0;           // of the Width check
    // What the table's triggers do to a value written to it.
    bool minusOneBecomesOne = false;   // a boolean's -1 is stored as 1
    bool midnightBecomesDate = false;  // 'yyyy-mm-dd 00:00:00' is stored as 'yyyy-mm-dd'
};

struct SchemaTable
{
    QString name;            // as declared
    int line = 0;            // of its name in the script
    QList<SchemaColumn> columns;
    QStringList primaryKey;  // column names of PRIMARY KEY (...), as declared
    QList<QStringList> uniqueKeys;   // UNIQUE (...) of the table

    const SchemaColumn *column(const QString &name) const;   // names compare without case
};

struct SchemaIndex
{
    QString name;
    QString table;
    QStringList columns;
};

// INSERT INTO table (columns) VALUES (...), (...): literals only, as SQL text; TRUE and FALSE
// come as 1 and 0, the values they stand for.
struct SchemaInsert
{
    QString table;
    QStringList columns;
    QList<QStringList> rows;
};

struct SchemaScript
{
    QList<SchemaTable> tables;
    QList<SchemaIndex> indexes;
    QList<SchemaInsert> inserts;

    const SchemaTable *table(const QString &name) const;
};

// Throws the DataError of a script that cannot be translated: "数据库结构脚本第 <line> 行无法转换：<what>".
[[noreturn]] void failSchemaScript(int line, const QString &what);

// Reads a script made of CREATE TABLE, CREATE INDEX, CREATE TRIGGER (the normalising AFTER
// INSERT / AFTER UPDATE pairs of the storage conventions) and INSERT statements. Throws
// DataError naming the line of the first thing it does not understand.
SchemaScript parseSchemaScript(const QString &sql);

} // namespace lm
