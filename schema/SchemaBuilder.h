#pragma once

#include <QString>

namespace lm {
class SqlConnection;
}

// The databases a server needs: the account-set template, the account directory, and a
// complete install root (Server/data plus the client's one-shot demo.txt). The SQL comes
// from the .sql files of this folder, compiled into the program.
namespace lm::schema {

// Statements that create an account set's tables and the rows every account set starts with.
QString templateScript();
// Statements that create the account directory.
QString directoryScript();
// The client's demo.txt: one statement per line, run once on the first start.
QString demoScript();
// Changes whenever templateScript() does; kept in the template's PRAGMA user_version.
int templateVersion();

// Adds the demo account set "001" to an account directory; its database is a copy of the
// template.
QString demoAccountSetCode();
void insertDemoAccountSet(SqlConnection &directory);

// Builds a fresh template database at path, replacing a file already there. The file
// appears only when complete.
void createTemplate(const QString &path);
// Builds an empty account directory at path, replacing a file already there.
void createDirectory(const QString &path);

// Makes dir an install root, as far as it is not one already:
// - Server/data/LmData.mdb, rebuilt when it was made from another schema;
// - on a fresh install (no Server/data/LmSys.mdb), the directory with the demo account set
//   "001" and its database Server/data/001/LmData.mdb, unless that file exists already;
// - Client/demo.txt, while the client has not had its first start (no Client/System).
// Account-set databases and the directory are never overwritten.
void createInstallRoot(const QString &dir);

} // namespace lm::schema
