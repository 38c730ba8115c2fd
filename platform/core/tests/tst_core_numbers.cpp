/*
 * Table-driven checks of the number formatting and conversion helpers. Each *_data slot lists rows
 * of input and expected output, and the matching slot makes one call per row. formatFloat is
 * checked against display patterns with grouping, optional and required digits, quoted literals,
 * and positive;negative;zero sections. editFormatOf and roundByFormat are checked against the same
 * patterns, and formatFixed and formatGeneral against fixed and general text. The Value.h
 * conversions are checked for nulls, value types, half rounding and the texts that must raise
 * DataError.
 */
#include "platform/core/Errors.h"
#include "platform/core/FloatFormat.h"
#include "platform/core/Value.h"

#include <QTest>
#include <cmath>
#include <limits>

using namespace lm;

class NumbersTest : public QObject
{
    Q_OBJECT

private slots:
    void displayFormat_data();
    void displayFormat();
    void editFormat_data();
    void editFormat();
    void roundByFormat_data();
    void roundByFormat();
    void fixedFormat_data();
    void fixedFormat();
    void generalFormat_data();
    void generalFormat();
    void roundTo_data();
    void roundTo();
    void floatOf_data();
    void floatOf();
    void int64Of_data();
    void int64Of();
    void textOf_data();
    void textOf();
    void notANumber_data();
    void notANumber();
    void textToFloat_data();
    void textToFloat();
    void isZeroText_data();
    void isZeroText();
};

