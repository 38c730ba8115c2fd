#pragma once

#include <QString>

// The schema scripts of schema/*.sql as PostgreSQL DDL. Written from the parsed script (see
// SchemaScript.h), never by hand per table:
// - Tables and columns keep their names in lower case (what PostgreSQL makes of unquoted
//   names, so statements written in any case find them). COMMENT ON TABLE holds the declared
//   spelling of the table's name, COMMENT ON COLUMN '<Name> <DECLARED TYPE>' that of the
//   column and its type as the script writes it, e.g. 'DJBH VARCHAR(12)', with
//   ' AUTOINCREMENT' after the type of an autonumber key: 'ID INTEGER AUTOINCREMENT'.
// - Text compared without case is citext (ASCII letters fold, as the databases are made with
//   LC_CTYPE C); INTEGER is bigint, SMALLINT smallint, DOUBLE double precision, BOOLEAN
//   smallint, DATE and DATETIME text, BLOB bytea; the autonumber key an identity column.
// - Keys and checks are named as the error messages of the storage conventions name them,
//   so that a refusal can be worded from the constraint's name alone:
//     unique keys and primary keys  "<Table>.<Column>[, <Table>.<Column>...]"
//     width                         "length(<Column>) <= <n>"
//     date, date-time               "date(<Column>)", "datetime(<Column>)"
//     yes/no                        "<Column> IN (0, 1, -1)"
// - What the script's triggers and NOT NULL ON CONFLICT REPLACE do (a boolean's -1 stored as
//   1, a midnight date-time stored as the date, a NULL stored as the default) one BEFORE
//   INSERT OR UPDATE trigger per table does; it also numbers a row inserted with a NULL
//   autonumber key. The checks run after it, on the normalised value.
// Every database also gets: the extension citext, the collation pinyin (ICU
// 'zh-u-co-pinyin-kr-zzzz-ks-level2': digits and Latin letters, then Chinese by pinyin, case
// only as a tie-break) for COLLATE PINYIN, the functions the portable SQL needs that
// PostgreSQL lacks (kept in PostgresSchema.cpp, one place for all of them), and the client
// sandbox: schema lm_client with a view of each table holding a column clients must not read
// (hiddenFromClients: AppUser.uPassword), which shows it as NULL and passes writes through to
// the table, and the grants of clientRole (usage of public and lm_client, reading and writing
// every table except the hidden column, using the sequences; nothing else).
namespace lm {

// Throws DataError naming the line of anything in the script it does not understand.
QString postgresSchemaScript(const QString &sqliteScript, const QString &clientRole);

// A name as a quoted PostgreSQL identifier: "name", inner quotes doubled.
QString postgresIdentifier(const QString &name);

} // namespace lm
