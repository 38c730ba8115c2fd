#include "client/shell/DemoData.h"

#include "client/data/SharedData.h"
#include "client/shell/TextFile.h"

#include <QFile>

namespace lm::shell {

bool importDemoData(client::TData &data, const QString &file)
{
    if (!QFile::exists(file))
        return true;
    QStringList lines;
    try {
        lines = readTextLines(file);
    } catch (const DataError &) {
        return false;
    }
    for (const QString &line : lines) {
        if (!line.trimmed().isEmpty())
            client::ExecSqlCommand(data, line);
    }
    QFile::remove(file);
    return true;
}

} // namespace lm::shell
