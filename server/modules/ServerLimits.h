#pragma once

namespace lm::server {

// Limits a server sets on what its clients' sessions may do (LmServer's options).
struct ServerLimits
{
    static constexpr int DefaultStatementTimeoutSeconds = 120;

    // A statement sent by a client that runs longer than this is stopped and refused.
    int statementTimeoutMs = DefaultStatementTimeoutSeconds * 1000;
};

} // namespace lm::server
