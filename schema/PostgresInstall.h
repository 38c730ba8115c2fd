#pragma once

#include <QString>

namespace lm {
class SqlConnection;
}

// The databases and the role of an installation on a PostgreSQL cluster. The installation's
// name is its directory database D; everything else is named after it:
//   D                 the account directory (the table Act_LMSys)
//   D__template       the account-set template, made from schema/*.sql
//   D_<encoded code>  one database per account set, copied from the template
//   D_client          the role client statements run as (NOLOGIN, owns nothing)
// The template's name has a character pair no encoded code can produce ("__t"), so an account
// set is never given the template's database, whatever its code.
namespace lm::schema {

// The database of the account set `code`: D_ + the code folded to lower case (codes compare
// without regard to case), ASCII letters and digits kept, every other byte of its UTF-8
// written _xx in lowercase hex. Where that exceeds PostgreSQL's 63 bytes: D_h + the first 40
// hex digits of the SHA-256 of the folded code. Two codes share a database only when they
// are the same code in another case.
QString postgresAccountSetDatabase(const QString &directory, const QString &code);
QString postgresTemplateDatabase(const QString &directory);
QString postgresClientRole(const QString &directory);

// Holds the installation's advisory lock on a connection (a session lock: it outlives
// transactions) while it lives. Every step that copies, rebuilds or creates one of the
// installation's databases takes it, so that two servers over one cluster never do two of them
// at once; a second taker waits.
class PostgresInstallationLock
{
public:
    PostgresInstallationLock(SqlConnection &maintenance, const QString &directory);
    ~PostgresInstallationLock();
    PostgresInstallationLock(const PostgresInstallationLock &) = delete;
    PostgresInstallationLock &operator=(const PostgresInstallationLock &) = delete;

private:
    SqlConnection &m_connection;
    QString m_directory;
};

// Names, unique on each call, of an account set's database on its way in and out: one being
// built ("D_new_zz<hex>", renamed to the set's name once complete) and one of a deleted set
// ("D_del_zz<hex>", set aside until the directory no longer lists the set). The COMMENT ON
// DATABASE of each names the set's database. "_zz" never follows an underscore in a name
// postgresAccountSetDatabase() makes (there an underscore starts two hex digits), so no code
// maps to either.
QString postgresBuildingDatabase(const QString &directory);
QString postgresRemovedDatabase(const QString &directory);

// Creates `database` as a copy of the installation's template, closed to every role but its
// owner (the server's role): no other user of the cluster connects to the books or makes
// temporary tables in them. Runs on a maintenance connection that holds the installation's lock.
void createDatabaseFromTemplate(SqlConnection &maintenance, const QString &directory, const QString &database);

// Makes the cluster `connection` (a libpq connection string without dbname) hold the
// installation `directory`, as far as it does not already:
// - the role D_client;
// - the template, rebuilt when it was made from another schema or translation (its COMMENT ON
//   DATABASE holds "<templateVersion()>/<hash of the PostgreSQL script>"): built under another
//   name and renamed, so no half-built template is ever seen;
// - on a fresh install (no database D), the demo account set "001" copied from the template
//   and then the directory listing it. The directory and the account sets are never rebuilt;
// - what a server stopped halfway left behind: a deleted set's database set aside takes its
//   name back when the directory still lists the set and the name is free (the delete did not
//   commit), and is dropped otherwise; a database still being built is dropped unless a server
//   is connected to it (building it now).
// The role of `connection` must be able to create databases and roles.
void createPostgresInstallation(const QString &connection, const QString &directory);

} // namespace lm::schema
