/*
 * Finds the files behind print layouts: a layout's INI path in the report folder, the layouts a
 * window has, and, in the defaults INI, each window's default layout and the report-design switch.
 * It also checks that a layout name can stand as part of a file name.
 */
#include "client/reports/layout/LayoutFiles.h"

#include "client/data/ClientPaths.h"
#include "platform/core/IniFile.h"

#include <QDir>
#include <QFileInfo>

namespace lm::client {
namespace {

const QString kNameKey = QStringLiteral("Name");

QString defaultsFileOf(const ClientPaths &paths)
{
    return paths.systemDir() + QStringLiteral("/DefRpt.ini");
}

} // namespace

LayoutFiles::LayoutFiles(QString reportDir, QString defaultsFile)
    : m_reportDir(std::move(reportDir)), m_defaultsFile(std::move(defaultsFile))
{
}

LayoutFiles LayoutFiles::standard()
{
    const ClientPaths &paths = clientPaths();
    return LayoutFiles(paths.clientDir() + QStringLiteral("/Report"), defaultsFileOf(paths));
}

QString LayoutFiles::fileName(const QString &window, const QString &layout) const
{
    // Window W and layout A4 give <reportDir>/W_A4.ini.
    return m_reportDir + QLatin1Char('/') + window + QLatin1Char('_') + layout + QStringLiteral(".ini");
}

QStringList LayoutFiles::names(const QString &window) const
{
    const QString prefix = window + QLatin1Char('_');
    QStringList names;
    const QStringList files =
        QDir(m_reportDir).entryList({prefix + QStringLiteral("*.ini")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString &file : files) {
        // Strips the window prefix and the four characters of ".ini". A file named just "W_.ini"
        // yields an empty name and is skipped.
        const QString name = file.mid(prefix.size(), file.size() - prefix.size() - 4);
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

QString LayoutFiles::defaultLayout(const QString &window) const
{
    return IniFile(m_defaultsFile).readString(window, kNameKey);
}

void LayoutFiles::setDefaultLayout(const QString &window, const QString &layout) const
{
    // The folder is created first, so the write also works when it does not exist yet.
    QDir().mkpath(QFileInfo(m_defaultsFile).absolutePath());
    IniFile(m_defaultsFile).writeString(window, kNameKey, layout);
}

bool isPlainLayoutName(const QString &name)
{
    // Untrimmed names are refused, so " A4" and "A4 " fail while "A 4" passes. ".." fails
    // anywhere, even inside "a..b".
    if (name.isEmpty() || name != name.trimmed() || name.contains(QLatin1String("..")))
        return false;
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    for (const QChar c : name) {
        if (forbidden.contains(c) || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QString layoutNameRefusal()
{
    return QStringLiteral("报表名称用作文件名，不能含有 \\ / : * ? \" < > | 或 ..，首尾也不能是空格，请重新输入!");
}

bool reportDesignEnabled()
{
    // Off when the file or the key is missing.
    return IniFile(defaultsFileOf(clientPaths())).readBool(QStringLiteral("Options"), QStringLiteral("ReportDesign"), false);
}

void setReportDesignEnabled(bool on)
{
    const QString file = defaultsFileOf(clientPaths());
    QDir().mkpath(QFileInfo(file).absolutePath());
    IniFile(file).writeBool(QStringLiteral("Options"), QStringLiteral("ReportDesign"), on);
}

} // namespace lm::client
