/*
 * Tests the shared text and date helpers with Qt Test: calendar arithmetic and date parsing, a
 * replaceable clock, string splitting and repeating, GBK encoding with byte-limited cutting and
 * display-cell padding, and pinyin initials. Most checks come in data-driven pairs. A _data slot
 * adds named rows of inputs and expected results, and the matching slot fetches one row per run
 * with QFETCH and compares. fixedClock and computerName depend on process-wide or machine state
 * rather than on row data.
 */
#include "platform/core/Clock.h"
#include "platform/core/ComputerName.h"
#include "platform/core/DateText.h"
#include "platform/core/Errors.h"
#include "platform/core/Gbk.h"
#include "platform/core/Pinyin.h"
#include "platform/core/StrUtil.h"

#include <QTest>

using namespace lm;

// QTest runs the private slots in declaration order, and a slot named X_data supplies the rows for
// slot X.
class TextTest : public QObject
{
    Q_OBJECT

private slots:
    void daysInMonth_data();
    void daysInMonth();
    void daysInMonthRefusesBadMonth();
    void monthBounds_data();
    void monthBounds();
    void parseDate_data();
    void parseDate();
    void dateTimeText_data();
    void dateTimeText();
    void fixedClock();

    void splitString_data();
    void splitString();
    void repeatString_data();
    void repeatString();
    void chineseNumeral_data();
    void chineseNumeral();
    void computerName();

    void gbkRoundTrip_data();
    void gbkRoundTrip();
    void gbkDecodeInvalid();
    void gbkLeft_data();
    void gbkLeft();
    void cells_data();
    void cells();

    void pinyinInitials_data();
    void pinyinInitials();
    void pinyinRangeBounds_data();
    void pinyinRangeBounds();
};

// The rows cover the Gregorian leap rules. A year divisible by 4 is leap, by 100 it is not, and by
// 400 it is again, so 2000 has a 29-day February while 1900 and 2100 have 28 days.
void TextTest::daysInMonth_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("days");
    QTest::newRow("January") << 2024 << 1 << 31;
    QTest::newRow("April") << 2024 << 4 << 30;
    QTest::newRow("December") << 2023 << 12 << 31;
    QTest::newRow("February leap 2024") << 2024 << 2 << 29;
    QTest::newRow("February 2023") << 2023 << 2 << 28;
    QTest::newRow("February 2000 (400)") << 2000 << 2 << 29;
    QTest::newRow("February 1900 (100)") << 1900 << 2 << 28;
    QTest::newRow("February 2100") << 2100 << 2 << 28;
    QTest::newRow("September") << 2008 << 9 << 30;
}

void TextTest::daysInMonth()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, days);
    QCOMPARE(DaysInMonth(year, month), days);
}

// A month outside 1..12 must throw DataError instead of returning a count.
void TextTest::daysInMonthRefusesBadMonth()
{
    QVERIFY_THROWS_EXCEPTION(DataError, DaysInMonth(2024, 0));
    QVERIFY_THROWS_EXCEPTION(DataError, DaysInMonth(2024, 13));
}

// An invalid input date must give invalid first and last days, not some default date.
void TextTest::monthBounds_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::newRow("mid month") << QDate(2008, 8, 15) << QDate(2008, 8, 1) << QDate(2008, 8, 31);
    QTest::newRow("leap February") << QDate(2000, 2, 10) << QDate(2000, 2, 1) << QDate(2000, 2, 29);
    QTest::newRow("1900 February") << QDate(1900, 2, 28) << QDate(1900, 2, 1) << QDate(1900, 2, 28);
    QTest::newRow("invalid") << QDate() << QDate() << QDate();
}

void TextTest::monthBounds()
{
    QFETCH(QDate, date);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QCOMPARE(FirstDayOfMonth(date), first);
    QCOMPARE(LastDayOfMonth(date), last);
}

// Accepted text is year-month-day with dashes. Parts may be one digit and surrounding blanks are
// ignored. Impossible calendar days, other field orders, a trailing time and any extra characters
// give an invalid date.
void TextTest::parseDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    QTest::newRow("canonical") << "2008-08-15" << QDate(2008, 8, 15);
    QTest::newRow("one-digit parts") << "2024-3-5" << QDate(2024, 3, 5);
    QTest::newRow("blanks around") << " 2024-03-05 " << QDate(2024, 3, 5);
    QTest::newRow("leap day") << "2000-02-29" << QDate(2000, 2, 29);
    QTest::newRow("no such day") << "2023-02-29" << QDate();
    QTest::newRow("no such month") << "2024-13-01" << QDate();
    QTest::newRow("year before 1000") << "0999-01-02" << QDate(999, 1, 2);
    QTest::newRow("1900 has no Feb 29") << "1900-02-29" << QDate();
    QTest::newRow("US order") << "03/01/2024" << QDate();
    QTest::newRow("with time") << "2024-03-05 10:00:00" << QDate();
    QTest::newRow("empty") << "" << QDate();
    QTest::newRow("injection") << "2024-01-01' or '1'='1" << QDate();
}