void NumbersTest::displayFormat_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("shown");

    // In these patterns "," turns on thousands grouping, "0" is a required digit and "#" an
    // optional one; "#,0.00" always shows two decimals and at least one integer digit.
    QTest::newRow("money thousands") << 1234.5 << "#,0.00" << "1,234.50";
    QTest::newRow("money millions") << 1234567.891 << "#,0.00" << "1,234,567.89";
    QTest::newRow("money zero") << 0.0 << "#,0.00" << "0.00";
    QTest::newRow("money below one") << 0.5 << "#,0.00" << "0.50";
    QTest::newRow("money negative") << -1234.5 << "#,0.00" << "-1,234.50";
    // As doubles, 2.345 and 1.005 sit just below their halves, yet these rows expect them to round
    // up, as their decimal text reads a half; -1.005 goes away from zero to -1.01.
    QTest::newRow("money 2.345 half up") << 2.345 << "#,0.00" << "2.35";
    QTest::newRow("money 1.005 half up") << 1.005 << "#,0.00" << "1.01";
    QTest::newRow("money -1.005 half away") << -1.005 << "#,0.00" << "-1.01";
    QTest::newRow("money 0.125") << 0.125 << "#,0.00" << "0.13";
    // -0.001 rounds to 0.00 and loses its minus sign, just as -0.0 does.
    QTest::newRow("money tiny negative shows no sign") << -0.001 << "#,0.00" << "0.00";
    QTest::newRow("money negative zero") << -0.0 << "#,0.00" << "0.00";
    // Rounding carries into a new thousands group: 999999.999 -> 1000000.00 -> "1,000,000.00".
    QTest::newRow("money rounds into a new group") << 999999.999 << "#,0.00" << "1,000,000.00";
    QTest::newRow("money 1e15") << 1e15 << "#,0.00" << "1,000,000,000,000,000.00";
    QTest::newRow("money exactly three digits") << 123.0 << "#,0.00" << "123.00";
    // Trailing "#" decimals drop their zeros: 1234.500 shows as "1,234.5", and 17 shows no point
    // at all.
    QTest::newRow("qty drops zeros") << 1234.5 << "#,0.###" << "1,234.5";
    QTest::newRow("qty integer") << 17.0 << "#,0.###" << "17";
    // At three decimals 0.0005 rounds up to 0.001.
    QTest::newRow("qty three decimals") << 0.0005 << "#,0.###" << "0.001";
    QTest::newRow("qty zero") << 0.0 << "#,0.###" << "0";
    // With only "#" before the point, zero and anything that rounds to zero show as empty text,
    // and 0.5 shows as ".5" with no leading digit.
    QTest::newRow("open qty zero is empty") << 0.0 << "#,#.###" << "";
    QTest::newRow("open qty rounds to zero") << 0.0004 << "#,#.###" << "";
    QTest::newRow("open qty below one") << 0.5 << "#,#.###" << ".5";
    QTest::newRow("open qty") << 12345.6789 << "#,#.###" << "12,345.679";
    QTest::newRow("open qty negative") << -2.5 << "#,#.###" << "-2.5";
    QTest::newRow("tax rate") << 17.0 << "0.#" << "17";
    QTest::newRow("tax rate half") << 13.25 << "0.#" << "13.3";
    QTest::newRow("tax rate zero") << 0.0 << "0.#" << "0";
    // In "#.0000" the decimals are required but the integer digit is optional, so 0.5 gives
    // ".5000" and 0 gives ".0000".
    QTest::newRow("discount") << 0.5 << "#.0000" << ".5000";
    QTest::newRow("discount whole") << 95.0 << "#.0000" << "95.0000";
    QTest::newRow("discount zero") << 0.0 << "#.0000" << ".0000";
    QTest::newRow("credit limit") << 50000.0 << "#,#.##" << "50,000";
    QTest::newRow("credit limit cents") << 1234.567 << "#,#.##" << "1,234.57";
    QTest::newRow("credit limit zero") << 0.0 << "#,#.##" << "";
    QTest::newRow("stock 0.##") << 2.0 << "0.##" << "2";
    QTest::newRow("stock 0.## half") << 2.005 << "0.##" << "2.01";
    QTest::newRow("plain 0.00") << 12.3456 << "0.00" << "12.35";
    // A pattern without a comma shows no grouping, however large the value.
    QTest::newRow("plain 0.00 large no groups") << 1234567.0 << "0.00" << "1234567.00";
    QTest::newRow("half at zero decimals") << 0.5 << "0" << "1";
    QTest::newRow("1.5 at zero decimals") << 1.5 << "0" << "2";
    // formatFloat sends halves away from zero, 2.5 -> 3 and -2.5 -> -3, unlike VarToInt64Def,
    // which sends them to the even neighbour.
    QTest::newRow("2.5 at zero decimals") << 2.5 << "0" << "3";
    QTest::newRow("-2.5 at zero decimals") << -2.5 << "0" << "-3";
    // Only 15 significant digits are kept and the rest are filled with zeros: 12345678901234567 ->
    // 123456789012346 followed by 00.
    QTest::newRow("beyond 15 digits") << 12345678901234567.0 << "0" << "12345678901234600";
    // Even with sixteen optional decimals 0.1 + 0.2 shows "0.3", in line with the 15-digit limit.
    QTest::newRow("0.1+0.2") << 0.1 + 0.2 << "0.################" << "0.3";
    // Text in single or double quotes is copied as it stands, before or after the number.
    QTest::newRow("literal suffix") << 17.0 << "0.#'%'" << "17%";
    QTest::newRow("literal prefix") << 5.0 << "\"¥\"#,0.00" << "¥5.00";
    // An empty pattern falls back to general format, with no grouping and no fixed decimals.
    QTest::newRow("empty pattern is general") << 1234.5 << "" << "1234.5";
    // A pattern made only of a literal shows that literal, whatever the value.
    QTest::newRow("literal only") << 5.0 << "'n/a'" << "n/a";
    // NaN and infinities ignore the pattern and print as "NAN" and "INF", keeping the minus sign.
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << "#,0.00" << "NAN";
    QTest::newRow("-inf") << -std::numeric_limits<double>::infinity() << "#,0.00" << "-INF";
    // positive;negative;zero sections
    QTest::newRow("sections: positive") << 5.0 << "0.00;(0.00);'-'" << "5.00";
    // A negative value shown through its own section appears as its absolute value in that
    // section's form, here in brackets without a minus.
    QTest::newRow("sections: negative own section has no minus") << -5.0 << "0.00;(0.00);'-'" << "(5.00)";
    QTest::newRow("sections: zero section") << 0.0 << "0.00;(0.00);'-'" << "-";
    // The zero section is chosen after rounding: -0.001 rounds to 0.00 and so shows "nil".
    QTest::newRow("sections: rounds to zero uses zero section") << -0.001 << "0.00;(0.00);'nil'" << "nil";
    // An empty negative section falls back to the first section, and the minus sign comes back.
    QTest::newRow("sections: empty negative section uses first") << -5.0 << "0.00;;'-'" << "-5.00";
    // A ";" inside quotes is a literal and does not split the pattern into sections.
    QTest::newRow("sections: semicolon inside quotes") << 5.0 << "0';'0" << "5;0";
}

