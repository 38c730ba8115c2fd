/*
 * Tests the lmcal binary from outside: each case starts the built program with QProcess and checks
 * its exit code and output. Table rows fix single dates and a full run over the supported range.
 * The month cases check the grid and its alignment, the zone cases check that the month shown
 * without arguments follows TZ, and the refusal cases check the usage path. The binary is found
 * through LM_BUILD_DIR.
 */
#include <QDateTime>
#include <QProcess>
#include <QTimeZone>
#include <QTest>

namespace {

// The terminal column at which character `index` of `line` starts (Chinese is two wide).
int displayColumn(const QString &line, int index)
{
    int column = 0;
    for (int i = 0; i < index; ++i)
        column += line.at(i).unicode() >= 0x2e80 ? 2 : 1;
    return column;
}

} // namespace

class LmcalTest : public QObject
{
    Q_OBJECT

private slots:
    void tableLines_data();
    void tableLines();
    void tableCoversTheWholeRange();
    void monthLooksLikeCal();
    void yearPrintsEveryMonth();
    void withoutArgumentsTheMachinesMonth_data();
    void withoutArgumentsTheMachinesMonth();
    void badArgumentsAreRefused_data();
    void badArgumentsAreRefused();

private:
    // exitCode is -1 when the process timed out or did not exit normally, so a crash never matches
    // an expected code.
    struct Run
    {
        int exitCode;
        QString out;
        QString err;
    };
    static Run lmcal(const QStringList &arguments, const QString &timeZone = QString());
};

LmcalTest::Run LmcalTest::lmcal(const QStringList &arguments, const QString &timeZone)
{
    QProcess process;
    // TZ is set only when a zone is given; otherwise the child inherits the test's environment
    // unchanged.
    if (!timeZone.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TZ"), timeZone);
        process.setProcessEnvironment(environment);
    }
    process.start(qEnvironmentVariable("LM_BUILD_DIR") + QStringLiteral("/bin/lmcal"), arguments);
    // Waits up to a minute, which covers the full-range table run. On timeout, err carries a note
    // instead of the process output.
    if (!process.waitForFinished(60000))
        return {-1, {}, QStringLiteral("did not finish")};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

void LmcalTest::tableLines_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("line");
    // Fields in order: ISO date, lunar year, lunar month, lunar day, the three pillars, zodiac and
    // solar term. A date with no term ends in a trailing tab.
    QTest::newRow("founding day, 甲子日") << "1949-10-01"
        << QStringLiteral("1949-10-01\t1949\t8\t10\t己丑\t癸酉\t甲子\t牛\t");
    QTest::newRow("2000-01-01, 戊午日") << "2000-01-01"
        << QStringLiteral("2000-01-01\t1999\t11\t25\t己卯\t丙子\t戊午\t兔\t");
    // Here the lunar year is still the previous calendar year, and the solar-term field is not
    // empty.
    QTest::newRow("solar term, lunar year before its new year") << "2024-02-04"
        << QStringLiteral("2024-02-04\t2023\t12\t25\t癸卯\t丙寅\t戊戌\t兔\t立春");
    // A leap month shows as a negative month number: -11 is the leap eleventh month.
    QTest::newRow("2033 leap 11th month") << "2033-12-22"
        << QStringLiteral("2033-12-22\t2033\t-11\t1\t癸丑\t甲子\t丁未\t牛\t");
    QTest::newRow("2023 leap 2nd month") << "2023-03-22"
        << QStringLiteral("2023-03-22\t2023\t-2\t1\t癸卯\t乙卯\t己卯\t兔\t");
}

void LmcalTest::tableLines()
{
    QFETCH(QString, date);
    QFETCH(QString, line);
    const Run run = lmcal({QStringLiteral("--table"), date, date});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, line + QLatin1Char('\n'));
}

void LmcalTest::tableCoversTheWholeRange()
{
    const Run run = lmcal({QStringLiteral("--table"), QStringLiteral("1901-01-01"), QStringLiteral("2050-12-31")});
    QCOMPARE(run.exitCode, 0);
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // 150 years of 365 days plus 37 leap days (every fourth year in the range, the century year
    // included) gives 54787 lines.
    QCOMPARE(lines.size(), 54787);
    QVERIFY(lines.first().startsWith(QStringLiteral("1901-01-01\t1900\t11\t11\t")));
    QVERIFY(lines.last().startsWith(QStringLiteral("2050-12-31\t2050\t11\t18\t")));
    int terms = 0;
    for (const QString &line : lines) {
        // Nine fields make eight tabs on every line, even when the term field is empty.
        QCOMPARE(line.count(QLatin1Char('\t')), 8);
        // A line that does not end in a tab carries a solar term; 24 terms a year over 150 years
        // makes 3600.
        terms += !line.endsWith(QLatin1Char('\t'));
    }
    QCOMPARE(terms, 150 * 24);
}

