// The date range document lists open with, read from System/SystemSet.ini.

#include "client/data/ListPeriodSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using lm::client::ListPeriodSettings;

class TestListPeriod : public QObject
{
    Q_OBJECT

private slots:
    void ranges_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<bool>("restricts");

        const QDate today(2024, 2, 15);
        // With no file, read falls back to today for both ends and still restricts dates; the
        // empty ini in this row also makes ranges() skip writing the file, so the file is really
        // absent.
        QTest::newRow("no file") << QByteArray() << today << today << true;
        QTest::newRow("today") << QByteArray("[CurrentWork]\nItemIndex=0\n") << today << today << true;
        // ItemIndex=1 takes the whole month of the given day: 2024 is a leap year, so for
        // 2024-02-15 the range is February 1 to 29.
        QTest::newRow("this month, leap February")
            << QByteArray("[CurrentWork]\nItemIndex=1\n") << QDate(2024, 2, 1) << QDate(2024, 2, 29) << true;
        // Day counts back from today: 15 − 7 = 8, giving 2024-02-08 to 2024-02-15.
        QTest::newRow("days before") << QByteArray("[CurrentWork]\nItemIndex=2\nDay=7\n") << QDate(2024, 2, 8) << today
                                     << true;
        // Without a Day key nothing is counted back, so both ends stay on today.
        QTest::newRow("days before, no day") << QByteArray("[CurrentWork]\nItemIndex=2\n") << today << today << true;
        QTest::newRow("between") << QByteArray("[CurrentWork]\nItemIndex=3\nDateA=2023-12-01\nDateB=2024-01-31\n")
                                 << QDate(2023, 12, 1) << QDate(2024, 1, 31) << true;
        // Dates not in yyyy-MM-dd form, or empty, leave both ends on today instead of giving
        // invalid dates.
        QTest::newRow("between, unreadable dates")
            << QByteArray("[CurrentWork]\nItemIndex=3\nDateA=31/01/2024\nDateB=\n") << today << today << true;
        // Section and key names are matched without regard to case.
        QTest::newRow("names in another case")
            << QByteArray("[CURRENTWORK]\nitemindex=1\n") << QDate(2024, 2, 1) << QDate(2024, 2, 29) << true;
        // Index 4 still reports today for both ends, but restrictsDates() is false, so the list
        // should not filter by date at all.
        QTest::newRow("all") << QByteArray("[CurrentWork]\nItemIndex=4\n") << today << today << false;
        // An index outside 0..4 gives invalid dates, yet restrictsDates() stays true.
        QTest::newRow("unknown index") << QByteArray("[CurrentWork]\nItemIndex=9\n") << QDate() << QDate() << true;
    }

    void ranges()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(bool, restricts);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("SystemSet.ini"));
        if (!ini.isEmpty()) {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(ini);
        }
        const QDate today(2024, 2, 15);
        // The fixed date is passed both to read and to from/to, so the expected ranges never
        // depend on the real clock.
        const ListPeriodSettings settings = ListPeriodSettings::read(file, 0, today);
        QCOMPARE(settings.from(today), from);
        QCOMPARE(settings.to(today), to);
        QCOMPARE(settings.restrictsDates(), restricts);
    }

    void writtenSettingsReadBack()
    {
        QTemporaryDir dir;
        // The System folder does not exist yet, so write() has to create it before the file can be
        // written.
        const QString file = dir.filePath(QStringLiteral("System/SystemSet.ini"));
        ListPeriodSettings settings;
        settings.itemIndex = ListPeriodSettings::Between;
        settings.day = 5;
        settings.dateA = QDate(2026, 1, 1);
        settings.dateB = QDate(2026, 12, 31);
        QVERIFY(settings.write(file));
        const QString text = [&] {
            QFile in(file);
            return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
        }();
        QVERIFY2(text.contains(QStringLiteral("DateA=2026-01-01")), qPrintable(text));
        // The second argument and the date differ from those of the write; the stored fields must
        // still come back exactly as written.
        const ListPeriodSettings back = ListPeriodSettings::read(file, 1, QDate(2020, 1, 1));
        QCOMPARE(back.itemIndex, int(ListPeriodSettings::Between));
        QCOMPARE(back.day, 5);
        QCOMPARE(back.dateA, settings.dateA);
        QCOMPARE(back.dateB, settings.dateB);
    }
};

QTEST_GUILESS_MAIN(TestListPeriod)
#include "tst_data_list_period.moc"
