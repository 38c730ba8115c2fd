#include "server/modules/AccountSetUsage.h"

#include <QTest>
#include <QThread>

#include <memory>
#include <optional>

using namespace lm::server;

// Sessions choose account sets from threads of their own while another session may be
// deleting one: the check that nobody has a set and its deletion are one step for them.
class AccountSetUsageTest : public QObject
{
    Q_OBJECT

private slots:
    void removalIsRefusedWhileASessionHasTheSet()
    {
        AccountSetUsage usage;
        usage.acquire(QStringLiteral("abc"));
        usage.acquire(QStringLiteral("ABC"));
        QVERIFY(!AccountSetUsage::Removal(usage, QStringLiteral("Abc")).reserved());
        usage.release(QStringLiteral("abc"));
        QVERIFY(!AccountSetUsage::Removal(usage, QStringLiteral("abc")).reserved());
        usage.release(QStringLiteral("abc"));
        QVERIFY(AccountSetUsage::Removal(usage, QStringLiteral("abc")).reserved());
        // Another set is never held up.
        usage.acquire(QStringLiteral("002"));
        QVERIFY(AccountSetUsage::Removal(usage, QStringLiteral("001")).reserved());
    }

    void sessionChoosingTheSetWaitsForItsRemoval()
    {
        AccountSetUsage usage;
        std::optional<AccountSetUsage::Removal> removal;
        removal.emplace(usage, QStringLiteral("001"));
        QVERIFY(removal->reserved());
        QVERIFY(!AccountSetUsage::Removal(usage, QStringLiteral("001")).reserved());

        const std::unique_ptr<QThread> session(QThread::create([&usage] { usage.acquire(QStringLiteral("001")); }));
        session->start();
        QVERIFY(!session->wait(200));
        removal.reset();
        QVERIFY(session->wait(10000));
        // The session now has the set.
        QVERIFY(!AccountSetUsage::Removal(usage, QStringLiteral("001")).reserved());
    }
};

QTEST_GUILESS_MAIN(AccountSetUsageTest)
#include "tst_account_set_usage.moc"