void NumbersTest::displayFormat()
{
    QFETCH(double, value);
    QFETCH(QString, pattern);
    QFETCH(QString, shown);
    QCOMPARE(formatFloat(value, pattern), shown);
}

void NumbersTest::editFormat_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("edited");
    // editFormatOf drops the grouping comma, and a "#" placed before it stays as an optional
    // digit: "#,0.00" -> "#0.00", "#,#.###" -> "##.###". The edit text then shows no separators.
    QTest::newRow("money") << "#,0.00" << "#0.00" << 1234.5 << "1234.50";
    QTest::newRow("money zero") << "#,0.00" << "#0.00" << 0.0 << "0.00";
    QTest::newRow("quantity") << "#,0.###" << "#0.###" << 1234567.125 << "1234567.125";
    QTest::newRow("open quantity") << "#,#.###" << "##.###" << 1234.5 << "1234.5";
    QTest::newRow("credit") << "#,#.##" << "##.##" << 50000.0 << "50000";
    QTest::newRow("no separators") << "0.#" << "0.#" << 17.0 << "17";
}

void NumbersTest::editFormat()
{
    QFETCH(QString, display);
    QFETCH(QString, edit);
    QFETCH(double, value);
    QFETCH(QString, edited);
    QCOMPARE(editFormatOf(display), edit);
    QCOMPARE(formatFloat(value, edit), edited);
}

void NumbersTest::roundByFormat_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<double>("stored");
    // Stored values are rounded to the pattern's decimals, with halves going up on the decimal
    // text: 1.005 -> 1.01, while 100.004 -> 100.0.
    QTest::newRow("1.005 as money") << 1.005 << "#,0.00" << 1.01;
    QTest::newRow("100.004 as money") << 100.004 << "#,0.00" << 100.0;
    QTest::newRow("quantity keeps three") << 2.0005 << "#,0.###" << 2.001;
    QTest::newRow("negative half") << -2.5 << "0" << -3.0;
    // Zero under an open pattern shows as empty text but is still stored as 0.
    QTest::newRow("open quantity zero") << 0.0 << "#,#.###" << 0.0;
    // An empty pattern sets no number of decimals, so the value comes back unchanged.
    QTest::newRow("no pattern keeps the value") << 1.23456789 << "" << 1.23456789;
}

void NumbersTest::roundByFormat()
{
    QFETCH(double, value);
    QFETCH(QString, pattern);
    QFETCH(double, stored);
    QCOMPARE(lm::roundByFormat(value, pattern), stored);
}

void NumbersTest::fixedFormat_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    // formatFixed rounds as the display patterns do, with no grouping and no minus on a value that
    // rounds to zero: -0.001 gives "0.00".
    QTest::newRow("%.2f 1.005") << 1.005 << 2 << "1.01";
    QTest::newRow("%.2f 2.345") << 2.345 << 2 << "2.35";
    QTest::newRow("%.2f no grouping") << 1234567.0 << 2 << "1234567.00";
    QTest::newRow("%.2f below one") << 0.5 << 2 << "0.50";
    QTest::newRow("%.2f negative") << -12.345 << 2 << "-12.35";
    QTest::newRow("%.2f tiny negative") << -0.001 << 2 << "0.00";
    // 95 / 3 = 31.666..., which rounds to 31.6667 at four places.
    QTest::newRow("%.4f ratio") << 95.0 / 3.0 << 4 << "31.6667";
    QTest::newRow("%.4f zero") << 0.0 << 4 << "0.0000";
    QTest::newRow("%.0f") << 2.5 << 0 << "3";
}

