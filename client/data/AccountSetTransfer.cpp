#include "client/data/AccountSetTransfer.h"

#include "platform/remote/Protocol.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace lm::client {

using remote::DefaultChunkBytes;

void backupToFile(remote::AccountSetService &service, const QString &code, const QString &filePath)
{
    if (QFileInfo::exists(filePath))
        throw DataError(QStringLiteral("文件 %1 已存在").arg(filePath));
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly))
        throw DataError(QStringLiteral("无法写入文件 %1：%2").arg(filePath, file.errorString()));

    const qint64 size = service.beginBackup(code);
    try {
        qint64 offset = 0;
        while (offset < size) {
            const QByteArray chunk = service.backupChunk(offset, int(qMin<qint64>(DefaultChunkBytes, size - offset)));
            if (chunk.isEmpty())
                throw DataError(QStringLiteral("备份数据在 %1 字节处中断（应有 %2 字节）").arg(offset).arg(size));
            if (file.write(chunk) != chunk.size())
                throw DataError(QStringLiteral("无法写入文件 %1：%2").arg(filePath, file.errorString()));
            offset += chunk.size();
        }
    } catch (...) {
        try {
            service.endBackup();
        } catch (const DataError &) {
            // The first failure is the one to report.
        }
        throw;
    }
    service.endBackup();
    if (!file.commit())
        throw DataError(QStringLiteral("无法写入文件 %1：%2").arg(filePath, file.errorString()));
}

void restoreFromFile(remote::AccountSetService &service, const QString &filePath, const remote::AccountSetInfo &target)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        throw DataError(QStringLiteral("无法读取文件 %1：%2").arg(filePath, file.errorString()));
    service.beginRestore(target);
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(DefaultChunkBytes);
        if (chunk.isEmpty())
            throw DataError(QStringLiteral("无法读取文件 %1：%2").arg(filePath, file.errorString()));
        service.restoreChunk(chunk);
    }
    service.finishRestore();
}

} // namespace lm::client
