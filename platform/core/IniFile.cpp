/*
 * Reads and edits an INI file and keeps every line it does not change byte for byte. Each public
 * call first runs refresh(), which reloads the cached lines only when the file's existence, size,
 * modification time or inode changed. Each line keeps its raw bytes alongside the decoded text.
 * Writers build a changed copy of the lines and pass it to save(), which writes the whole file and
 * adopts the copy and the new stamp only after the write succeeds.
 */
#include "IniFile.h"

#include "DateText.h"
#include "Errors.h"
#include "FloatFormat.h"
#include "Gbk.h"
#include "Value.h"
#include "WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace lm {

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

// The name runs to the first ']', or to the end when none follows, and text after the ']' is
// ignored: "[ Main ] x" names "Main".
bool parseSectionHeader(const QString &text, QString *name)
{
    const QString line = text.trimmed();
    if (!line.startsWith(u'['))
        return false;
    const qsizetype close = line.indexOf(u']');
    *name = (close < 0 ? line.mid(1) : line.mid(1, close - 1)).trimmed();
    return true;
}

bool parseKeyValue(const QString &text, QString *key, QString *value = nullptr)
{
    const QString line = text.trimmed();
    if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'['))
        return false;
    const qsizetype equals = line.indexOf(u'=');
    // A line starting with '=', or one without '=', has no key.
    if (equals <= 0)
        return false;
    *key = line.left(equals).trimmed();
    if (key->isEmpty())
        return false;
    if (value) {
        *value = line.mid(equals + 1).trimmed();
        // Removes one matching pair of quotes: "'abc'" reads as abc, while "'abc" keeps its quote.
        if (value->size() >= 2 && (value->front() == u'"' || value->front() == u'\'')
            && value->back() == value->front())
            *value = value->mid(1, value->size() - 2);
    }
    return true;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool hasLineBreak(const QString &text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

// Rejects names that would not read back the same: a ']' would end the header early, and '=' in a
// key would move the split point.
void checkNames(const QString &section, const QString &key)
{
    const QString s = section.trimmed();
    const QString k = key.trimmed();
    if (s.isEmpty() || hasLineBreak(s) || s.contains(u']') || k.isEmpty() || hasLineBreak(k)
        || k.contains(u'=') || k.startsWith(u'[') || k.startsWith(u';'))
        throw DataError(QStringLiteral("无效的 INI 节名或键名：[%1] %2").arg(section, key));
}

} // namespace

IniFile::IniFile(const QString &fileName)
    : m_fileName(fileName)
{
}

IniFile::Stamp IniFile::currentStamp() const
{
    // A failed stat gives the default Stamp, whose exists is false, so it compares unequal to the
    // stamp of any existing file.
    struct stat info {};
    if (::stat(QFile::encodeName(m_fileName).constData(), &info) != 0)
        return Stamp();
    // The inode is included so that a file replaced by another with the same size and time still
    // reloads.
    return Stamp{true, qint64(info.st_size),
                 qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec, quint64(info.st_ino)};
}

void IniFile::refresh() const
{
    const Stamp stamp = currentStamp();
    if (m_loaded && stamp == m_stamp)
        return;
    m_lines.clear();
    m_utf8 = false;
    m_unreadable = false;
    m_loaded = false;
    if (stamp.exists) {
        QFile file(m_fileName);
        if (!file.open(QIODevice::ReadOnly)) {
            // m_loaded stays false, so the next call tries again; until then the file reads as
            // empty and save() refuses to write.
            m_unreadable = true;
            return;
        }
        QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            m_unreadable = true;
            return;
        }
        if (bytes.startsWith(kUtf8Bom)) {
            m_utf8 = true;
            bytes.remove(0, kUtf8Bom.size());
        }
        // A final line end leaves an empty last piece; dropping it keeps each save from adding a
        // blank line. The '\r' of "\r\n" is chopped below.
        QList<QByteArray> raws = bytes.split('\n');
        if (!raws.isEmpty() && raws.last().isEmpty())
            raws.removeLast();
        for (QByteArray &raw : raws) {
            if (raw.endsWith('\r'))
                raw.chop(1);
            // raw keeps the original bytes, so a line that does not decode cleanly is written back
            // unchanged.
            m_lines.append(Line{raw, m_utf8 ? QString::fromUtf8(raw) : fromGbk(raw)});
        }
    }
    m_stamp = stamp;
    m_loaded = true;
}

IniFile::Line IniFile::makeLine(const QString &text) const
{
    return Line{m_utf8 ? text.toUtf8() : toGbk(text), text};
}

void IniFile::save(QList<Line> lines)
{
    if (m_unreadable)
        throw DataError(QStringLiteral("无法读取文件 %1，不能写入").arg(QDir::toNativeSeparators(m_fileName)));
    QByteArray bytes = m_utf8 ? kUtf8Bom : QByteArray();
    for (const Line &line : lines)
        bytes += line.raw + "\r\n";

    QDir().mkpath(QFileInfo(m_fileName).absolutePath());
    QString reason;
    if (!writeWholeFile(m_fileName, bytes, &reason))
        throw DataError(QStringLiteral("无法写入文件 %1：%2").arg(QDir::toNativeSeparators(m_fileName), reason));
    // The fresh stamp keeps the next refresh() from rereading what was just written.
    m_lines = std::move(lines);
    m_stamp = currentStamp();
}

