/*
 * Reference dialogs that list source documents and their lines and copy the ticked ones into a
 * calling document's line dataset. On first show TReferBaseFrm sets the date range and adds the
 * tick fields. Reload then builds a ReferenceFilter into ConditionText, lists the documents into
 * cdsMaster and collects their IDs, loads every matching line into cdsDetail, and labels the
 * grids. Clicking the first column toggles a document's tick and marks its lines, and moving in
 * the upper grid locates the document's lines below. On OK the ticked documents are listed again,
 * the ones no longer available are dropped, and the marked lines are copied. TRef_DdFrm picks its
 * tables from CallerMode, while TReferSkFkFrm uses settlement queries and copies one line per
 * document.
 */
#include "client/basedata/references/TReferBaseFrm.h"

#include "client/basedata/framework/TMultiSelectFrm.h"
#include "client/data/BusinessFunctions.h"
#include "client/data/TData.h"
#include "client/security/rights/TGlobal.h"
#include "platform/core/Clock.h"
#include "platform/core/Errors.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"
#include "platform/widgets/DataSetModel.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/WaitCursor.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace lm::client {

namespace {

// kTick is stored in the detail "flag" string, and a true master flag is displayed as kTick; kAll
// in the partner box means no partner condition.
const QString kTick = QStringLiteral("√");
const QString kAll = QStringLiteral("所有");

// The IDs of a partner box's list "(1,3)"; "(0)" (every partner) gives none.
QList<qint64> partnerIds(const QString &idList)
{
    // For example "(1, 3)" loses its parentheses, splits into "1" and " 3" and gives [1, 3];
    // pieces that fail to parse are skipped.
    QList<qint64> ids;
    QString inner = idList.trimmed();
    if (inner.startsWith(u'('))
        inner.remove(0, 1);
    if (inner.endsWith(u')'))
        inner.chop(1);
    for (const QString &piece : inner.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 id = piece.trimmed().toLongLong(&ok);
        // Zero is dropped, so "(0)" yields an empty list and therefore no partner condition.
        if (ok && id != 0)
            ids.append(id);
    }
    return ids;
}

// Fields the dataset does not have are skipped, so one title list serves datasets of different
// shapes.
void label(ClientDataSet &dataSet, const QList<QPair<const char *, const char *>> &titles)
{
    for (const auto &[name, title] : titles)
        if (Field *field = dataSet.findField(QLatin1String(name)))
            field->setDisplayLabel(QString::fromUtf8(title));
}

} // namespace

// ---- TFrmRoot

TFrmRoot::TFrmRoot(QWidget *parent)
    : widgets::Form(parent)
{
    setEnterMovesFocus(true);
}

void TFrmRoot::formShow()
{
    // Centres over the parent's top-level window, or over the active window when there is no
    // parent; if that window is this dialog or absent, it centres on the screen's available area.
    const QWidget *main = parentWidget() ? parentWidget()->window() : QApplication::activeWindow();
    const QRect area = main && main != this ? main->frameGeometry()
                                            : (screen() ? screen()->availableGeometry() : QRect());
    // With neither a window nor a screen the area is invalid and the dialog stays where it is.
    if (area.isValid())
        move(area.center() - rect().center());
}

// ---- TReferBaseFrm

