/*
 * Checks IniFile against real files, each test in its own temporary folder. Each test writes or
 * reads through IniFile and then usually compares the raw bytes on disk, so the encoding is
 * verified along with the values read back: GBK by default, UTF-8 kept when a BOM is present. The
 * checks also cover "\r\n" line ends and neighbouring lines left untouched. kExisting stands for a
 * file written elsewhere, with odd spacing, mixed case, a duplicate key and a line of invalid GBK,
 * and most tests start from it. The failure tests check that a refused or failed write throws,
 * leaves the bytes as they were and leaves no temporary file behind.
 */
#include "platform/core/Errors.h"
#include "platform/core/Gbk.h"
#include "platform/core/IniFile.h"
#include "platform/testing/ErrorText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/resource.h>

using namespace lm;
using lm::testing::errorOf;

namespace {

// A missing or unreadable file gives an empty array, so a later byte comparison fails instead of
// the helper throwing.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY in a void helper returns only from the helper: a failed open is reported, but the
// calling test carries on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file as an older program left it: GBK text, "\r\n", odd spacing and case, a comment
// and a line that is not valid GBK.
const QByteArray kExisting = toGbk(QStringLiteral(
    "; 系统设置\r\n"
    "[CurrentWork]\r\n"
    "ItemIndex = 3 \r\n"
    "DateA=2024-03-01\r\n"
    "Title=\"  引号 \"\r\n"
    "itemindex=99\r\n"
    "\r\n"
    "[hostname]\r\n"
    "HostName=192.168.1.10\r\n"
    "\r\n"))
    + QByteArray("[Raw]\r\nBad=\xFF\xFE\r\n");

} // namespace

// Each private slot is a test that QTest runs in order; a slot named foo_data supplies the rows
// for the slot foo.
class IniFileTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void roundTripInGbk();
    void readsExistingFile();
    void readInteger_data();
    void readInteger();
    void updateKeepsOtherLines();
    void newKeyGoesToItsSection();
    void eraseAndDelete();
    void seesOtherWriters();
    void refusesBrokenNames_data();
    void refusesBrokenNames();
    void failedWriteLosesNothing();
    void unreadableFileIsNeverReplaced();
    void keepsUtf8WithBom();
    void createsMissingFolders();

private:
    // Tests use a.ini unless they name another file, which is why failedWriteLosesNothing can
    // expect a.ini to be the only file in the folder.
    QString path(const QString &name = QStringLiteral("a.ini")) const { return m_dir->filePath(name); }
    // Replaced in init before every test, so no file carries over from one test to the next;
    // QTemporaryDir removes its folder when it is destroyed.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// QTest calls init before each test function, and again for every data row of a data-driven test.
void IniFileTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void IniFileTest::roundTripInGbk()
{
    {
        // This writer lives only inside the block, so the reads below come from a separately
        // constructed IniFile and see only what reached the file.
        IniFile ini(path());
        ini.writeString(QStringLiteral("登录"), QStringLiteral("uCode"), QStringLiteral("张三"));
        ini.writeInteger(QStringLiteral("CurrentWork"), QStringLiteral("ItemIndex"), -7);
        ini.writeBool(QStringLiteral("CurrentWork"), QStringLiteral("Flag"), true);
        // As a double, 0.1 + 0.2 is not exactly 0.3, yet the file must hold "Rate=0.3", so floats
        // are written with limited digits.
        ini.writeFloat(QStringLiteral("CurrentWork"), QStringLiteral("Rate"), 0.1 + 0.2);
        ini.writeDate(QStringLiteral("CurrentWork"), QStringLiteral("DateA"), QDate(2008, 8, 15));
        ini.writeString(QStringLiteral("CurrentWork"), QStringLiteral("Empty"), QString());
    }
    const QByteArray bytes = readBytes(path());
    // The section and value are compared as GBK bytes, which fixes GBK as the encoding of a file
    // that IniFile creates.
    QVERIFY(bytes.contains(toGbk(QStringLiteral("[登录]\r\nuCode=张三\r\n"))));
    QVERIFY(bytes.contains("ItemIndex=-7\r\nFlag=1\r\nRate=0.3\r\nDateA=2008-08-15\r\nEmpty=\r\n"));
    // Lines end in "\r\n", so two LFs in a row could only come from bare "\n" line ends; a blank
    // "\r\n\r\n" line would not trip this check.
    QVERIFY(!bytes.contains("\n\n"));

    const IniFile ini(path());
    // Section and key lookups ignore case: "UCODE" finds uCode, and "currentwork" finds
    // CurrentWork.
    QCOMPARE(ini.readString(QStringLiteral("登录"), QStringLiteral("UCODE")), QStringLiteral("张三"));
    QCOMPARE(ini.readInteger(QStringLiteral("currentwork"), QStringLiteral("itemindex"), 0), -7);
    QCOMPARE(ini.readBool(QStringLiteral("CurrentWork"), QStringLiteral("Flag"), false), true);
    QCOMPARE(ini.readFloat(QStringLiteral("CurrentWork"), QStringLiteral("Rate"), 0), 0.3);
    QCOMPARE(ini.readDate(QStringLiteral("CurrentWork"), QStringLiteral("DateA"), QDate()), QDate(2008, 8, 15));
    // A key stored with an empty value exists and reads as "", not as the default.
    QCOMPARE(ini.readString(QStringLiteral("CurrentWork"), QStringLiteral("Empty"), QStringLiteral("d")), QString(""));
    QCOMPARE(ini.readString(QStringLiteral("CurrentWork"), QStringLiteral("Missing"), QStringLiteral("d")), QStringLiteral("d"));
    // readSections lists sections in the order they appear in the file, so the section written
    // first comes first.
    QCOMPARE(ini.readSections(), (QStringList{QStringLiteral("登录"), QStringLiteral("CurrentWork")}));
}

