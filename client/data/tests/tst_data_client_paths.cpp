// Where the client keeps its files: a source build's install root beside the program, or,
// installed system-wide, the user's own data folder plus the shipped files in share/lanmu.

#include "client/data/ClientPaths.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace lm;

class TestClientPaths : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void layouts_data()
    {
        QTest::addColumn<QStringList>("folders");   // made beside bin/
        QTest::addColumn<bool>("userRoot");         // the install root is the user's data folder
        QTest::addColumn<QString>("shipped");       // where help/ and demo.txt are, below the folder of bin/

        QTest::newRow("source build") << QStringList{QStringLiteral("Client")} << false << QStringLiteral("Client");
        QTest::newRow("installed system-wide") << QStringList{QStringLiteral("share/lanmu")} << true
                                               << QStringLiteral("share/lanmu");
        QTest::newRow("source build with a share folder")
            << QStringList{QStringLiteral("Client"), QStringLiteral("share/lanmu")} << false << QStringLiteral("Client");
    }

    void layouts()
    {
        QFETCH(QStringList, folders);
        QFETCH(bool, userRoot);
        QFETCH(QString, shipped);
        QTemporaryDir dir;
        const QDir prefix(dir.path());
        prefix.mkpath(QStringLiteral("bin"));
        for (const QString &folder : folders)
            prefix.mkpath(folder);
        const QString program = prefix.filePath(QStringLiteral("bin"));

        const client::ClientPaths paths(client::ClientPaths::defaultInstallRoot(program),
                                        client::ClientPaths::installedSharedDir(program));
        const QString root = userRoot ? QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                                            + QStringLiteral("/lanmu")
                                      : prefix.absolutePath();
        QCOMPARE(paths.installRoot(), root);
        QCOMPARE(paths.sysConfigFile(), root + QStringLiteral("/Client/SysConfig.ini"));
        QCOMPARE(paths.systemDir(), root + QStringLiteral("/Client/System"));
        QCOMPARE(paths.helpFile(), prefix.filePath(shipped + QStringLiteral("/help/index.html")));
        QCOMPARE(paths.demoFile(), prefix.filePath(shipped + QStringLiteral("/demo.txt")));
    }
};

QTEST_GUILESS_MAIN(TestClientPaths)
#include "tst_data_client_paths.moc"