// When a row expects a valid date, formatting that date and parsing it back must give the same
// date, which ties formatDate to parseDate.
void TextTest::parseDate()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    QCOMPARE(lm::parseDate(text), date);
    if (date.isValid())
        QCOMPARE(lm::parseDate(formatDate(date)), date);
}

// The canonical text drops the time when it is exactly midnight and otherwise always shows
// seconds, so "9:05" becomes "09:05:00". An invalid moment gives empty text.
void TextTest::dateTimeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QString>("canonical");
    QTest::newRow("date only") << "2024-03-14" << QDateTime(QDate(2024, 3, 14), QTime(0, 0)) << "2024-03-14";
    QTest::newRow("seconds") << "2024-03-14 09:05:07" << QDateTime(QDate(2024, 3, 14), QTime(9, 5, 7))
                             << "2024-03-14 09:05:07";
    QTest::newRow("minutes") << "2024-03-14 9:05" << QDateTime(QDate(2024, 3, 14), QTime(9, 5)) << "2024-03-14 09:05:00";
    QTest::newRow("T separator") << "2024-03-14T23:59:59" << QDateTime(QDate(2024, 3, 14), QTime(23, 59, 59))
                                 << "2024-03-14 23:59:59";
    QTest::newRow("explicit midnight") << "2024-03-14 00:00:00" << QDateTime(QDate(2024, 3, 14), QTime(0, 0))
                                       << "2024-03-14";
    QTest::newRow("bad hour") << "2024-03-14 25:00" << QDateTime() << "";
    QTest::newRow("bad minute") << "2024-03-14 10:60:00" << QDateTime() << "";
    QTest::newRow("no such day") << "2023-02-29 10:00:00" << QDateTime() << "";
}

// For valid moments, formatDateTime output must also parse back to the same moment.
void TextTest::dateTimeText()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, moment);
    QFETCH(QString, canonical);
    QCOMPARE(parseDateTime(text), moment);
    QCOMPARE(canonicalDateTimeText(moment), canonical);
    if (moment.isValid())
        QCOMPARE(parseDateTime(formatDateTime(moment)), moment);
}

// FixedClock pins Clock::now and Clock::today while it lives. An inner instance overrides the
// outer one, and the outer value returns when the inner one goes out of scope. set moves the
// pinned moment of an instance already in place.
void TextTest::fixedClock()
{
    const QDateTime moment(QDate(2008, 8, 15), QTime(10, 30));
    {
        FixedClock fixed(moment);
        QCOMPARE(Clock::now(), moment);
        QCOMPARE(Clock::today(), QDate(2008, 8, 15));
        {
            FixedClock inner(moment.addDays(1));
            QCOMPARE(Clock::today(), QDate(2008, 8, 16));
        }
        QCOMPARE(Clock::today(), QDate(2008, 8, 15));
        fixed.set(moment.addYears(1));
        QCOMPARE(Clock::today(), QDate(2009, 8, 15));
    }
    // Released: the system clock answers again.
    QVERIFY(qAbs(Clock::now().secsTo(QDateTime::currentDateTime())) < 60);
}

// A trailing separator adds no empty last piece, but leading and inner ones do: "a,b,,c," gives
// four pieces, "," gives one empty piece and ",," gives two. Empty text or an empty separator
// gives no pieces at all.
void TextTest::splitString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QStringList>("pieces");
    QTest::newRow("trailing and double separator") << "a,b,,c," << "," << QStringList{"a", "b", "", "c"};
    QTest::newRow("no separator in text") << "abc" << "," << QStringList{"abc"};
    QTest::newRow("leading separator") << ",a" << "," << QStringList{"", "a"};
    QTest::newRow("only a separator") << "," << "," << QStringList{""};
    QTest::newRow("two separators") << ",," << "," << QStringList{"", ""};
    QTest::newRow("long separator") << "1||2||3" << "||" << QStringList{"1", "2", "3"};
    QTest::newRow("Chinese") << "张三;李四" << ";" << QStringList{"张三", "李四"};
    QTest::newRow("empty text") << "" << "," << QStringList{};
    QTest::newRow("empty separator") << "a,b" << "" << QStringList{};
}

void TextTest::splitString()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(QStringList, pieces);
    QCOMPARE(SplitString(text, separator), pieces);
}

// A count of zero or below gives empty text. Four blanks repeated 3 times give twelve blanks.
void TextTest::repeatString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("result");
    QTest::newRow("three") << "ab" << 3 << "ababab";
    QTest::newRow("blanks") << "    " << 3 << QString(12, u' ');
    QTest::newRow("zero") << "ab" << 0 << "";
    QTest::newRow("negative") << "ab" << -2 << "";
}