void NumbersTest::fixedFormat()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(formatFixed(value, decimals), text);
}

void NumbersTest::generalFormat_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("integer") << 42.0 << "42";
    QTest::newRow("fraction") << 1.005 << "1.005";
    QTest::newRow("0.1+0.2") << 0.1 + 0.2 << "0.3";
    QTest::newRow("negative") << -2.5 << "-2.5";
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("15 digits plain") << 123456789012345.0 << "123456789012345";
    // Plain notation holds up to 15 integer digits. 1e15 has 16, so it switches to an exponent
    // written with no "+" and no leading zeros.
    QTest::newRow("1e14 plain") << 1e14 << "100000000000000";
    QTest::newRow("1e15 exponent") << 1e15 << "1E15";
    // Beyond 15 digits the mantissa is cut to 15 significant digits: 1.23456789012345678E17 ->
    // 1.23456789012346E17.
    QTest::newRow("beyond 15 digits") << 123456789012345678.0 << "1.23456789012346E17";
    // Small values switch at 1E-5: 0.0001 stays plain, while 0.00001 uses an exponent.
    QTest::newRow("0.0001 plain") << 0.0001 << "0.0001";
    QTest::newRow("0.00001 exponent") << 0.00001 << "1E-5";
    QTest::newRow("small negative exponent") << -0.000012345 << "-1.2345E-5";
    QTest::newRow("rounds at 15 digits") << 0.123456789012345678 << "0.123456789012346";
    // 1234567890123445 is an integer below 2^53, so it is held exactly and its 16th digit is a
    // true half, which rounds away: ...344|5 -> ...345.
    QTest::newRow("exact half at the 16th digit rounds away") << 1234567890123445.0 << "1.23456789012345E15";
    QTest::newRow("exact half, negative") << -1234567890123445.0 << "-1.23456789012345E15";
    // Seventeen digits read ...4450 here, but the exact value lies below the half.
    QTest::newRow("just below a half at the 16th digit") << 2.421072493769445 << "2.42107249376944";
}

void NumbersTest::generalFormat()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(formatGeneral(value), text);
}

void NumbersTest::roundTo_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("rounded");
    QTest::newRow("2.345") << QVariant(2.345) << 2 << 2.35;
    QTest::newRow("1.005") << QVariant(1.005) << 2 << 1.01;
    QTest::newRow("-1.005") << QVariant(-1.005) << 2 << -1.01;
    QTest::newRow("0.5") << QVariant(0.5) << 0 << 1.0;
    QTest::newRow("1.5") << QVariant(1.5) << 0 << 2.0;
    QTest::newRow("2.5") << QVariant(2.5) << 0 << 3.0;
    QTest::newRow("-2.5") << QVariant(-2.5) << 0 << -3.0;
    QTest::newRow("-0.5") << QVariant(-0.5) << 0 << -1.0;
    // The stored double lies a little below 0.285, yet the expected result is 0.29, because the
    // half is judged on the decimal text.
    QTest::newRow("0.285 (binary just below)") << QVariant(0.285) << 2 << 0.29;
    QTest::newRow("1e15") << QVariant(1e15) << 2 << 1e15;
    // With this magnitude the step between doubles is 0.125, so 1e15 + 0.25 is held exactly and
    // rounds down to 1e15 at zero decimals.
    QTest::newRow("1e15 + 0.25") << QVariant(1e15 + 0.25) << 0 << 1e15;
    // Rounding carries through the nines: 9.9999 -> 10.00.
    QTest::newRow("carry through nines") << QVariant(9.9999) << 2 << 10.0;
    QTest::newRow("negative decimals act as 0") << QVariant(2.5) << -1 << 3.0;
    QTest::newRow("null") << QVariant() << 2 << 0.0;
    // Integer and text values go through VarToFloatDef before rounding, so 7 and "2.345" are
    // handled like doubles.
    QTest::newRow("integer") << QVariant(qint64(7)) << 2 << 7.0;
    QTest::newRow("text") << QVariant(QStringLiteral("2.345")) << 2 << 2.35;
    // 100 / 3 = 33.333..., which rounds to 33.33.
    QTest::newRow("price 1/3") << QVariant(100.0 / 3.0) << 2 << 33.33;
}

