/*
 * Writes a reproducible ledger into an account set. The catalogues come first: money accounts,
 * payment methods and categories. Then vouchers are drawn from a QRandomGenerator seeded by the
 * shape, so the same shape gives the same rows. Every insert runs inside one Transaction committed
 * at the end. Voucher numbers are counted per prefix and month in a hash. Lines are added voucher
 * by voucher until the requested count is reached, and every fortieth voucher also writes a bank
 * transfer between two accounts.
 */
#include "LedgerGenerator.h"

#include "server/engine/SqlEngine.h"

#include <QDate>
#include <QHash>
#include <QRandomGenerator>

namespace lm::bench {

namespace {

const char *const Accounts[] = {"现金", "工商银行基本户", "建设银行一般户", "农业银行", "招商银行", "备用金"};
constexpr int AccountCount = 6;
constexpr int ExpenseCategories = 30;
constexpr int IncomeCategories = 10;

// Amounts in cents, so that sums are exact in the figures compared.
double amount(QRandomGenerator &random, int maxCents)
{
    // bounded(100, maxCents) draws whole cents from 100 up to maxCents - 1, so an amount lies
    // between 1.00 and one cent under maxCents / 100.
    return double(random.bounded(100, maxCents)) / 100.0;
}

void fillCatalogues(SqlConnection &db)
{
    for (int i = 0; i < AccountCount; ++i) {
        // Account 1 gets YHL 0 and the others 1. The bank number pads i + 1 to twelve digits,
        // 62220000000000002 for the second, and the opening amount is 10000 times i + 1.
        db.execute(QStringLiteral("insert into ZH (ID, MC, YHL, KHYH, YHZH, QCJE, QMJE) values (?, ?, ?, '', ?, ?, 0)"),
                   {i + 1, QString::fromUtf8(Accounts[i]), i == 0 ? 0 : 1, QStringLiteral("62220%1").arg(i + 1, 12, 10, QLatin1Char('0')),
                    10000.0 * (i + 1)});
        db.execute(QStringLiteral("insert into SFKFS (ID, MC, ZHID) values (?, ?, ?)"),
                   {i + 1, QStringLiteral("方式%1").arg(i + 1), i + 1});
    }
    for (int i = 1; i <= ExpenseCategories + IncomeCategories; ++i) {
        const bool income = i > ExpenseCategories;
        db.execute(QStringLiteral("insert into SRZCLB (ID, BH, MC, SRL) values (?, ?, ?, ?)"),
                   {i, QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')),
                    (income ? QStringLiteral("收入类别%1") : QStringLiteral("支出类别%1")).arg(i), income ? 1 : 0});
    }
}

} // namespace

int generateLedger(SqlConnection &db, const LedgerShape &shape)
{
    QRandomGenerator random(shape.seed);
    Transaction transaction(db);
    fillCatalogues(db);

    const QDate first(shape.firstYear, 1, 1);
    const qint64 days = first.daysTo(QDate(shape.firstYear + shape.years, 1, 1));
    QHash<QString, int> numbers;   // prefix + yyyymm -> last number
    int lines = 0;
    int vouchers = 0;
    qint64 id = 0;
    int transfers = 0;
    while (lines < shape.lines) {
        const bool expense = random.bounded(5) != 0;
        const QString prefix = expense ? QStringLiteral("KZ") : QStringLiteral("SR");
        const QDate date = first.addDays(random.bounded(days));
        const QString month = date.toString(QStringLiteral("yyyyMM"));
        // Numbers restart for each prefix in each month; the ninth expense voucher of a month gets
        // 9, written as KZ, the yyyyMM month, then 0009.
        const int number = ++numbers[prefix + month];
        if (number > 9999)
            qFatal("more than 9999 vouchers %s in %s: give the ledger more years", qPrintable(prefix), qPrintable(month));
        // An expense voucher has 1 to 8 lines and an income voucher 1 to 3, cut short so the
        // running total of lines never passes shape.lines.
        const int count = std::min(shape.lines - lines, 1 + int(random.bounded(expense ? 8 : 3)));
        // bounded(AccountCount - 1) yields 0 to 4, so accounts 1 to 5 are drawn.
        const int account = 1 + int(random.bounded(AccountCount - 1));
        const int uFlag = random.bounded(10) == 0 ? 0 : 1;
        const QString day = date.toString(Qt::ISODate);
        const QString table = expense ? QStringLiteral("FYKZ") : QStringLiteral("QTSR");
        ++id;
        double total = 0;
        for (int hh = 1; hh <= count; ++hh) {
            const int category = expense ? 1 + int(random.bounded(ExpenseCategories))
                                         : ExpenseCategories + 1 + int(random.bounded(IncomeCategories));
            const double je = amount(random, expense ? 500000 : 2000000);
            total += je;
            db.execute(QStringLiteral("insert into %1 (ZBID, HH, RQ, SRZCLBID, ZY, JE) values (?, ?, ?, ?, ?, ?)").arg(table),
                        {id, hh, day, category, QStringLiteral("摘要%1").arg(hh), je});
        }
        // The header is written after its lines because its JE is the total summed over them.
        db.execute(QStringLiteral("insert into %1ZB (ID, DJBH, RQ, SFKFSID, ZHID, JSR, JE, CZY, uFlag) "
                                   "values (?, ?, ?, ?, ?, '张三', ?, 'SYS', ?)")
                        .arg(table),
                    {id, prefix + month + QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0')), day, account, account,
                     total, uFlag});
        lines += count;
        ++vouchers;
        if (vouchers % 40 == 0) {
            const int from = 1 + int(random.bounded(AccountCount - 1));
            // to is the next of accounts 1 to 5, wrapping around, so it never equals from: from 5
            // gives to 1, and from 2 gives 3.
            const int to = 1 + (from % (AccountCount - 1));
            db.execute(QStringLiteral("insert into YHCKQK (ID, RQ, JSR, ZCZHID, ZRZHID, JE, CZY) "
                                       "values (?, ?, '张三', ?, ?, ?, 'SYS')"),
                        {++transfers, day, from, to, amount(random, 2000000)});
        }
    }
    transaction.commit();
    return vouchers;
}

} // namespace lm::bench