void LmcalTest::monthLooksLikeCal()
{
    const Run run = lmcal({QStringLiteral("2024"), QStringLiteral("9")});
    QCOMPARE(run.exitCode, 0);
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The title, the weekday header, then two lines for each of five weeks: thirty days starting
    // on a Sunday fill weeks of 7, 7, 7, 7 and 2 days.
    QCOMPARE(lines.size(), 2 + 2 * 5);
    QCOMPARE(lines[0].trimmed(), QStringLiteral("2024年9月"));
    QCOMPARE(lines[1].simplified(), QStringLiteral("日 一 二 三 四 五 六"));
    // September 2024 begins on a Sunday: 1-7 in the first week, their lunar days below.
    QCOMPARE(lines[2].simplified(), QStringLiteral("1 2 3 4 5 6 7"));
    QCOMPARE(lines[3].simplified(), QStringLiteral("廿九 三十 八月 初二 初三 初四 白露"));
    // lines[7] is the lunar line of the third week, days 15 to 21.
    QCOMPARE(lines[7].simplified(), QStringLiteral("十三 十四 中秋 十六 十七 十八 十九"));
    QCOMPARE(lines[10].simplified(), QStringLiteral("29 30"));
    // Each lunar name sits under its day: the centres of the two agree within a column.
    const double dayCentre = displayColumn(lines[2], lines[2].indexOf(QLatin1Char('7'))) + 0.5;
    const double nameCentre = displayColumn(lines[3], lines[3].indexOf(QStringLiteral("白露"))) + 2.0;
    QVERIFY2(qAbs(dayCentre - nameCentre) <= 1.0, qPrintable(lines[2] + '\n' + lines[3]));
}

void LmcalTest::yearPrintsEveryMonth()
{
    const Run run = lmcal({QStringLiteral("2025")});
    QCOMPARE(run.exitCode, 0);
    for (int month = 1; month <= 12; ++month)
        QVERIFY(run.out.contains(QStringLiteral("2025年%1月\n").arg(month)));
    // The test expects the 2025 output to show a leap sixth month somewhere.
    QVERIFY(run.out.contains(QStringLiteral("闰六月")));
}

// The zones lie a day apart for most of every day: each machine shows its own month, which
// differs from China's on the first and last days of a month.
void LmcalTest::withoutArgumentsTheMachinesMonth_data()
{
    QTest::addColumn<QString>("zone");
    QTest::newRow("UTC+14") << "Pacific/Kiritimati";
    QTest::newRow("UTC-11") << "Pacific/Pago_Pago";
}

void LmcalTest::withoutArgumentsTheMachinesMonth()
{
    QFETCH(QString, zone);
    // Today is computed in the zone itself, not in the test machine's zone.
    const QDate today = QDateTime::currentDateTimeUtc().toTimeZone(QTimeZone(zone.toLatin1())).date();
    const Run run = lmcal({}, zone);
    QCOMPARE(run.exitCode, 0);
    // Comparing with a run given the year and month explicitly avoids hard-coding any date.
    QCOMPARE(run.out, lmcal({QString::number(today.year()), QString::number(today.month())}).out);
}

void LmcalTest::badArgumentsAreRefused_data()
{
    QTest::addColumn<QStringList>("arguments");
    // The year cases check both range ends from outside: 1900 and 2051 are refused.
    QTest::newRow("year before the range") << QStringList{"1900"};
    QTest::newRow("year after the range") << QStringList{"2051", "1"};
    QTest::newRow("month 13") << QStringList{"2024", "13"};
    QTest::newRow("not a number") << QStringList{"abc"};
    QTest::newRow("too many") << QStringList{"2024", "1", "1"};
    QTest::newRow("table without dates") << QStringList{"--table"};
    QTest::newRow("table, impossible date") << QStringList{"--table", "2024-02-30", "2024-03-01"};
    // A range is refused when either date lies outside it, even if the other is inside.
    QTest::newRow("table, outside the range") << QStringList{"--table", "1900-12-31", "1901-01-01"};
    QTest::newRow("table, backwards") << QStringList{"--table", "2024-03-01", "2024-02-01"};
}

void LmcalTest::badArgumentsAreRefused()
{
    QFETCH(QStringList, arguments);
    const Run run = lmcal(arguments);
    // Every refusal exits with 2, prints nothing on stdout and shows the usage text on stderr.
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.out.isEmpty());
    QVERIFY(run.err.contains(QStringLiteral("usage: lmcal")));
}

QTEST_APPLESS_MAIN(LmcalTest)
#include "tst_lmcal.moc"