TReferBaseFrm::TReferBaseFrm(QWidget *parent)
    : TFrmRoot(parent)
    , dtpFrom(new widgets::DateEdit)
    , dtpTo(new widgets::DateEdit)
    , btnFind(new QPushButton(QStringLiteral("刷新")))
    , btnOk(new QPushButton(QStringLiteral("确定")))
    , btnCancel(new QPushButton(QStringLiteral("取消")))
    , lblPartner(new QLabel(QStringLiteral("客    户")))
    , edtPartner(new QLineEdit)
    , btnPartner(new QToolButton)
    , DBGridMaster(new widgets::DbGrid)
    , DBGridDetail(new widgets::DbGrid)
    , cdsMaster(new ClientDataSet(this))
    , cdsDetail(new ClientDataSet(this))
    , m_partnerRow(new QWidget)
    , m_masterSource(std::make_unique<DataSource>())
    , m_detailSource(std::make_unique<DataSource>())
{
    setObjectName(QStringLiteral("ReferBaseFrm"));
    setWindowTitle(QStringLiteral("引用订单"));
    dtpFrom->setObjectName(QStringLiteral("dtpFrom"));
    dtpTo->setObjectName(QStringLiteral("dtpTo"));
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setShortcut(Qt::Key_Escape);
    edtPartner->setObjectName(QStringLiteral("RzButtonEdit_KH"));
    edtPartner->setReadOnly(true);
    // The box starts at kAll, which BuildCondition treats as no partner filter until setPartner
    // replaces the text.
    edtPartner->setText(kAll);
    btnPartner->setObjectName(QStringLiteral("btnPartner"));
    btnPartner->setText(QStringLiteral("…"));
    DBGridMaster->setObjectName(QStringLiteral("DBGridMaster"));
    DBGridDetail->setObjectName(QStringLiteral("DBGridDetail"));

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("开单日期")));
    top->addWidget(dtpFrom);
    top->addWidget(new QLabel(QStringLiteral("至")));
    top->addWidget(dtpTo);
    top->addStretch();
    top->addWidget(btnFind);
    top->addWidget(btnOk);
    top->addWidget(btnCancel);
    auto *partner = new QHBoxLayout(m_partnerRow);
    partner->setContentsMargins(0, 0, 0, 0);
    partner->addWidget(lblPartner);
    partner->addWidget(edtPartner, 1);
    partner->addWidget(btnPartner);
    partner->addStretch(1);
    // Hidden until showPartnerRow; BuildCondition applies the partners only while this row is
    // visible.
    m_partnerRow->setVisible(false);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_partnerRow);
    layout->addWidget(DBGridMaster, 1);
    layout->addWidget(DBGridDetail, 1);
    // showPartnerRow raises the height to 471 to make room for the partner row.
    setFixedSize(725, 444);

    for (ClientDataSet *dataSet : {cdsMaster, cdsDetail}) {
        dataSet->setDataService(&Data().service());
        dataSet->setPacketSize(-1);
    }
    cdsMaster->setObjectName(QStringLiteral("cdsMaster"));
    // stillListed opens its own dataset with this same provider, so it can run the master query
    // again.
    cdsMaster->setProviderName(QStringLiteral("pTmp"));
    cdsDetail->setObjectName(QStringLiteral("cdsDetail"));
    cdsDetail->setProviderName(QStringLiteral("pQryPub"));
    m_masterSource->setDataSet(cdsMaster);
    m_detailSource->setDataSet(cdsDetail);
    DBGridMaster->setDataSource(m_masterSource.get());
    DBGridDetail->setDataSource(m_detailSource.get());
    for (widgets::DbGrid *grid : {DBGridMaster, DBGridDetail}) {
        grid->setEditable(false);
        grid->setSortOnTitleClick(false);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    }

    // The partner button only changes the box; the lists are read again only on Reload.
    on(btnFind, &QPushButton::clicked, [this] { Reload(); });
    on(btnOk, &QPushButton::clicked, [this] { btnOkClick(); });
    on(btnCancel, &QPushButton::clicked, [this] { reject(); });
    on(btnPartner, &QToolButton::clicked, [this] { ProcAllButtonClick(); });
    on(DBGridMaster, &QAbstractItemView::clicked,
       [this](const QModelIndex &index) { DBGridMasterCellClick(index.row(), index.column()); });
    // Every change of the upper grid's current row moves the lower grid to that document's lines.
    on(DBGridMaster->dataSetModel(), &widgets::DataSetModel::currentRowChanged, [this](int) { cdsMasterAfterScroll(); });
}

TReferBaseFrm::~TReferBaseFrm()
{
    // The DataSource members are destroyed after this body, but the grids, as child widgets, are
    // deleted later by the base destructor; detaching here keeps the grids from holding dead
    // sources.
    DBGridMaster->setDataSource(nullptr);
    DBGridDetail->setDataSource(nullptr);
}

