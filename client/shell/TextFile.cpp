/*
 * Reads a whole text file into lines: a UTF-8 byte-order mark is dropped and the rest read as
 * UTF-8; otherwise it is UTF-8 when it decodes without error, else GBK.
 */
#include "client/shell/TextFile.h"

#include "platform/core/Errors.h"
#include "platform/core/Gbk.h"

#include <QFile>
#include <QStringDecoder>

namespace lm::shell {

QStringList readTextLines(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw DataError(f.errorString() + QStringLiteral(": ") + file);
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw DataError(f.errorString() + QStringLiteral(": ") + file);
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(bytes.mid(3));
    } else {
        QStringDecoder utf8(QStringDecoder::Utf8);
        text = utf8.decode(bytes);
        // Any invalid UTF-8 sequence sends the whole file through GBK.
        if (utf8.hasError())
            text = fromGbk(bytes);
    }
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // A last line ending in a newline yields an empty final element.
    return text.split(QLatin1Char('\n'));
}

} // namespace lm::shell
