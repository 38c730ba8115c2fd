/*
 * Builds the header lists of the two cash voucher types through one shared builder. It also builds
 * the delete of a document's lines and the read of its uFlag, whose table names come in as
 * arguments and go into the text unquoted.
 */
#include "client/data/sql/DocumentLists.h"

#include "client/data/SqlText.h"
#include "client/data/sql/BaseData.h"

namespace lm::client::sql {

namespace {

// The left joins keep a voucher whose payment method or account is missing, with null names.
// "where 1=1" lets every later condition start with " and".
QString voucherList(const char *headerTable, const QDate &from, const QDate &to, const QString &statusCondition)
{
    QString text = QStringLiteral("select Z.*, S.MC as aSFKFSMC, H.MC as aZHMC from ") + QLatin1String(headerTable)
                   + QStringLiteral(" Z left join SFKFS S on Z.SFKFSID = S.ID left join ZH H on Z.ZHID = H.ID where 1=1");
    // Only a complete range filters: with either date invalid, every date is listed. From
    // 2024-02-01 to 2024-02-29 gives "Z.RQ between" the two date literals, with both days
    // included.
    if (from.isValid() && to.isValid())
        text += QStringLiteral(" and Z.RQ between ") + SqlText::dateLiteral(from) + QStringLiteral(" and ")
                + SqlText::dateLiteral(to);
    // statusCondition is appended as given after the date range, so it must be empty or continue
    // the where clause.
    return text + statusCondition + QStringLiteral(" order by Z.DJBH");
}

} // namespace

const Statement<QDate, QDate, QString> expenseVoucherList{
    {.name = "费用开支单总表", .provider = "pFykzzb"},
    [](const QDate &from, const QDate &to, const QString &statusCondition) {
        return voucherList("FYKZZB", from, to, statusCondition);
    },
    {{QDate(2024, 2, 1), QDate(2024, 2, 29), QString()},
     {QDate(), QDate(), auditStateCondition(AuditFilter::Audited, 2)},
     {QDate(2024, 2, 15), QDate(2024, 2, 15), auditStateCondition(AuditFilter::Draft, 1)}}};

const Statement<QDate, QDate, QString> incomeVoucherList{
    {.name = "其它收入单总表", .provider = "pQtsrzb"},
    [](const QDate &from, const QDate &to, const QString &statusCondition) {
        return voucherList("QTSRZB", from, to, statusCondition);
    },
    {{QDate(2024, 2, 1), QDate(2024, 2, 29), QString()},
     {QDate(), QDate(), auditStateCondition(AuditFilter::Audited, 1)},
     {QDate(2024, 2, 15), QDate(2024, 2, 15), auditStateCondition(AuditFilter::Draft, 2)}}};

const Statement<QString, qint64> documentLinesDelete{
    {.name = "整单删除：明细", .use = Use::Execute},
    [](const QString &lineTable, qint64 id) {
        // Removes every line whose ZBID is the header ID; a header without lines changes no row.
        return QStringLiteral("delete from ") + lineTable + QStringLiteral(" where ZBID = ") + QString::number(id);
    },
    {{QStringLiteral("FYKZ"), 1}, {QStringLiteral("QTSR"), -1}}};

const Statement<QString, qint64> documentAuditState{
    {.name = "单据的审核状态"},
    [](const QString &headerTable, qint64 id) {
        return QStringLiteral("select uFlag from ") + headerTable + QStringLiteral(" where ID = ") + QString::number(id);
    },
    {{QStringLiteral("FYKZZB"), 1}, {QStringLiteral("QTSRZB"), 2}}};

} // namespace lm::client::sql
