/*
 * Asks the user whether to trust a server the first time it is seen, and returns a ServerTrust
 * that stores its data in the given file and uses this question as its callback.
 */
#include "client/shell/ServerTrustPrompt.h"

#include "platform/remote/ServerTrust.h"
#include "platform/widgets/Messages.h"

namespace lm::shell {

// The fingerprint is split at its ninth colon-separated group: groups 0 to 7 go on the first line,
// followed by a colon, and the rest go on the next line.
QString firstUseQuestion(const QString &server, const QString &fingerprint)
{
    // Eight groups a line, so that the box does not break the fingerprint where it likes.
    const QString twoLines = fingerprint.section(QLatin1Char(':'), 0, 7) + QStringLiteral(":\n")
                             + fingerprint.section(QLatin1Char(':'), 8);
    return QStringLiteral("第一次连接服务器 %1。\n\n服务器证书指纹（SHA-256）：\n%2\n\n"
                          "请向服务器管理员核对这个指纹（服务器窗口里显示，也可以在服务器上运行 LmServer --fingerprint）。"
                          "一致时选“是”：本机记下它，以后这台服务器换了证书会停止连接并提示。\n\n信任这台服务器吗？")
        .arg(server, twoLines);
}

std::shared_ptr<remote::ServerTrust> promptingServerTrust(const QString &storeFile)
{
    return std::make_shared<remote::ServerTrust>(storeFile, [](const QString &server, const QString &fingerprint) {
        // No is the default button, so pressing Enter without reading the question does not trust
        // the server; only Yes returns true.
        return widgets::messageBox(firstUseQuestion(server, fingerprint), QStringLiteral("服务器证书"),
                                   widgets::MessageIcon::Question, widgets::MessageButton::Yes | widgets::MessageButton::No,
                                   widgets::MessageButton::No)
               == widgets::MessageButton::Yes;
    });
}

} // namespace lm::shell