void NumbersTest::roundTo()
{
    QFETCH(QVariant, value);
    QFETCH(int, decimals);
    QFETCH(double, rounded);
    const double result = RoundTo(value, decimals);
    QCOMPARE(result, rounded);
    // A zero result is also checked by its sign bit, so no row may produce -0.0.
    if (result == 0)
        QVERIFY(!std::signbit(result));
}

void NumbersTest::floatOf_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<double>("number");
    QTest::newRow("invalid") << QVariant() << 0.0;
    // A typed null counts as null as well and gives 0.
    QTest::newRow("null of a type") << QVariant::fromValue(nullptr) << 0.0;
    QTest::newRow("double") << QVariant(1.25) << 1.25;
    QTest::newRow("int64") << QVariant(qint64(-12)) << -12.0;
    QTest::newRow("int") << QVariant(3) << 3.0;
    QTest::newRow("bool true") << QVariant(true) << 1.0;
    // Text is trimmed, may carry a sign, may start with the point, and may use an exponent.
    QTest::newRow("text") << QVariant(QStringLiteral(" -1.5 ")) << -1.5;
    QTest::newRow("text exponent") << QVariant(QStringLiteral("1e3")) << 1000.0;
    QTest::newRow("text leading point") << QVariant(QStringLiteral(".5")) << 0.5;
    QTest::newRow("text plus sign") << QVariant(QStringLiteral("+2")) << 2.0;
}

void NumbersTest::floatOf()
{
    QFETCH(QVariant, value);
    QFETCH(double, number);
    QCOMPARE(VarToFloatDef(value), number);
}

void NumbersTest::int64Of_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<qint64>("number");
    QTest::newRow("null") << QVariant() << qint64(0);
    // Halves go to the even neighbour: 0.5 -> 0, 1.5 -> 2, 2.5 -> 2, 3.5 -> 4.
    QTest::newRow("0.5 to even") << QVariant(0.5) << qint64(0);
    QTest::newRow("1.5 to even") << QVariant(1.5) << qint64(2);
    QTest::newRow("2.5 to even") << QVariant(2.5) << qint64(2);
    QTest::newRow("3.5 to even") << QVariant(3.5) << qint64(4);
    QTest::newRow("-2.5 to even") << QVariant(-2.5) << qint64(-2);
    // -0.5 halves to -0.0, which converts to the integer 0.
    QTest::newRow("-0.5") << QVariant(-0.5) << qint64(0);
    // Values that are not halves round to the nearest integer on either side of zero.
    QTest::newRow("2.6") << QVariant(2.6) << qint64(3);
    QTest::newRow("-2.6") << QVariant(-2.6) << qint64(-3);
    QTest::newRow("1e15") << QVariant(1e15) << qint64(1000000000000000);
    // This is 2^53 + 1, which no double can hold, so the value only comes back exactly through the
    // integer path.
    QTest::newRow("large integer exact") << QVariant(qint64(9007199254740993)) << qint64(9007199254740993);
    // Text goes through VarToFloatDef and then halves to even: "2.5" -> 2.
    QTest::newRow("text 2.5") << QVariant(QStringLiteral("2.5")) << qint64(2);
    QTest::newRow("bool") << QVariant(true) << qint64(1);
}

void NumbersTest::int64Of()
{
    QFETCH(QVariant, value);
    QFETCH(qint64, number);
    QCOMPARE(VarToInt64Def(value), number);
}

void NumbersTest::textOf_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("null") << QVariant() << "0";
    QTest::newRow("double") << QVariant(2.5) << "2.5";
    // Ten digits is well inside the fifteen of general format, so the number prints in full, with
    // no exponent.
    QTest::newRow("integer") << QVariant(qint64(2008080001)) << "2008080001";
    QTest::newRow("1.005") << QVariant(1.005) << "1.005";
    QTest::newRow("0.1+0.2") << QVariant(0.1 + 0.2) << "0.3";
    QTest::newRow("1e15") << QVariant(1e15) << "1E15";
    QTest::newRow("negative zero") << QVariant(-0.0) << "0";
    // Numeric text is read as a number first, so its leading and trailing zeros drop: "007.50" ->
    // "7.5".
    QTest::newRow("text number") << QVariant(QStringLiteral("007.50")) << "7.5";
}

