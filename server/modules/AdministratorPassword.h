#pragma once

#include "platform/remote/Protocol.h"

#include <QString>

namespace lm::server {

// The server administrator password, which guards the account-set operations that work on
// the server's files. Only a salted key derivation (PBKDF2 with SHA-256) is kept, in the
// server's settings file (mode 0600). Every check reads the file again, so a password set by
// `LmServer --set-admin-password` while the server runs holds at once, and any number of
// objects on one file agree. Safe to use from any thread.
class AdministratorPassword
{
public:
    // Iterations of a newly stored password; the count is stored with it, so a change here
    // leaves passwords stored earlier valid.
    static constexpr int Iterations = 200000;
    static constexpr int SaltBytes = 16;
    static constexpr int KeyBytes = 32;

    explicit AdministratorPassword(const QString &settingsFile);

    bool isSet() const;
    // False when no password is set or the stored one cannot be read.
    bool verify(const QString &password) const;
    // Stores a new password; an empty one clears it. Throws a DataError when the file
    // cannot be written.
    void set(const QString &password);

    QString settingsFile() const { return m_settingsFile; }

private:
    QString m_settingsFile;
};

// Thrown when an operation needs the administrator password that the session has not given;
// the client gets it as the error kind "admin".
class AdministratorPasswordNeeded : public lm::remote::AdministratorPasswordRequired
{
public:
    AdministratorPasswordNeeded();
};

// The account-set operations the administrator password guards.
enum class Administration { Create, Rename, Delete, Restore, Backup };

// Whether a session may carry out the operation on targetCode. With a password set, every
// one needs the session to have given it (AdministratorPasswordNeeded). Without one, create,
// rename, delete and restore are open, and a backup needs the session to be logged in on that
// same account set (loggedInCode, empty when not logged in; codes compare without regard to
// case): a plain DataError otherwise.
void checkAdministration(Administration operation, const AdministratorPassword &password,
                         bool administratorAuthorized, const QString &loggedInCode, const QString &targetCode);

} // namespace lm::server