void IniFileTest::readsExistingFile()
{
    writeBytes(path(), kExisting);
    const IniFile ini(path());
    // Blanks around the value are trimmed ("ItemIndex = 3 " gives "3"), and the first of the two
    // duplicate keys wins over itemindex=99.
    QCOMPARE(ini.readString(QStringLiteral("currentwork"), QStringLiteral("ITEMINDEX")), QStringLiteral("3"));
    // The surrounding double quotes are stripped, but the blanks inside them are kept.
    QCOMPARE(ini.readString(QStringLiteral("CurrentWork"), QStringLiteral("Title")), QStringLiteral("  引号 "));
    QCOMPARE(ini.readSections(), (QStringList{"CurrentWork", "hostname", "Raw"}));
    // Each key is listed once, in file order; the duplicate itemindex is folded into ItemIndex.
    QCOMPARE(ini.readSection(QStringLiteral("CURRENTWORK")), (QStringList{"ItemIndex", "DateA", "Title"}));
    QVERIFY(ini.sectionExists(QStringLiteral("HOSTNAME")));
    // The comment line before the first section does not count as a section.
    QVERIFY(!ini.sectionExists(QStringLiteral("系统设置")));
    QVERIFY(ini.valueExists(QStringLiteral("Hostname"), QStringLiteral("hostname")));
    QVERIFY(!ini.valueExists(QStringLiteral("CurrentWork"), QStringLiteral("HostName")));
    // Nor is the comment line read as a key of any section.
    QVERIFY(!ini.valueExists(QStringLiteral("CurrentWork"), QStringLiteral("; 系统设置")));
    QCOMPARE(ini.readSection(QStringLiteral("nothing")), QStringList());
}

// Each row stores a text and checks both readInteger and readBool, with -1 and true as the
// defaults, so -1 marks a text that is not an integer.
void IniFileTest::readInteger_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("integer");
    QTest::addColumn<bool>("boolean");
    QTest::newRow("decimal") << "42" << 42 << true;
    QTest::newRow("zero") << "0" << 0 << false;
    QTest::newRow("negative") << "-3" << -3 << true;
    QTest::newRow("blanks") << "  12  " << 12 << true;
    // Hex is accepted with either a 0x prefix or a $ prefix.
    QTest::newRow("hex 0x") << "0x10" << 16 << true;
    QTest::newRow("hex $") << "$1F" << 31 << true;
    // These rows read readBool as the integer's truth: "0" gives false, a non-zero integer gives
    // true, and a text that is not an integer gives the default true, the word "true" included.
    QTest::newRow("word is no integer") << "true" << -1 << true;
    QTest::newRow("fraction is no integer") << "1.5" << -1 << true;
    // 2^32 does not fit in 32 bits, so it gives the default instead of a wrapped value.
    QTest::newRow("beyond 32 bits") << "4294967296" << -1 << true;
    QTest::newRow("empty") << "" << -1 << true;
}