void TextTest::repeatString()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(QString, result);
    QCOMPARE(RepeatString(text, count), result);
}

// Only the exact texts "1" through "10" map to a numeral. Anything else, including "0", "01",
// letters and empty text, gives "0".
void TextTest::chineseNumeral_data()
{
    QTest::addColumn<QString>("digit");
    QTest::addColumn<QString>("numeral");
    QTest::newRow("1") << "1" << "一";
    QTest::newRow("5") << "5" << "五";
    QTest::newRow("9") << "9" << "九";
    QTest::newRow("10") << "10" << "十";
    QTest::newRow("0") << "0" << "0";
    QTest::newRow("11") << "11" << "0";
    QTest::newRow("01") << "01" << "0";
    QTest::newRow("letter") << "a" << "0";
    QTest::newRow("empty") << "" << "0";
}

void TextTest::chineseNumeral()
{
    QFETCH(QString, digit);
    QFETCH(QString, numeral);
    QCOMPARE(DigitToChineseNumeral(digit), numeral);
}

// Checks only that some host name is found, since the value depends on the machine.
void TextTest::computerName()
{
    QVERIFY(!GetLocalComputerName().isEmpty());
}

// Each row must encode to exactly these bytes and decode back to the same text. gbkByteLength must
// equal the byte count: one byte per ASCII character and two per Chinese character.
void TextTest::gbkRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ASCII") << "abc 123" << QByteArray("abc 123");
    QTest::newRow("Chinese") << "中文" << QByteArray("\xD6\xD0\xCE\xC4");
    QTest::newRow("mixed") << "a中" << QByteArray("a\xD6\xD0");
    QTest::newRow("second level") << "亍" << QByteArray("\xD8\xA1");
    QTest::newRow("GBK extension") << "丂" << QByteArray("\x81\x40");
    QTest::newRow("full-width comma") << "，" << QByteArray("\xA3\xAC");
    QTest::newRow("empty") << "" << QByteArray();
}

void TextTest::gbkRoundTrip()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(toGbk(text), bytes);
    QCOMPARE(fromGbk(bytes), text);
    QCOMPARE(gbkByteLength(text), bytes.size());
}

void TextTest::gbkDecodeInvalid()
{
    // A character GBK cannot hold is written as "?", one byte.
    const QString emoji = QString::fromUcs4(U"a\U0001F600b");
    QCOMPARE(toGbk(emoji), QByteArray("a?b"));
    QCOMPARE(gbkByteLength(emoji), 3);
    // For a single code point GBK cannot hold, gbkBytes gives no bytes at all, whereas toGbk
    // substitutes "?".
    QVERIFY(gbkBytes(U'\U0001F600').isEmpty());
    // A lead byte without its trail byte does not swallow what follows.
    const QString decoded = fromGbk(QByteArray("\xD6"));
    // The lone byte decodes to exactly one replacement character, U+FFFD.
    QCOMPARE(decoded.size(), 1);
    QCOMPARE(decoded.at(0), QChar(0xFFFD));
}

// The cut keeps whole characters only, so a two-byte character that would cross maxBytes is left
// out. In the caption rows, 12 blanks plus 19 two-byte characters make 12 + 38 = 50 bytes, and a
// 20th would reach 52. With single-byte letters, 12 + 38 fills 50 exactly. A surrogate pair is
// dropped whole, never split.
void TextTest::gbkLeft_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<QString>("cut");
    QTest::newRow("fits") << "ab中" << 4 << "ab中";
    QTest::newRow("would split a character") << "ab中" << 3 << "ab";
    QTest::newRow("exact Latin") << "abcdef" << 3 << "abc";
    QTest::newRow("zero") << "中" << 0 << "";
    QTest::newRow("menu caption, level 3, 20 Chinese")
        << QString(12, u' ') + QString(20, QChar(0x8D39)) << 50 << QString(12, u' ') + QString(19, QChar(0x8D39));
    QTest::newRow("menu caption, level 3, 45 Latin")
        << QString(12, u' ') + QString(45, u'x') << 50 << QString(12, u' ') + QString(38, u'x');
    QTest::newRow("surrogate pair kept whole") << QString::fromUcs4(U"a\U0001F600") << 1 << "a";
}

void TextTest::gbkLeft()
{
    QFETCH(QString, text);
    QFETCH(int, maxBytes);
    QFETCH(QString, cut);
    QCOMPARE(lm::gbkLeft(text, maxBytes), cut);
}

