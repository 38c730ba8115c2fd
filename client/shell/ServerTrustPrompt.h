#pragma once

#include <QString>

#include <memory>

namespace lm::remote { class ServerTrust; }

namespace lm::shell {

// The servers LmClient trusts by their certificate's fingerprint, kept in storeFile (beside
// SysConfig.ini): a server seen for the first time is shown to the user, with its fingerprint,
// and recorded when the user agrees.
std::shared_ptr<remote::ServerTrust> promptingServerTrust(const QString &storeFile);

// The question asked at the first connection to a server.
QString firstUseQuestion(const QString &server, const QString &fingerprint);

} // namespace lm::shell