void IniFileTest::readInteger()
{
    QFETCH(QString, stored);
    QFETCH(int, integer);
    QFETCH(bool, boolean);
    IniFile ini(path());
    // writeString stores the row's text as given, so how it is parsed is left to the readers.
    ini.writeString(QStringLiteral("S"), QStringLiteral("K"), stored);
    QCOMPARE(ini.readInteger(QStringLiteral("S"), QStringLiteral("K"), -1), integer);
    QCOMPARE(ini.readBool(QStringLiteral("S"), QStringLiteral("K"), true), boolean);
}

void IniFileTest::updateKeepsOtherLines()
{
    writeBytes(path(), kExisting);
    IniFile ini(path());
    // Names in another case still find the existing line, which is rewritten in place as
    // "ItemIndex=5", keeping the spelling the file already had.
    ini.writeString(QStringLiteral("CURRENTWORK"), QStringLiteral("itemINDEX"), QStringLiteral("5"));
    QByteArray expected = kExisting;
    // Only that one line changes. The comment, the duplicate itemindex=99 and the invalid GBK
    // bytes all stay byte for byte.
    expected.replace("ItemIndex = 3 \r\n", "ItemIndex=5\r\n");
    QCOMPARE(readBytes(path()), expected);
    QCOMPARE(ini.readInteger(QStringLiteral("CurrentWork"), QStringLiteral("ItemIndex"), 0), 5);
}

void IniFileTest::newKeyGoesToItsSection()
{
    writeBytes(path(), kExisting);
    IniFile ini(path());
    // A new key in an existing section goes after that section's last line, here after
    // itemindex=99, and not at the end of the file.
    ini.writeString(QStringLiteral("CurrentWork"), QStringLiteral("DateB"), QStringLiteral("2024-03-31"));
    // A new section is appended at the end, after one blank line, in the file's GBK.
    ini.writeString(QStringLiteral("新节"), QStringLiteral("名称"), QStringLiteral("值"));
    QByteArray expected = kExisting;
    expected.replace("itemindex=99\r\n", "itemindex=99\r\nDateB=2024-03-31\r\n");
    expected += "\r\n" + toGbk(QStringLiteral("[新节]\r\n名称=值\r\n"));
    QCOMPARE(readBytes(path()), expected);
}

void IniFileTest::eraseAndDelete()
{
    // The extra [CurrentWork] block at the end makes the section appear twice, so deletion and
    // erasure must reach both blocks.
    writeBytes(path(), kExisting + "[CurrentWork]\r\nDay=1\r\n");
    IniFile ini(path());
    // deleteKey matches regardless of case and removes every line of the key in the section, not
    // only the first.
    ini.deleteKey(QStringLiteral("currentwork"), QStringLiteral("ITEMINDEX"));
    QVERIFY(!ini.valueExists(QStringLiteral("CurrentWork"), QStringLiteral("ItemIndex")));
    QVERIFY(!readBytes(path()).contains("itemindex=99")); // the hidden duplicate went too
    // Keys from both [CurrentWork] blocks are listed together as one section, in file order.
    QCOMPARE(ini.readSection(QStringLiteral("CurrentWork")), (QStringList{"DateA", "Title", "Day"}));

    // eraseSection removes both [CurrentWork] blocks, while the other sections and the invalid GBK
    // bytes of [Raw] must come through untouched.
    ini.eraseSection(QStringLiteral("CURRENTWORK"));
    QVERIFY(!ini.sectionExists(QStringLiteral("CurrentWork")));
    QCOMPARE(ini.readSections(), (QStringList{"hostname", "Raw"}));
    QCOMPARE(ini.readString(QStringLiteral("hostname"), QStringLiteral("HostName")), QStringLiteral("192.168.1.10"));
    QVERIFY(readBytes(path()).contains("Bad=\xFF\xFE\r\n"));

    // Erasing or deleting what is not there leaves the file alone.
    const QByteArray before = readBytes(path());
    ini.eraseSection(QStringLiteral("Nothing"));
    ini.deleteKey(QStringLiteral("hostname"), QStringLiteral("Nothing"));
    QCOMPARE(readBytes(path()), before);
}

// Two objects on one path: the checks pass only if each sees the other's writes, so neither may
// answer reads from a copy taken before the other wrote.
void IniFileTest::seesOtherWriters()
{
    IniFile reader(path());
    IniFile writer(path());
    QCOMPARE(reader.readString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("none")), QStringLiteral("none"));
    writer.writeString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("1"));
    QCOMPARE(reader.readString(QStringLiteral("S"), QStringLiteral("K")), QStringLiteral("1"));
    reader.writeString(QStringLiteral("S"), QStringLiteral("L"), QStringLiteral("2"));
    QCOMPARE(writer.readSection(QStringLiteral("S")), (QStringList{"K", "L"}));
}

