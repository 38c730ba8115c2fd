#include "platform/core/ChineseLocale.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <clocale>

// Qt's own dialogs in Chinese once the client's locale is installed: the translation from
// Qt's translations folder, and Chinese (China) as the default locale for dates.
class ChineseLocaleTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(lm::installChineseLocale(), "qtbase_zh_CN.qm is missing (scripts/install-deps.sh)"); }

    void defaultLocaleIsChineseChina()
    {
        QCOMPARE(QLocale().language(), QLocale::Chinese);
        QCOMPARE(QLocale().territory(), QLocale::China);
        QCOMPARE(QLocale().toString(QDate(2024, 12, 13), QStringLiteral("d MMM")), QStringLiteral("13 12月"));
        // Qt's file dialog formats its dates with the system locale.
        QCOMPARE(QLocale::system().toString(QDateTime(QDate(2024, 12, 13), QTime(5, 7)), QLocale::ShortFormat),
                 QStringLiteral("2024/12/13 05:07"));
    }

    // No zh_CN.UTF-8 needs to be installed: the C library keeps the environment's UTF-8, with
    // which window titles reach the window system as they are.
    void characterSetStaysTheEnvironments()
    {
        QCOMPARE(QByteArray(std::setlocale(LC_CTYPE, nullptr)), QByteArray("C.UTF-8"));
    }

    void messageBoxButtons_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("text");
        QTest::newRow("save") << int(QMessageBox::Save) << QStringLiteral("保存");
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << QStringLiteral("取消");
        QTest::newRow("open") << int(QMessageBox::Open) << QStringLiteral("打开");
        QTest::newRow("yes") << int(QMessageBox::Yes) << QStringLiteral("是(&Y)");
        QTest::newRow("no") << int(QMessageBox::No) << QStringLiteral("否(&N)");
    }
    void messageBoxButtons()
    {
        QFETCH(int, button);
        QFETCH(QString, text);
        QMessageBox box;
        box.setStandardButtons(QMessageBox::StandardButton(button));
        QCOMPARE(box.button(QMessageBox::StandardButton(button))->text(), text);
    }

    void fileDialogTexts()
    {
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("lookInLabel"))->text(), QStringLiteral("查找范围："));
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("fileNameLabel"))->text(), QStringLiteral("文件名称(&N)："));
        auto *buttons = dialog.findChild<QDialogButtonBox *>();
        QVERIFY(buttons);
        QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
        QCOMPARE(buttons->button(QDialogButtonBox::Save)->text(), QStringLiteral("保存(&S)"));
    }
};

int main(int argc, char *argv[])
{
    // A UTF-8 environment, whatever the machine running the test has.
    qunsetenv("LC_ALL");
    qunsetenv("LC_CTYPE");
    qputenv("LANG", "C.UTF-8");
    lm::prepareChineseLocale();
    QApplication app(argc, argv);
    ChineseLocaleTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_chinese_locale.moc"