void NumbersTest::textOf()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QCOMPARE(VarToTextDef(value), text);
}

void NumbersTest::notANumber_data()
{
    QTest::addColumn<QVariant>("value");
    // Empty and blank text are not numbers here and throw, unlike TextToFloat and IsZeroText,
    // which take empty text as 0.
    QTest::newRow("empty text") << QVariant(QString(""));
    QTest::newRow("blank text") << QVariant(QStringLiteral("  "));
    QTest::newRow("letters") << QVariant(QStringLiteral("abc"));
    // parseFloat refuses each of these: the comma, "inf", "nan", an exponent beyond the double
    // range, a bare "1e", and full-width digits.
    QTest::newRow("thousands separator") << QVariant(QStringLiteral("1,234"));
    QTest::newRow("two points") << QVariant(QStringLiteral("1.2.3"));
    QTest::newRow("inf") << QVariant(QStringLiteral("inf"));
    QTest::newRow("nan") << QVariant(QStringLiteral("nan"));
    QTest::newRow("overflow") << QVariant(QStringLiteral("1e999"));
    QTest::newRow("bare exponent") << QVariant(QStringLiteral("1e"));
    QTest::newRow("full-width digits") << QVariant(QStringLiteral("１２"));
    // Dates and byte arrays are types with no numeric reading, so they throw as well.
    QTest::newRow("date") << QVariant(QDate(2024, 1, 1));
    QTest::newRow("blob") << QVariant(QByteArray("12"));
}

// Every bad value must throw from all four conversions, since each of them passes non-integer
// values through VarToFloatDef.
void NumbersTest::notANumber()
{
    QFETCH(QVariant, value);
    QVERIFY_THROWS_EXCEPTION(DataError, VarToFloatDef(value));
    QVERIFY_THROWS_EXCEPTION(DataError, VarToInt64Def(value));
    QVERIFY_THROWS_EXCEPTION(DataError, VarToTextDef(value));
    QVERIFY_THROWS_EXCEPTION(DataError, RoundTo(value, 2));
}

void NumbersTest::textToFloat_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("number");
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("thousands") << "1,234.50" << 1234.5;
    // Commas are removed wherever they stand, so "-1,000" reads as -1000.
    QTest::newRow("negative") << "-1,000" << -1000.0;
    QTest::newRow("plain") << "12.5" << 12.5;
}

void NumbersTest::textToFloat()
{
    QFETCH(QString, text);
    QFETCH(double, number);
    QCOMPARE(TextToFloat(text), number);
    // Removing commas does not rescue a second point or letters, which still throw.
    QVERIFY_THROWS_EXCEPTION(DataError, TextToFloat(QStringLiteral("1.2.3")));
    QVERIFY_THROWS_EXCEPTION(DataError, TextToFloat(QStringLiteral("abc")));
}

void NumbersTest::isZeroText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("zero");
    QTest::newRow("empty") << "" << true;
    QTest::newRow("0") << "0" << true;
    QTest::newRow("0.00") << "0.00" << true;
    // "-0" reads as -0.0, which compares equal to 0.
    QTest::newRow("-0") << "-0" << true;
    QTest::newRow("0.01") << "0.01" << false;
}

void NumbersTest::isZeroText()
{
    QFETCH(QString, text);
    QFETCH(bool, zero);
    QCOMPARE(IsZeroText(text), zero);
    // Non-empty text that is not a number throws rather than counting as non-zero.
    QVERIFY_THROWS_EXCEPTION(DataError, IsZeroText(QStringLiteral("x")));
}

// These tests also run without any application object; the helpers here need none.
QTEST_APPLESS_MAIN(NumbersTest)
#include "tst_core_numbers.moc"