void IniFileTest::refusesBrokenNames_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // A line break inside a value would start new lines in the file, here a whole [Evil] section;
    // every row below must throw DataError instead.
    QTest::newRow("value with line break") << "S" << "K" << "a\r\n[Evil]\r\nX=1";
    QTest::newRow("key with =") << "S" << "K=1" << "v";
    QTest::newRow("key like a section") << "S" << "[K]" << "v";
    // A key of blanks only counts as empty.
    QTest::newRow("empty key") << "S" << " " << "v";
    QTest::newRow("section with ]") << "S]x" << "K" << "v";
    QTest::newRow("empty section") << "" << "K" << "v";
}

void IniFileTest::refusesBrokenNames()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    writeBytes(path(), kExisting);
    IniFile ini(path());
    QVERIFY_THROWS_EXCEPTION(DataError, ini.writeString(section, key, value));
    // A refused write must leave the file alone: its bytes still equal kExisting.
    QCOMPARE(readBytes(path()), kExisting);
}

void IniFileTest::failedWriteLosesNothing()
{
    writeBytes(path(), kExisting);
    IniFile ini(path());
    // A file-size limit makes the write fail even for root; the signal it raises is ignored.
    rlimit saved {};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Without this, exceeding the size limit raises SIGXFSZ, which ends the process by default;
    // with it ignored, the overrun shows up as a failed write.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = saved;
    // The limit is 16 bytes above the current size, so the existing file fits but a 200-character
    // value cannot.
    tight.rlim_cur = rlim_t(kExisting.size() + 16);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &tight), 0);
    const QString error = errorOf([&] {
        ini.writeString(QStringLiteral("CurrentWork"), QStringLiteral("Long"), QString(200, u'x'));
    });
    // The limit and the signal handler are restored before any check, because a failing QVERIFY
    // returns at once and would otherwise leave them set for later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    // The DataError text must begin with the message for a file that could not be written; the
    // error is printed if it does not.
    QVERIFY2(error.startsWith(QStringLiteral("无法写入文件")), qPrintable(error));
    QCOMPARE(readBytes(path()), kExisting);
    // After the failed write, ini must not report the key that never reached the disk.
    QVERIFY(!ini.valueExists(QStringLiteral("CurrentWork"), QStringLiteral("Long")));
    // Only a.ini is left, so the temporary file of the failed write was removed.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"a.ini"});
}

void IniFileTest::unreadableFileIsNeverReplaced()
{
    // A directory where the file should be: it exists but cannot be read as a file.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("b.ini")));
    IniFile ini(path(QStringLiteral("b.ini")));
    // A path that is a directory reads as missing: the default comes back and nothing is thrown.
    QCOMPARE(ini.readString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("d")), QStringLiteral("d"));
    // Writing must throw rather than replace the directory with a file; the next line checks that
    // it is still a directory.
    QVERIFY_THROWS_EXCEPTION(DataError, ini.writeString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v")));
    QVERIFY(QFileInfo(path(QStringLiteral("b.ini"))).isDir());
}

void IniFileTest::keepsUtf8WithBom()
{
    writeBytes(path(), QByteArray("\xEF\xBB\xBF") + QStringLiteral("[节]\r\n键=值\r\n").toUtf8());
    IniFile ini(path());
    QCOMPARE(ini.readString(QStringLiteral("节"), QStringLiteral("键")), QStringLiteral("值"));
    // A file that starts with the UTF-8 BOM is written back as UTF-8 with its BOM, and the new key
    // lands inside its section.
    ini.writeString(QStringLiteral("节"), QStringLiteral("新"), QStringLiteral("中文"));
    QCOMPARE(readBytes(path()), QByteArray("\xEF\xBB\xBF") + QStringLiteral("[节]\r\n键=值\r\n新=中文\r\n").toUtf8());
}

void IniFileTest::createsMissingFolders()
{
    const QString nested = path(QStringLiteral("System/Login.ini"));
    IniFile ini(nested);
    // The System folder does not exist yet, so the write must create it. A new file also gets no
    // blank line before its first section.
    ini.writeString(QStringLiteral("host-1"), QStringLiteral("uCode"), QStringLiteral("SYS"));
    QCOMPARE(readBytes(nested), QByteArray("[host-1]\r\nuCode=SYS\r\n"));
}

// QTEST_APPLESS_MAIN runs these tests without any application object, so IniFile works here
// without one.
QTEST_APPLESS_MAIN(IniFileTest)
#include "tst_core_inifile.moc"
