#pragma once

namespace lm::server {

// Limits a server sets on what its clients' sessions may do (LmServer's options).
struct ServerLimits
{
    static constexpr int DefaultStatementTimeoutSeconds = 120;
    static constexpr int DefaultLoginDelayStepMs = 150;
    static constexpr int MaxLoginDelayMs = 2000;
    // The failed login that closes its connection.
    static constexpr int MaxLoginFailures = 10;

    // A statement sent by a client that runs longer than this is stopped and refused.
    int statementTimeoutMs = DefaultStatementTimeoutSeconds * 1000;
    // The n-th failed login of a connection is answered after n times this (at most
    // MaxLoginDelayMs), so that guessing passwords is slow.
    int loginDelayStepMs = DefaultLoginDelayStepMs;
};

} // namespace lm::server
