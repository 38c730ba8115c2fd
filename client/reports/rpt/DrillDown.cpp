/*
 * Maps business-type captions to the way their documents are shown, and opens the document behind
 * a report row. OpenBillByType finds the caption's kind through findBillKind, a linear search of
 * the static catalogue. A transfer gets its own view by ID. Any other kind first loads its header
 * into the data module's dataset for that kind, then creates its window by class name from the
 * window registry and runs it modally in view mode.
 */
#include "client/reports/rpt/DrillDown.h"

#include "client/basedata/accounts/TfrmYhckqkCk.h"
#include "client/data/TData.h"
#include "client/data/sql/Reports.h"
#include "client/data/ui/DataUiFunctions.h"
#include "client/documents/form/TfrmComDj.h"
#include "platform/core/Value.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/WaitCursor.h"
#include "platform/widgets/WindowRegistry.h"

#include <memory>

namespace lm::client {

namespace {

QStringList captions(std::initializer_list<const char *> utf8)
{
    QStringList list;
    for (const char *caption : utf8)
        list << QString::fromUtf8(caption);
    return list;
}

// The statement is kept by address, so it must outlive the catalogue, which is a static that lives
// until program exit.
BillKind document(std::initializer_list<const char *> names, const char *dataSet, const sql::Statement<qint64> &header,
                  const char *windowClass)
{
    return {captions(names), QString::fromLatin1(dataSet), &header, QString::fromLatin1(windowClass)};
}

// Orders and settlement histories: no window of this program shows them.
BillKind withoutWindow(std::initializer_list<const char *> names)
{
    // Leaves dataset, statement and window class empty, so OpenBillByType answers with
    // ShowNotYetAvailable.
    return {captions(names)};
}

void cannotOpen()
{
    widgets::messageBox(QStringLiteral("不能打开此单据。"), QStringLiteral("操作失败"), widgets::MessageIcon::Warning);
}

} // namespace

const QList<BillKind> &billKinds()
{
    // Built once on first call. No caption appears in two entries, so the first-match search finds
    // the only one. The transfer entry has no dataset or statement and is opened by its own view.
    static const QList<BillKind> kinds = {
        withoutWindow({"销售订单"}),
        document({"销售出库", "现金销售", "挂帐销售"}, "Xskdzb", sql::salesIssueHeader, "TfrmSalOunt"),
        document({"销售退货"}, "Xsthzb", sql::salesReturnHeader, "TfrmSalIn"),
        document({"销售收款"}, "Xsskzb", sql::salesReceiptHeader, "TfrmXssk"),
        withoutWindow({"销售收款过程"}),
        withoutWindow({"采购订单"}),
        document({"采购收货", "采购入库", "现金采购", "挂帐采购"}, "Cgshzb", sql::purchaseReceiptHeader, "TfrmPurIn"),
        document({"采购退货"}, "Cgthzb", sql::purchaseReturnHeader, "TfrmPurOut"),
        document({"采购付款"}, "Cgfkzb", sql::purchasePaymentHeader, "TfrmCgfk"),
        withoutWindow({"采购付款过程"}),
        document({"领料"}, "Llzb", sql::materialIssueHeader, "TfrmStockLl"),
        document({"退料"}, "Tlzb", sql::materialReturnHeader, "TfrmStockTl"),
        document({"产品进仓"}, "Cpjczb", sql::productReceiptHeader, "TfrmProductIn"),
        document({"盘亏盘盈", "库存调整"}, "Kcpdzb", sql::stockCountHeader, "TFrmpd"),
        document({"仓库调拨", "仓库调入", "仓库调出"}, "Ckdbzb", sql::warehouseTransferHeader, "TfrmStockdb"),
        document({"库存变动", "其它库存变动-减少", "其它库存变动-增加"}, "Qtkcbdzb", sql::otherStockChangeHeader,
                 "TfrmQtkcbd"),
        withoutWindow({"退还过程", "其它库存变动-退还增加", "其它库存变动-退还减少"}),
        document({"费用开支"}, "Fykzzb", sql::expenseVoucherHeader, "TfrmFykz"),
        document({"其它收入"}, "Qtsrzb", sql::incomeVoucherHeader, "TfrmQtsr"),
        {captions({"帐户转入", "帐户转出"}), {}, nullptr, QStringLiteral("TfrmYhckqkCk"), true},
    };
    return kinds;
}

const BillKind *findBillKind(const QString &caption)
{
    for (const BillKind &kind : billKinds()) {
        if (kind.captions.contains(caption))
            return &kind;
    }
    return nullptr;
}

void OpenBillByType(const QVariant &kind, const QVariant &id, QWidget *parent)
{
    // A null QVariant and an empty string both count as no caption.
    const QString caption = kind.isNull() ? QString() : kind.toString();
    const BillKind *entry = caption.isEmpty() ? nullptr : findBillKind(caption);
    if (!entry || VarToInt64Def(id) <= 0) {
        cannotOpen();
        return;
    }
    // The transfer view takes the ID itself and runs modally; no header dataset is touched.
    if (entry->transfer) {
        TfrmYhckqkCk view(VarToInt64Def(id), parent);
        view.exec();
        return;
    }
    const QString windowClass = entry->windowClass;
    widgets::WindowRegistry &registry = widgets::WindowRegistry::instance();
    if (windowClass.isEmpty() || !registry.contains(windowClass)) {
        ShowNotYetAvailable();
        return;
    }
    // Owns the window, so it is deleted when this returns, also when it turns out not to be a
    // dialog.
    std::unique_ptr<QWidget> window;
    {
        // The wait cursor lasts only while the header is fetched and the window built; the scope
        // closes before exec.
        widgets::WaitCursor wait;
        ClientDataSet &header = Data().dataSet(entry->dataSet);
        // Closed before its command text changes; the header is loaded before the window is
        // created.
        header.close();
        header.setCommandText((*entry->header)(VarToInt64Def(id)));
        header.open();
        window.reset(registry.create(windowClass, parent));
    }
    auto *dialog = qobject_cast<QDialog *>(window.get());
    if (!dialog)
        return;
    // Only forms derived from TfrmComDj get view mode and the browse lock; other dialogs open as
    // they are.
    if (auto *form = qobject_cast<TfrmComDj *>(dialog)) {
        form->FEditMode = QStringLiteral("V");
        form->FBrowseLocked = true;
    }
    dialog->exec();
}

} // namespace lm::client
