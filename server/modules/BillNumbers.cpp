/*
 * Parses the date, builds the counter key from the table key plus "yyyyMM", then reads and
 * advances that MaxBillNo row inside one transaction, creating it when absent, and commits before
 * building the number. Nothing is written when the date does not parse or the counter is refused.
 */
#include "server/modules/BillNumbers.h"

#include "platform/core/DateText.h"
#include "platform/core/Errors.h"
#include "server/modules/ProviderConnection.h"

namespace lm::server {

QString issueBillNo(ProviderConnection &connection, const QString &prefix, const QString &date, const QString &key)
{
    const QDate day = parseDate(date);
    if (!day.isValid())
        throw DataError(QStringLiteral("'%1'不是有效的日期，无法取单号").arg(date));
    const QString yearMonth = day.toString(QStringLiteral("yyyyMM"));
    const QString counterKey = key + yearMonth;
    // last is the largest counter that fits the width: 9999 for four digits, 99999 for five.
    const int width = prefix == QLatin1String("X") ? 5 : 4;
    const qint64 last = width == 5 ? 99999 : 9999;

    Transaction transaction(connection.db());
    const RowSet read =
        connection.query(QStringLiteral("select MaxNo from MaxBillNo where TableName = ?"), QVariantList{counterKey});
    qint64 counter = 1;
    if (read.rows.isEmpty()) {
        // A new counter row is stored at 2 because this call hands out 1.
        connection.execute(QStringLiteral("insert into MaxBillNo (TableName, MaxNo) values (?, 2)"), {counterKey});
    } else {
        bool numeric = true;
        const QVariant stored = read.rows.first().value(0);
        // A null counter becomes 0 and then 1. Stored text that does not parse clears numeric and
        // is refused.
        counter = stored.isNull() ? 0 : stored.toLongLong(&numeric);
        if (!numeric || counter < 0)
            throw DataError(QStringLiteral("单号计数器%1的值%2无效").arg(counterKey, stored.toString()));
        if (counter == 0)
            counter = 1;
        // A counter equal to last still passes. With width 4, 9999 is issued and 10000 is stored,
        // so the next call in that month is refused.
        if (counter > last)
            throw DataError(QStringLiteral("%1年%2月的单号已用完（最多%3张），不能再取新单号！")
                                .arg(yearMonth.left(4), yearMonth.mid(4))
                                .arg(last));
        connection.execute(QStringLiteral("update MaxBillNo set MaxNo = ? where TableName = ?"),
                           QVariantList{counter + 1, counterKey});
    }
    transaction.commit();
    // For prefix "X" and a counter of 42, the result is "X" + yearMonth + "00042".
    return prefix + yearMonth + QString::number(counter).rightJustified(width, u'0');
}

} // namespace lm::server
