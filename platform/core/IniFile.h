#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace lm {

// An INI file in GBK, read and written the way the client's settings files always were:
// sections and keys compared without regard to case, values trimmed (and one pair of
// surrounding quotes removed) on read, the file's own order and untouched lines kept,
// "\r\n" line ends. A file starting with a UTF-8 byte-order mark stays UTF-8.
//
// Every write goes to disk at once, through QSaveFile: a write that fails raises
// lm::DataError and leaves the file as it was. Reads see changes made by other IniFile
// objects or programs. A file that does not exist reads as empty; a file that exists but
// cannot be read also reads as empty (defaults), but writing to it raises lm::DataError so
// that its contents are never replaced.
class IniFile
{
public:
    explicit IniFile(const QString &fileName);

    QString fileName() const { return m_fileName; }

    QString readString(const QString &section, const QString &key, const QString &defaultValue = QString()) const;
    // Decimal, or hexadecimal after "0x" or "$"; the default for anything else.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    // An integer other than 0 is true; text that is no integer gives the default.
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;
    double readFloat(const QString &section, const QString &key, double defaultValue) const;
    QDate readDate(const QString &section, const QString &key, const QDate &defaultValue) const; // "yyyy-MM-dd"

    // Section and key names must be non-empty single lines, keys without "=", sections
    // without "]"; values must be single lines. Anything else raises lm::DataError.
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value); // "1" / "0"
    void writeFloat(const QString &section, const QString &key, double value);
    void writeDate(const QString &section, const QString &key, const QDate &value);

    QStringList readSections() const;                       // in file order, each once
    QStringList readSection(const QString &section) const;  // key names in file order
    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;

    void eraseSection(const QString &section);
    void deleteKey(const QString &section, const QString &key);

private:
    struct Line
    {
        QByteArray raw; // as in the file, without the line end
        QString text;
    };
    struct Stamp
    {
        bool exists = false;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        quint64 inode = 0;
        bool operator==(const Stamp &) const = default;
    };

    void refresh() const;
    Stamp currentStamp() const;
    void save(QList<Line> lines);
    Line makeLine(const QString &text) const;
    // Index of the first line of the key in the section, or -1.
    int findKey(const QString &section, const QString &key) const;

    QString m_fileName;
    mutable QList<Line> m_lines;
    mutable Stamp m_stamp;
    mutable bool m_loaded = false;
    mutable bool m_unreadable = false;
    mutable bool m_utf8 = false;
};

} // namespace lm