// displayCells counts one cell per narrow character and two per wide one, so "a金额" is 1 + 2 + 2 =
// 5. fitToCells(…, 4) keeps "a金" (3 cells), cannot fit the next wide character, and pads one blank
// to reach 4. A wide character outside GBK still counts as two cells.
void TextTest::cells_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cells");
    QTest::addColumn<QString>("fitted4");
    QTest::newRow("Latin") << "abc" << 3 << "abc ";
    QTest::newRow("Chinese") << "金额" << 4 << "金额";
    QTest::newRow("mixed cut before a wide character") << "a金额" << 5 << "a金 ";
    QTest::newRow("wide character outside GBK") << QString::fromUcs4(U"\U00020000") << 2 << QString::fromUcs4(U"\U00020000  ");
    QTest::newRow("empty") << "" << 0 << "    ";
}

// padToCells never cuts. Text wider than 50 cells is kept whole, so the width is the larger of 50
// and the text's own width, and the text always stays the prefix.
void TextTest::cells()
{
    QFETCH(QString, text);
    QFETCH(int, cells);
    QFETCH(QString, fitted4);
    QCOMPARE(displayCells(text), cells);
    QCOMPARE(fitToCells(text, 4), fitted4);
    QCOMPARE(displayCells(fitToCells(text, 4)), 4);
    const QString padded = padToCells(text, 50);
    QCOMPARE(displayCells(padded), qMax(50, cells));
    QVERIFY(padded.startsWith(text));
}

// Chinese characters become capital initials and ASCII is copied unchanged. Anything without an
// initial becomes "V". The result is cut to five characters, which is why "ab-C 1" loses its
// digit.
void TextTest::pinyinInitials_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("initials");
    QTest::newRow("three characters and digits") << "新世纪12" << "XSJ12";
    QTest::newRow("cut to five") << "北京市海淀区中关村" << "BJSHD";
    QTest::newRow("ASCII kept as typed") << "ab-C 1" << "ab-C ";
    QTest::newRow("mixed") << "A4纸张" << "A4ZZ";
    QTest::newRow("second level") << "亍丌兀丐廿卅丕亘" << "CJWGN";
    QTest::newRow("second level, last row") << "鼯鼾齄" << "WHZ";
    QTest::newRow("second level samples") << "圳缙锟" << "ZJK";
    QTest::newRow("full-width symbols") << "（）" << "VV";
    QTest::newRow("GBK extension character") << "丂" << "V";
    QTest::newRow("character GBK cannot hold") << QString::fromUcs4(U"\U0001F600x") << "Vx";
    QTest::newRow("euro sign does not swallow the next character") << "€中" << "VZ";
    QTest::newRow("empty") << "" << "";
}

void TextTest::pinyinInitials()
{
    QFETCH(QString, text);
    QFETCH(QString, initials);
    QCOMPARE(PinyinInitials(text), initials);
}

// Each row feeds a two-byte GBK code in directly. The rows check the first and last codes of
// several letter ranges, as the row names say, plus unassigned codes, symbols, extension codes and
// codes past the table, all of which must give "V".
void TextTest::pinyinRangeBounds_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("letter");
    QTest::newRow("B0A1 first A") << 0xB0A1 << "A";
    QTest::newRow("B0C4 last A") << 0xB0C4 << "A";
    QTest::newRow("B0C5 first B") << 0xB0C5 << "B";
    QTest::newRow("B7A1 last E") << 0xB7A1 << "E";
    QTest::newRow("BBF7 first J") << 0xBBF7 << "J";
    QTest::newRow("C5B6 first O") << 0xC5B6 << "O";
    QTest::newRow("C5BD last O") << 0xC5BD << "O";
    QTest::newRow("CDDA first W") << 0xCDDA << "W";
    QTest::newRow("D7F9 last Z") << 0xD7F9 << "Z";
    QTest::newRow("D7FA unassigned") << 0xD7FA << "V";
    QTest::newRow("D8A1 table start") << 0xD8A1 << "C";
    QTest::newRow("D8A8") << 0xD8A8 << "G";
    QTest::newRow("F7FE table end") << 0xF7FE << "Z";
    QTest::newRow("A1A1 symbol") << 0xA1A1 << "V";
    QTest::newRow("B140 extension inside B range") << 0xB140 << "V";
    QTest::newRow("D940 extension inside table rows") << 0xD940 << "V";
    QTest::newRow("F8A1 beyond the table") << 0xF8A1 << "V";
}

// The function returns a single Latin-1 character, wrapped in a QString for comparison.
void TextTest::pinyinRangeBounds()
{
    QFETCH(int, code);
    QFETCH(QString, letter);
    QCOMPARE(QString(QLatin1Char(pinyinInitialOfCode(code))), letter);
}

// The tests run without creating a QApplication. The moc include supplies the meta-object code for
// the Q_OBJECT class defined in this .cpp.
QTEST_APPLESS_MAIN(TextTest)
#include "tst_core_text.moc"