void TReferBaseFrm::SetSourceHeaderTable(const QString &table)
{
    m_sourceHeader = table;
    // The table name is matched without regard to case; a table not in the list keeps the current
    // title "引用订单".
    static const QList<QPair<const char *, const char *>> titles = {
        {"CGSHZB", "引用采购入库单"}, {"XSKDZB", "引用销售出库单"}, {"LLZB", "引用领料单"}, {"XSDDZB", "引用销售订单"}};
    for (const auto &[name, title] : titles)
        if (table.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            setWindowTitle(QString::fromUtf8(title));
}

void TReferBaseFrm::setPartner(const QString &idList, const QString &names)
{
    // The ID list is stored as text and parsed only when BuildCondition runs.
    m_partnerIds = idList;
    edtPartner->setText(names);
}

void TReferBaseFrm::showPartnerRow(bool supplier)
{
    // m_supplier decides whether the partner button lists suppliers (GYS) or customers (CUST).
    m_supplier = supplier;
    m_partnerRow->setVisible(true);
    if (supplier) {
        edtPartner->setObjectName(QStringLiteral("RzButtonEdit_GYS"));
        lblPartner->setText(QStringLiteral("供应商"));
    }
    setFixedSize(725, 471);
}

void TReferBaseFrm::formShow()
{
    TFrmRoot::formShow();
    // Centring happens on every show, but the dates, tick fields and first load happen only once;
    // running setUpFields again would add a second "flag" field.
    if (m_shown)
        return;
    m_shown = true;
    FormShow();
}

void TReferBaseFrm::FormShow()
{
    const QDate today = Clock::today();
    // The default range runs from one day back to today, and the "from" date is included by
    // Reload.
    dtpFrom->setValue(today.addDays(-1));
    dtpTo->setValue(today);
    // The tick fields are added before the first Reload opens the datasets.
    setUpFields();
    Reload();
}

// The ticks exist only in the dialog: internally calculated fields, never sent anywhere.
void TReferBaseFrm::setUpFields()
{
    AddField(QStringLiteral("flag"), *cdsMaster, AddFieldKind::InternalCalc, FieldType::Boolean);
    // The detail mark is a two-character string holding kTick or nothing, which CopyPickedLines
    // compares against.
    AddField(QStringLiteral("flag"), *cdsDetail, AddFieldKind::InternalCalc, FieldType::String, 2);
}

void TReferBaseFrm::setUpGrids()
{
    label(*cdsMaster, {{"flag", "选中"}, {"DJBH", "单号"}, {"RQ", "日期"}, {"JE", "金额"}, {"JSR", "经手人"}});
    label(*cdsDetail, {{"flag", "选中"}, {"aBH", "货品编号"}, {"aPM", "产品名称"}, {"aGG", "规格"}, {"aDW", "单位"},
                       {"DJ", "单价"}, {"HaverefSL", "已引用数量"}, {"SL", "数量"}});
    if (Field *tick = cdsMaster->findField(QStringLiteral("flag"))) {
        // A true tick is displayed as kTick and a false one as empty text.
        tick->events().onGetText = [](Field &field, QString &text, bool) { text = field.asBoolean() ? kTick : QString(); };
        tick->setAlignment(Qt::AlignCenter);
    }
    if (Field *mark = cdsDetail->findField(QStringLiteral("flag")))
        mark->setAlignment(Qt::AlignCenter);
    const QList<std::pair<widgets::DbGrid *, QList<std::pair<const char *, int>>>> grids = {
        {DBGridMaster, {{"flag", 38}, {"DJBH", 134}, {"RQ", 139}, {"JE", 105}, {"JSR", 98}}},
        {DBGridDetail,
         {{"flag", 38}, {"aBH", 58}, {"aPM", 120}, {"aGG", 70}, {"aDW", 31}, {"DJ", 70}, {"HaverefSL", 70}, {"SL", 70}}}};
    for (const auto &[grid, columns] : grids) {
        QStringList names;
        for (const auto &[name, width] : columns)
            names << QLatin1String(name);
        // Widths are set by column index below, so each width must stay in the same position as
        // its field in this list.
        grid->dataSetModel()->setColumnFields(names);
        for (int column = 0; column < columns.size(); ++column)
            grid->setColumnWidth(column, columns.at(column).second);
    }
    DBGridDetail->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
}

qint64 TReferBaseFrm::auditLevels() const
{
    rights::TGlobal &global = rights::TGlobal::instance();
    // Uses the loaded rights, or creates them from Data() on first use.
    const rights::TSystemFunctionRight &holder = global.rights() ? *global.rights() : global.createRights(Data());
    // Gives at least one level; for example an fAuditNum of 0 becomes 1.
    return std::max<qint64>(holder.fAuditNum, 1);
}

sql::ReferenceFilter TReferBaseFrm::BuildCondition(bool withFromDate)
{
    sql::ReferenceFilter filter;
    const QString shown = edtPartner->text().trimmed();
    // Partners are filtered only when the row is shown and the box names someone; even then "(0)"
    // gives an empty list.
    if (m_partnerRow->isVisibleTo(this) && !shown.isEmpty() && shown != kAll)
        filter.partners = partnerIds(m_partnerIds);
    if (withFromDate)
        filter.from = dtpFrom->value();
    filter.to = dtpTo->value();
    filter.auditLevels = auditLevels();
    // Stored so that the master query, stillListed and relistTicked all work from the filter the
    // list was read with.
    ConditionText = filter;
    return filter;
}

std::optional<sql::ReferenceSource> TReferBaseFrm::source() const
{
    const std::optional<sql::ReferenceSource> found = sql::referenceSourceOf(m_sourceHeader, m_sourceLines, m_targetLines);
    // An unknown combination of tables throws here, so a returned optional always holds a value
    // and callers dereference it directly.
    if (!found)
        throw DataError(QStringLiteral("不能从%1引用到%2。").arg(m_sourceHeader, m_targetLines));
    return found;
}

QString TReferBaseFrm::BuildMasterQuery()
{
    return sql::referenceDocuments(*source(), ConditionText);
}

QString TReferBaseFrm::BuildDetailQuery(const QString &, const QString &)
{
    // The table arguments are ignored; the lines are those of the IDs that listDocuments
    // collected.
    return sql::referenceLines(*source(), m_masterIds);
}

void TReferBaseFrm::openList(ClientDataSet &dataSet, const QString &text)
{
    // The dataset is closed first so the new command text takes effect when it opens again.
    dataSet.close();
    dataSet.setCommandText(text);
    dataSet.open();
}

void TReferBaseFrm::Reload()
{
    BuildCondition(true);
    listDocuments();
}

void TReferBaseFrm::listDocuments()
{
    widgets::WaitCursor wait;
    MasterQuery = BuildMasterQuery();
    openList(*cdsMaster, MasterQuery);
    m_masterIds.clear();
    // Walking the list leaves cdsMaster at eof, which is why the cursor is returned to the first
    // row at the end.
    for (cdsMaster->first(); !cdsMaster->eof(); cdsMaster->next())
        m_masterIds.append(cdsMaster->fieldByName(QStringLiteral("ID"))->asInteger());
    QStringList ids;
    for (qint64 id : std::as_const(m_masterIds))
        ids << QString::number(id);
    // With no documents listed, MasterIdList becomes "0000" rather than an empty string.
    MasterIdList = ids.isEmpty() ? QStringLiteral("0000") : ids.join(u',');
    // The lines are read only after the IDs are collected, because the base detail query reads
    // m_masterIds and the settlement one walks cdsMaster.
    LoadDetail();
    // Runs after both datasets are open, because it looks the fields up by name.
    setUpGrids();
    cdsMaster->first();
}

void TReferBaseFrm::LoadDetail()
{
    DetailQuery = BuildDetailQuery(m_sourceLines, m_targetLines);
    openList(*cdsDetail, DetailQuery);
}

void TReferBaseFrm::cdsMasterAfterScroll()
{
    // Does nothing while either list is closed or empty, for example during the first load.
    if (!cdsDetail->isActive() || !cdsMaster->isActive() || cdsMaster->isEmpty())
        return;
    const Field *kind = cdsMaster->findField(QStringLiteral("SRCKIND"));
    const QVariant id = cdsMaster->fieldByName(QStringLiteral("ID"))->value();
    // With SRCKIND the lines are located by kind and document together, because documents of two
    // kinds may share an ID.
    if (kind)
        cdsDetail->locate(QStringLiteral("SRCKIND;ZBID"), QVariantList{kind->value(), id});
    else
        cdsDetail->locate(QStringLiteral("ZBID"), id);
}

void TReferBaseFrm::DBGridMasterCellClick(int row, int column)
{
    // Only the first column (the tick) reacts to clicks; clicks elsewhere just move the row.
    if (column != 0 || !cdsMaster->isActive() || cdsMaster->isEmpty())
        return;
    // The clicked row is made current first, so the toggle and markDocumentLines act on that
    // document.
    DBGridMaster->dataSetModel()->setCurrentRow(row);
    Field *tick = cdsMaster->fieldByName(QStringLiteral("flag"));
    const bool ticked = !tick->asBoolean();
    cdsMaster->edit();
    tick->setAsBoolean(ticked);
    cdsMaster->post();
    markDocumentLines(ticked);
}

void TReferBaseFrm::markDocumentLines(bool ticked)
{
    if (!cdsDetail->isActive())
        return;
    const qint64 documentId = cdsMaster->fieldByName(QStringLiteral("ID"))->asInteger();
    const Field *listedKind = cdsMaster->findField(QStringLiteral("SRCKIND"));
    const Bookmark current = cdsDetail->bookmark();
    Field *document = cdsDetail->fieldByName(QStringLiteral("ZBID"));
    Field *lineKind = listedKind ? cdsDetail->fieldByName(QStringLiteral("SRCKIND")) : nullptr;
    Field *mark = cdsDetail->fieldByName(QStringLiteral("flag"));
    for (cdsDetail->first(); !cdsDetail->eof(); cdsDetail->next()) {
        // For example, master ID 12 with SRCKIND 0 skips a line whose ZBID is 12 but whose SRCKIND
        // is 1.
        if (document->asInteger() != documentId || (lineKind && lineKind->asInteger() != listedKind->asInteger()))
            continue;
        cdsDetail->edit();
        mark->setAsString(ticked ? kTick : QString());
        cdsDetail->post();
    }
    // The detail cursor is put back where the user had it, if that row still exists.
    if (!current.isNull() && cdsDetail->bookmarkValid(current))
        cdsDetail->gotoBookmark(current);
}

QStringList TReferBaseFrm::tickedNumbers() const
{
    QStringList numbers;
    if (!cdsMaster->isActive())
        return numbers;
    // The method is const but moves the cursor, so it restores the bookmark afterwards.
    const Bookmark current = cdsMaster->bookmark();
    for (cdsMaster->first(); !cdsMaster->eof(); cdsMaster->next())
        if (cdsMaster->fieldByName(QStringLiteral("flag"))->asBoolean())
            numbers << cdsMaster->fieldByName(QStringLiteral("DJBH"))->asString();
    if (!current.isNull() && cdsMaster->bookmarkValid(current))
        cdsMaster->gotoBookmark(current);
    return numbers;
}

QStringList TReferBaseFrm::stillListed(const QStringList &ticked)
{
    const sql::ReferenceFilter listed = ConditionText;
    // Narrows the saved filter to the ticked numbers just long enough to build the query; the
    // filter is restored even when BuildMasterQuery throws.
    ConditionText.numbers = ticked;
    QString text;
    try {
        text = BuildMasterQuery();
    } catch (...) {
        ConditionText = listed;
        throw;
    }
    ConditionText = listed;
    // A separate dataset is used so the listed documents and their ticks in cdsMaster stay
    // untouched.
    ClientDataSet again;
    again.setDataService(&Data().service());
    again.setProviderName(QStringLiteral("pTmp"));
    again.setPacketSize(-1);
    openList(again, text);
    QStringList still;
    for (again.first(); !again.eof(); again.next())
        still << again.fieldByName(QStringLiteral("DJBH"))->asString();
    QStringList gone;
    // For example, ticked [A, B, C] with still [A, C] names B to the user and returns [A, C] in
    // ticked order.
    for (const QString &number : ticked)
        if (!still.contains(number))
            gone << number;
    if (!gone.isEmpty())
        widgets::showMessage(QStringLiteral("以下单据已被反审或已引用完，不能再引用，没有复制：\n") + gone.join(u'\n'));
    QStringList kept;
    for (const QString &number : ticked)
        if (still.contains(number))
            kept << number;
    return kept;
}

bool TReferBaseFrm::relistTicked()
{
    const QStringList ticked = tickedNumbers();
    if (ticked.isEmpty())
        return false;
    const QStringList kept = stillListed(ticked);
    if (kept.isEmpty())
        return false;
    // The documents as they stand now, every one ticked, with their lines as they are now.
    const sql::ReferenceFilter listed = ConditionText;
    // listDocuments reads only the kept documents; the filter is then restored so a later 刷新 uses
    // the panel's own condition.
    ConditionText.numbers = kept;
    listDocuments();
    ConditionText = listed;
    // After the relist every listed document is a kept one, so each is ticked along with its
    // freshly read lines.
    for (cdsMaster->first(); !cdsMaster->eof(); cdsMaster->next()) {
        cdsMaster->edit();
        cdsMaster->fieldByName(QStringLiteral("flag"))->setAsBoolean(true);
        cdsMaster->post();
        markDocumentLines(true);
    }
    cdsMaster->first();
    return true;
}

void TReferBaseFrm::btnOkClick()
{
    // Copies only when a target is set and something survives the relist; the dialog is accepted
    // in every case.
    if (btnOk->isEnabled() && TargetLineDataSet && relistTicked()) {
        BeforeCopyLines();
        CopyPickedLines();
    }
    accept();
}

void TReferBaseFrm::CopyPickedLines()
{
    ClientDataSet &target = *TargetLineDataSet;
    // A new line nobody has typed an item into yet makes room for the copied ones.
    if (target.isInserting() && target.fieldByName(QStringLiteral("aBH"))->asString().isEmpty())
        target.cancel();
    Field *mark = cdsDetail->fieldByName(QStringLiteral("flag"));
    for (cdsDetail->first(); !cdsDetail->eof(); cdsDetail->next()) {
        // Only lines marked with kTick are copied, which after relistTicked means every line of a
        // kept document.
        if (mark->asString() != kTick)
            continue;
        target.append();
        // The item code first: the document looks the item up before quantity and price.
        target.fieldByName(QStringLiteral("aBH"))->setAsString(cdsDetail->fieldByName(QStringLiteral("aBH"))->asString());
        target.fieldByName(QStringLiteral("SL"))->setValue(cdsDetail->fieldByName(QStringLiteral("SL"))->value());
        target.fieldByName(QStringLiteral("DJ"))->setValue(cdsDetail->fieldByName(QStringLiteral("DJ"))->value());
        // The back reference is the source document number (DJBH) and its line number (HH).
        target.fieldByName(QStringLiteral("SRCNO"))->setAsString(cdsDetail->fieldByName(QStringLiteral("DJBH"))->asString());
        target.fieldByName(QStringLiteral("SRCSEQ"))->setValue(cdsDetail->fieldByName(QStringLiteral("HH"))->value());
    }
    cdsDetail->close();
}

void TReferBaseFrm::ProcAllButtonClick()
{
    TMultiSelectFrm dialog(this);
    // The selection dialog opens with the current ID list, so the existing choices start
    // preselected.
    dialog.load(m_supplier ? QStringLiteral("GYS") : QStringLiteral("CUST"), m_partnerIds);
    dialog.exec();
    // Cancelling the selection leaves the partner box and ID list as they were.
    if (!dialog.selected())
        return;
    setPartner(dialog.idList(), dialog.nameList());
}

// ---- TRef_DdFrm

TRef_DdFrm::TRef_DdFrm(QWidget *parent)
    : TReferBaseFrm(parent)
{
    setObjectName(QStringLiteral("Ref_DdFrm"));
}

void TRef_DdFrm::FormShow()
{
    // Any other mode leaves the tables as the opener set them and the partner row hidden.
    if (CallerMode == QStringLiteral("引用销售订单")) {
        SetSourceHeaderTable(QStringLiteral("XSDDZB"));
        SetSourceLineTable(QStringLiteral("XSDD"));
        SetTargetLineTable(QStringLiteral("XSKD"));
        // The partner row is shown before the base FormShow so that the first Reload already
        // filters by partner.
        showPartnerRow(false);
    } else if (CallerMode == QStringLiteral("引用采购订单")) {
        SetSourceHeaderTable(QStringLiteral("CGDDZB"));
        SetSourceLineTable(QStringLiteral("CGDD"));
        SetTargetLineTable(QStringLiteral("CGSH"));
        showPartnerRow(true);
    }
    TReferBaseFrm::FormShow();
}

// ---- TReferSkFkFrm

TReferSkFkFrm::TReferSkFkFrm(QWidget *parent)
    : TReferBaseFrm(parent)
{
    setObjectName(QStringLiteral("ReferSkFkFrm"));
}

sql::SettlementKind TReferSkFkFrm::kind() const
{
    // Only "销售收款" is a sales receipt; every other mode is treated as a purchase payment.
    return CallerMode == QStringLiteral("销售收款") ? sql::SettlementKind::SalesReceipt
                                                    : sql::SettlementKind::PurchasePayment;
}

void TReferSkFkFrm::FormShow()
{
    // Payment shows a supplier box and a sales receipt shows a customer box.
    showPartnerRow(kind() == sql::SettlementKind::PurchasePayment);
    TReferBaseFrm::FormShow();
}

QString TReferSkFkFrm::BuildMasterQuery()
{
    return sql::settlementDocuments(kind(), ConditionText);
}

QString TReferSkFkFrm::BuildDetailQuery(const QString &, const QString &)
{
    QList<qint64> documents;
    QList<qint64> returns;
    const Field *id = cdsMaster->fieldByName(QStringLiteral("ID"));
    const Field *sourceKind = cdsMaster->fieldByName(QStringLiteral("SRCKIND"));
    for (cdsMaster->first(); !cdsMaster->eof(); cdsMaster->next())
        (sourceKind->asInteger() == 0 ? returns : documents).append(id->asInteger());
    return sql::settlementLines(kind(), documents, returns);
}

void TReferSkFkFrm::btnOkClick()
{
    if (btnOk->isEnabled() && TargetLineDataSet && relistTicked()) {
        ClientDataSet &target = *TargetLineDataSet;
        const bool payment = kind() == sql::SettlementKind::PurchasePayment;
        const QString settled = payment ? QStringLiteral("YFJE") : QStringLiteral("YSJE");
        // A payment reads and writes YFJE; a receipt writes YSJE from the list's YSJE1 column.
        const QString listedSettled = payment ? QStringLiteral("YFJE") : QStringLiteral("YSJE1");
        // After relistTicked the list holds only the kept documents, all ticked, so each one
        // becomes one target line.
        for (cdsMaster->first(); !cdsMaster->eof(); cdsMaster->next()) {
            target.append();
            target.fieldByName(QStringLiteral("DDID"))->setValue(cdsMaster->fieldByName(QStringLiteral("ID"))->value());
            target.fieldByName(QStringLiteral("SRCBillNo"))->setAsString(cdsMaster->fieldByName(QStringLiteral("DJBH"))->asString());
            target.fieldByName(QStringLiteral("SRCRQ"))->setValue(cdsMaster->fieldByName(QStringLiteral("RQ"))->value());
            target.fieldByName(QStringLiteral("JE"))->setValue(cdsMaster->fieldByName(QStringLiteral("JE"))->value());
            target.fieldByName(settled)->setValue(cdsMaster->fieldByName(listedSettled)->value());
            target.fieldByName(QStringLiteral("SRCNO"))->setAsString(cdsMaster->fieldByName(QStringLiteral("DJBH"))->asString());
            target.post();
        }
        // The list is closed once its documents have been copied.
        cdsMaster->close();
    }
    accept();
}

} // namespace lm::client
