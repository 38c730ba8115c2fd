#pragma once

#include "server/engine/SqlEngine.h"

#include <QTemporaryDir>

#include <memory>
#include <stdexcept>

namespace lm::testing {

// A database made from a schema script in a folder of its own, with the folder's other files
// at hand; the folder goes with the fixture. Close the connections opened on it first.
class TemporaryDatabase
{
public:
    explicit TemporaryDatabase(const char *schema, const QString &fileName = QStringLiteral("LmData.mdb"))
        : m_path(m_dir.filePath(fileName))
    {
        if (!m_dir.isValid())
            throw std::runtime_error("no temporary folder: " + m_dir.errorString().toStdString());
        OpenOptions options;
        options.create = true;
        openSqlite(m_path, options)->executeScript(QString::fromUtf8(schema));
    }

    QString path() const { return m_path; }
    QString folder() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    std::unique_ptr<SqlConnection> open(const OpenOptions &options = {}) const { return openSqlite(m_path, options); }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

} // namespace lm::testing