int IniFile::findKey(const QString &section, const QString &key) const
{
    const QString wantedSection = section.trimmed();
    const QString wantedKey = key.trimmed();
    bool inSection = false;
    for (int i = 0; i < m_lines.size(); ++i) {
        QString name;
        // Every header with the wanted name reopens the search, so a key in a repeated section is
        // also found; keys before the first header are never found.
        if (parseSectionHeader(m_lines[i].text, &name))
            inSection = sameName(name, wantedSection);
        else if (inSection && parseKeyValue(m_lines[i].text, &name) && sameName(name, wantedKey))
            return i;
    }
    return -1;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    refresh();
    const int at = findKey(section, key);
    QString name, value;
    if (at < 0 || !parseKeyValue(m_lines[at].text, &name, &value))
        return defaultValue;
    return value;
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    // An absent key reads as empty text, which fails toInt and gives the default; "0x1F" and "$FF"
    // read as 31 and 255.
    QString text = readString(section, key);
    int base = 10;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        text = text.mid(2);
        base = 16;
    } else if (text.startsWith(u'$')) {
        text = text.mid(1);
        base = 16;
    }
    bool ok = false;
    const int value = text.toInt(&ok, base);
    return ok ? value : defaultValue;
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    // The default passes through as 1 or 0, so text that is no integer returns it; "2" or "-1"
    // read as true.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

double IniFile::readFloat(const QString &section, const QString &key, double defaultValue) const
{
    return parseFloat(readString(section, key)).value_or(defaultValue);
}

QDate IniFile::readDate(const QString &section, const QString &key, const QDate &defaultValue) const
{
    const QDate date = parseDate(readString(section, key));
    return date.isValid() ? date : defaultValue;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    checkNames(section, key);
    if (hasLineBreak(value))
        throw DataError(QStringLiteral("INI 值不能含有换行：[%1] %2").arg(section, key));
    refresh();
    QList<Line> lines = m_lines;
    const int at = findKey(section, key);
    if (at >= 0) {
        QString storedKey;
        parseKeyValue(lines[at].text, &storedKey);
        // Rewrites the whole line with the key spelled as stored, so writing "port" over "Port"
        // keeps "Port".
        lines[at] = makeLine(storedKey + u'=' + value);
    } else {
        const Line entry = makeLine(key.trimmed() + u'=' + value);
        int header = -1;
        for (int i = 0; i < lines.size() && header < 0; ++i) {
            QString name;
            if (parseSectionHeader(lines[i].text, &name) && sameName(name, section.trimmed()))
                header = i;
        }
        // With no such section, a blank separator line is added unless the file already ends in
        // one, and then the header and entry go at the end.
        if (header < 0) {
            if (!lines.isEmpty() && !lines.last().text.trimmed().isEmpty())
                lines.append(makeLine(QString()));
            lines.append(makeLine(u'[' + section.trimmed() + u']'));
            lines.append(entry);
        } else {
            // After the section's last non-blank line, so blank lines between sections stay.
            int insertAt = header + 1;
            QString name;
            // For "[a]", "x=1", "", "[b]", insertAt becomes 2, so the new key follows x=1 and the
            // blank line still separates the sections.
            for (int i = header + 1; i < lines.size() && !parseSectionHeader(lines[i].text, &name); ++i)
                if (!lines[i].text.trimmed().isEmpty())
                    insertAt = i + 1;
            lines.insert(insertAt, entry);
        }
    }
    save(std::move(lines));
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::writeFloat(const QString &section, const QString &key, double value)
{
    writeString(section, key, formatGeneral(value, 15));
}

void IniFile::writeDate(const QString &section, const QString &key, const QDate &value)
{
    writeString(section, key, formatDate(value));
}

QStringList IniFile::readSections() const
{
    refresh();
    QStringList sections;
    for (const Line &line : m_lines) {
        QString name;
        // Compared without case, so "[Main]" and "[MAIN]" are listed once, in the first spelling.
        if (parseSectionHeader(line.text, &name) && !sections.contains(name, Qt::CaseInsensitive))
            sections.append(name);
    }
    return sections;
}

QStringList IniFile::readSection(const QString &section) const
{
    refresh();
    QStringList keys;
    bool inSection = false;
    for (const Line &line : m_lines) {
        QString name;
        if (parseSectionHeader(line.text, &name))
            inSection = sameName(name, section.trimmed());
        else if (inSection && parseKeyValue(line.text, &name) && !keys.contains(name, Qt::CaseInsensitive))
            keys.append(name);
    }
    return keys;
}

bool IniFile::sectionExists(const QString &section) const
{
    return readSections().contains(section.trimmed(), Qt::CaseInsensitive);
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    refresh();
    return findKey(section, key) >= 0;
}

void IniFile::eraseSection(const QString &section)
{
    refresh();
    QList<Line> lines;
    bool inSection = false;
    bool erased = false;
    for (const Line &line : std::as_const(m_lines)) {
        QString name;
        if (parseSectionHeader(line.text, &name))
            inSection = sameName(name, section.trimmed());
        // Drops the header and every line up to the next header, comments and blank lines
        // included, in each section with that name.
        if (inSection)
            erased = true;
        else
            lines.append(line);
    }
    // When nothing matched the file is not rewritten, so erasing from a missing or unreadable file
    // neither creates nor touches it.
    if (erased)
        save(std::move(lines));
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
    refresh();
    QList<Line> lines;
    bool inSection = false;
    bool deleted = false;
    for (const Line &line : std::as_const(m_lines)) {
        QString name;
        if (parseSectionHeader(line.text, &name)) {
            inSection = sameName(name, section.trimmed());
        } else if (inSection && parseKeyValue(line.text, &name) && sameName(name, key.trimmed())) {
            deleted = true;
            continue;
        }
        lines.append(line);
    }
    if (deleted)
        save(std::move(lines));
}

} // namespace lm
