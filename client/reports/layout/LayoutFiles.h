#pragma once

#include <QString>
#include <QStringList>

namespace lm::client {

// Where the print layouts of the report windows live: one INI file per layout,
// Report/<window>_<layout>.ini in the client's folder, and per window the default layout in
// System/DefRpt.ini (section <window>, key "Name").
class LayoutFiles
{
public:
    LayoutFiles(QString reportDir, QString defaultsFile);
    // The client's own folders.
    static LayoutFiles standard();

    QString reportDir() const { return m_reportDir; }
    QString fileName(const QString &window, const QString &layout) const;
    // The layouts of a window, in the order of the file names.
    QStringList names(const QString &window) const;
    QString defaultLayout(const QString &window) const;
    // Throws lm::DataError when the file cannot be written.
    void setDefaultLayout(const QString &window, const QString &layout) const;

private:
    QString m_reportDir;
    QString m_defaultsFile;
};

// A layout name is used as part of a file name: it must be a plain name, without folder
// separators, drive colons, wildcards, "..", control characters or blanks at either end.
bool isPlainLayoutName(const QString &name);
// What a refused name is told.
QString layoutNameRefusal();

// Whether the report windows offer their print-layout command (System/DefRpt.ini, section
// "Options", key "ReportDesign"; off unless set).
bool reportDesignEnabled();
// Throws lm::DataError when the file cannot be written.
void setReportDesignEnabled(bool on);

} // namespace lm::client
