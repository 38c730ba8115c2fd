/*
 * Registers the --fingerprint and --no-tls options and turns the parsed options into a
 * ToolTransport. The trust store file lives under the generic configuration folder, so lmsql and
 * lmreport read and update the same record of servers. A malformed fingerprint is reported through
 * the error string rather than thrown, so callers must check that string before connecting.
 */
#include "tools/lmsql/ToolTransport.h"

#include "platform/remote/Fingerprint.h"
#include "platform/remote/ServerTrust.h"

#include <QCommandLineParser>
#include <QStandardPaths>

namespace lm::tools {

void addTransportOptions(QCommandLineParser &parser)
{
    parser.addOptions({
        {QStringLiteral("fingerprint"),
         QStringLiteral("只信任证书指纹（SHA-256）为此值的服务器，并记下它（LmServer --fingerprint 显示服务器的指纹）。"),
         QStringLiteral("HEX")},
        {QStringLiteral("no-tls"), QStringLiteral("不加密，用于以 --no-tls 启动的服务器。")},
    });
}

ToolTransport toolTransport(const QCommandLineParser &parser, QString &error)
{
    ToolTransport transport;
    transport.plainTcp = parser.isSet(QStringLiteral("no-tls"));
    const QString store = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                          + QStringLiteral("/lanmu/KnownServers.txt");
    transport.trust = std::make_shared<remote::ServerTrust>(store);
    // Text the trust object can show when a server's fingerprint has changed, telling the user how
    // to accept the new one after checking it.
    transport.trust->setChangeHint(QStringLiteral("也可以在核对后用 --fingerprint 新指纹 连接一次，记录随之更新。"));
    if (parser.isSet(QStringLiteral("fingerprint"))) {
        // An invalid value normalizes to an empty string, and the error names the original text as
        // given.
        const QString pinned = remote::normalizedFingerprint(parser.value(QStringLiteral("fingerprint")));
        if (pinned.isEmpty())
            error = QStringLiteral("指纹无效：%1（需要 64 位十六进制数字）").arg(parser.value(QStringLiteral("fingerprint")));
        transport.trust->pin(pinned);
    }
    return transport;
}

} // namespace lm::tools
