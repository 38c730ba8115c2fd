#pragma once

#include <QString>
#include <stdexcept>

namespace lm {

// Thrown by a Before... hook to cancel an operation without a message.
class Abort : public std::exception
{
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};

// Every failure the user is meant to read: its text is shown as it stands.
class DataError : public std::runtime_error
{
public:
    explicit DataError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The server could not be reached or the connection broke during a call.
class ConnectionError : public DataError
{
public:
    using DataError::DataError;
};

} // namespace lm
