// lmsql's cells: numbers as the database holds them, text kept on one line.
#include "tools/lmsql/TextOutput.h"

#include <QTest>

// Checks that lm::tools::cellText renders a QVariant cell: reals in full without exponent or
// trailing zeros, integers as digits, null as empty, byte arrays as lowercase hex in x'…', and
// text with escapes so it stays on one line. cellText_data supplies the rows and cellText fetches
// and compares each.
class LmsqlOutputTest : public QObject
{
    Q_OBJECT

private slots:
    void cellText_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole real") << QVariant(100000.0) << "100000";
        QTest::newRow("large real") << QVariant(123456789012.0) << "123456789012";
        QTest::newRow("fraction") << QVariant(0.1) << "0.1";
        QTest::newRow("small fraction") << QVariant(0.0001) << "0.0001";
        QTest::newRow("money") << QVariant(-1234.56) << "-1234.56";
        // Sixteen significant digits are expected here, so output must not round to a shorter
        // form.
        QTest::newRow("every digit kept") << QVariant(2.0 / 3.0) << "0.6666666666666666";
        QTest::newRow("integer") << QVariant(qint64(100000)) << "100000";
        QTest::newRow("null") << QVariant() << "";
        // Tab, newline and backslash each become a backslash plus a letter or a second backslash.
        QTest::newRow("text on one line") << QVariant(QStringLiteral("a\tb\nc\\")) << "a\\tb\\nc\\\\";
        QTest::newRow("blob") << QVariant(QByteArray("\x01\xff", 2)) << "x'01ff'";
    }
    void cellText()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(lm::tools::cellText(value), text);
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(LmsqlOutputTest)
#include "tst_lmsql_output.moc"
