/*
 * Reads the server host and port by scanning name=value lines and ignoring sections. The file is
 * decoded as UTF-8 when it starts with a BOM and as GBK otherwise. The host is written back
 * through the INI writer.
 */
#include "client/data/SysConfig.h"

#include "platform/core/Gbk.h"
#include "platform/core/IniFile.h"
#include "platform/remote/Protocol.h"

#include <QFile>

namespace lm::client::SysConfig {

namespace {
// The value of the first name=value line whose name is `name` (any case), in any section.
QString readValue(const QString &file, const QString &name)
{
    QFile f(file);
    // A missing or unreadable file gives empty text, which the callers turn into their defaults.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = f.readAll();
    // The three BOM bytes are dropped before decoding.
    const bool utf8 = bytes.startsWith("\xEF\xBB\xBF");
    const QString text = utf8 ? QString::fromUtf8(bytes.mid(3)) : fromGbk(bytes);
    // Lines split on LF only; trimmed() removes a trailing CR from names and values.
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const int eq = line.indexOf(QLatin1Char('='));
        // eq > 0 skips lines with no '=' and lines that start with '=', since they have no name.
        if (eq > 0 && line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return {};
}
} // namespace

QString readHost(const QString &file)
{
    const QString host = readValue(file, QStringLiteral("HostName"));
    return host.isEmpty() ? QStringLiteral("127.0.0.1") : host;
}

quint16 readPort(const QString &file)
{
    bool ok = false;
    const uint port = readValue(file, QStringLiteral("Port")).toUInt(&ok);
    // Zero, non-numeric text or anything above 65535 ("70000", for one) falls back to the default
    // port.
    return ok && port > 0 && port <= 65535 ? quint16(port) : remote::DefaultPort;
}

void writeHost(const QString &file, const QString &host)
{
    // Section and key are both "hostname"; readValue finds that line regardless of case.
    IniFile(file).writeString(QStringLiteral("hostname"), QStringLiteral("hostname"), host);
}

} // namespace lm::client::SysConfig
