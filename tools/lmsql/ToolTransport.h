#pragma once

#include <QString>

#include <memory>

class QCommandLineParser;

namespace lm::remote { class ServerTrust; }

namespace lm::tools {

// How lmsql and lmreport reach the server: TLS, trusting servers by the fingerprints kept in
// their own store (KnownServers.txt in the user's configuration folder "lanmu"). They ask no
// one: a server seen for the first time is recorded, one whose fingerprint has changed is
// refused, and --fingerprint pins the one to expect (and records it). --no-tls: plain TCP, for
// a server started with --no-tls.
struct ToolTransport
{
    bool plainTcp = false;
    std::shared_ptr<remote::ServerTrust> trust;
};

void addTransportOptions(QCommandLineParser &parser);
// Empty error: the options were understood.
ToolTransport toolTransport(const QCommandLineParser &parser, QString &error);

} // namespace lm::tools
