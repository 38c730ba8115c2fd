// The document form: its window, opening and closing, the dataset hooks and the button rules.
#include "client/documents/form/TfrmComDj.h"

#include "client/data/AppContext.h"
#include "client/data/BusinessFunctions.h"
#include "client/data/SharedData.h"
#include "client/data/TData.h"
#include "client/data/sql/Documents.h"
#include "client/documents/form/DocumentGridDelegate.h"
#include "client/security/rights/TGlobal.h"
#include "platform/core/Errors.h"
#include "platform/core/FloatFormat.h"
#include "platform/core/StrUtil.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"
#include "platform/widgets/DataSetModel.h"
#include "platform/widgets/DbDateEdit.h"
#include "platform/widgets/DbEdit.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/RequiredFieldCheck.h"
#include "platform/widgets/WaitCursor.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace lm::client {

namespace {

// The header's audit level column: any value above 0 blocks header and line edits in the hooks
// below, and SetAuditButton compares it with m_auditLevels.
const QString kUFlag = QStringLiteral("uFlag");

// A list normalised as the form tests membership: upper case, ending in ";".
QString normalisedList(const QString &list)
{
    // For example "djbh;ckid" becomes "DJBH;CKID;", so listed() can look for "NAME;" in it; an
    // empty list becomes ";", in which no non-empty field name is found.
    QString upper = list.toUpper();
    if (!upper.endsWith(u';'))
        upper += u';';
    return upper;
}

} // namespace

// Only the window is built here; the datasets are bound later through setDataSources and read when
// the form is first shown.
TfrmComDj::TfrmComDj(QWidget *parent)
    : widgets::Form(parent)
{
    setObjectName(QStringLiteral("frmComDj"));
    buildLayout();
}

TfrmComDj::~TfrmComDj()
{
    // Gives the shared datasets back their hooks and read-only flags if FormClose has not;
    // releaseDataSets is guarded, so a second call does nothing.
    releaseDataSets();
}

QAction *TfrmComDj::action(const QString &name, const QString &text, const QKeySequence &key,
                           void (TfrmComDj::*slot)())
{
    // Each action is added to the form so its shortcut works, and WidgetWithChildrenShortcut
    // limits the shortcut to the time focus is inside this form.
    auto *act = new QAction(text, this);
    act->setObjectName(name);
    act->setShortcut(key);
    act->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(act);
    // The slot is called through its member pointer, so one helper wires every button to its
    // handler.
    on(act, &QAction::triggered, [this, slot] { (this->*slot)(); });
    return act;
}

void TfrmComDj::buildLayout()
{
    aPrior = action(QStringLiteral("aPrior"), QStringLiteral("前单"), QKeySequence(Qt::CTRL | Qt::Key_Up),
                    &TfrmComDj::aPriorExecute);
    aNext = action(QStringLiteral("aNext"), QStringLiteral("后单"), QKeySequence(Qt::CTRL | Qt::Key_Down),
                   &TfrmComDj::aNextExecute);
    aNew = action(QStringLiteral("aNew"), QStringLiteral("新增"), QKeySequence(Qt::CTRL | Qt::Key_N),
                  &TfrmComDj::aNewExecute);
    aSave = action(QStringLiteral("aSave"), QStringLiteral("保存"), QKeySequence(Qt::CTRL | Qt::Key_S),
                   &TfrmComDj::aSaveExecute);
    aCancel = action(QStringLiteral("aCancel"), QStringLiteral("取消"), {}, &TfrmComDj::aCancelExecute);
    aDel = action(QStringLiteral("aDel"), QStringLiteral("整单删除(&D)"), QKeySequence(Qt::CTRL | Qt::Key_D),
                  &TfrmComDj::aDelExecute);
    aDel->setIconText(QStringLiteral("删除"));
    aInsert = action(QStringLiteral("aInsert"), QStringLiteral("增行"), Qt::Key_Insert, &TfrmComDj::aInsertExecute);
    aDelete = action(QStringLiteral("aDelete"), QStringLiteral("删行"), QKeySequence(Qt::CTRL | Qt::Key_Delete),
                     &TfrmComDj::aDeleteExecute);
    aAudit = action(QStringLiteral("aAudit"), QStringLiteral("审核"), {}, &TfrmComDj::aAuditExecute);
    aUnAudit = action(QStringLiteral("aUnAudit"), QStringLiteral("反审"), {}, &TfrmComDj::aUnAuditExecute);
    aFormat = action(QStringLiteral("aFormat"), QStringLiteral("格式"), {}, &TfrmComDj::aFormatExecute);
    aRefer = action(QStringLiteral("aRefer"), QStringLiteral("选择单据"), {}, &TfrmComDj::aReferExecute);
    aRefer->setIconText(QStringLiteral("引入"));
    aCopyBill = action(QStringLiteral("Menu_CopyBill"), QStringLiteral("复制单据"), {}, &TfrmComDj::Menu_CopyBillClick);
    aExportExcel = action(QStringLiteral("Menu_ExportExcel"), QStringLiteral("导出Excel"), {},
                          &TfrmComDj::Menu_ExportExcelClick);
    aCalendar = action(QStringLiteral("aCalendar"), QStringLiteral("万年历(&C)"), {}, &TfrmComDj::aCalendarExecute);
    aPrint = action(QStringLiteral("aPrint"), QStringLiteral("打印"), QKeySequence(Qt::CTRL | Qt::Key_P),
                    &TfrmComDj::aPrintExecute);
    aExit = action(QStringLiteral("aExit"), QStringLiteral("退出"), {}, &TfrmComDj::aExitExecute);
    aFirst = action(QStringLiteral("aFirst"), QStringLiteral("第一张单"), QKeySequence(Qt::CTRL | Qt::Key_Home),
                    &TfrmComDj::aFirstExecute);
    aLast = action(QStringLiteral("aLast"), QStringLiteral("最后一张单"), QKeySequence(Qt::CTRL | Qt::Key_End),
                   &TfrmComDj::aLastExecute);
    aCalculator = action(QStringLiteral("aCalculator"), QStringLiteral("计算器"), Qt::Key_F11,
                         &TfrmComDj::aCalculatorExecute);
    // The grid's context menu entries run the same handlers as 增行 and 删行.
    aAddLine = action(QStringLiteral("N1"), QStringLiteral("增加明细(&A)"), {}, &TfrmComDj::aInsertExecute);
    aDeleteLine = action(QStringLiteral("N2"), QStringLiteral("删除明细(&E)"), {}, &TfrmComDj::aDeleteExecute);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (QAction *act : {aPrior, aNext})
        ToolBar1->addAction(act);
    ToolBar1->addSeparator();
    for (QAction *act : {aNew, aSave, aCancel, aDel})
        ToolBar1->addAction(act);
    ToolBar1->addSeparator();
    for (QAction *act : {aInsert, aDelete})
        ToolBar1->addAction(act);
    ToolBar1->addSeparator();
    for (QAction *act : {aAudit, aUnAudit, aFormat})
        ToolBar1->addAction(act);
    auto *operations = new QMenu(this);
    operations->setObjectName(QStringLiteral("PopupMenu2"));
    for (QAction *act : {aCopyBill, aExportExcel, aRefer, aCalendar})
        operations->addAction(act);
    // The less common operations sit behind a tool button that opens its menu on the first click.
    btnOperation = new QToolButton(this);
    btnOperation->setObjectName(QStringLiteral("btnOperation"));
    btnOperation->setText(QStringLiteral("操作"));
    btnOperation->setMenu(operations);
    btnOperation->setPopupMode(QToolButton::InstantPopup);
    ToolBar1->addWidget(btnOperation);
    ToolBar1->addAction(aPrint);
    ToolBar1->addSeparator();
    ToolBar1->addAction(aExit);

    auto *title = new QWidget(this);
    title->setObjectName(QStringLiteral("PanelTitle"));
    auto *titleLayout = new QHBoxLayout(title);
    Label1 = new QLabel(title);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setStyleSheet(QStringLiteral("font-size: 16pt; font-weight: bold;"));
    BillDate = new widgets::DbDateEdit(title);
    BillDate->setObjectName(QStringLiteral("BillDate"));
    DBEditBillNo = new widgets::DbEdit(title);
    DBEditBillNo->setObjectName(QStringLiteral("DBEditBillNo"));
    // The bill number is shown but never typed into; ClickFocus keeps Tab from stopping on it.
    DBEditBillNo->fieldLink()->setReadOnly(true);
    DBEditBillNo->setFocusPolicy(Qt::ClickFocus);
    pStatus = new QLabel(title);
    pStatus->setObjectName(QStringLiteral("pStatus"));
    pStatus->setStyleSheet(QStringLiteral("color: red; font-size: 16pt; font-weight: bold;"));
    titleLayout->addWidget(Label1);
    titleLayout->addStretch();
    titleLayout->addWidget(new QLabel(QStringLiteral("日期："), title));
    titleLayout->addWidget(BillDate);
    titleLayout->addWidget(new QLabel(QStringLiteral("单号："), title));
    titleLayout->addWidget(DBEditBillNo);
    titleLayout->addWidget(pStatus);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    m_headerLayout = new QGridLayout(Panel1);

    DBGrid1 = new widgets::DbGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSortOnTitleClick(false);
    // This delegate must be the grid's, since openItemList casts the grid's delegate to
    // DocumentGridDelegate to hand it the item list.
    DBGrid1->setGridDelegate(new DocumentGridDelegate(DBGrid1));
    DBGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(aAddLine);
    PopupMenu1->addAction(aDeleteLine);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu entries follow the grid's editability at the moment the menu opens, not the
    // toolbar's line buttons.
    connect(DBGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        aAddLine->setEnabled(DBGrid1->isEditable());
        aDeleteLine->setEnabled(DBGrid1->isEditable());
        PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(at));
    });
    // The grid reports a column number; the handler receives the field under that column.
    on(DBGrid1, &widgets::DbGrid::editButtonClicked,
       [this](int column) { DBGrid1EditButtonClick(DBGrid1->dataSetModel()->fieldAt(column)); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(title);
    layout->addWidget(Panel1);
    // Only the grid takes extra height (stretch 1); toolbar, title and header panel keep their
    // size.
    layout->addWidget(DBGrid1, 1);
}

void TfrmComDj::setDataSources(DataSource *header, DataSource *lines)
{
    m_zbSource = header;
    m_mxSource = lines;
    // Only the lines source is bound now; the header dataset is taken from m_zbSource in FormShow.
    DBGrid1->setDataSource(lines);
}

void TfrmComDj::addHeaderField(int row, int column, const QString &label, QWidget *control, int columnSpan)
{
    auto *caption = new QLabel(label, Panel1);
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    control->setParent(Panel1);
    // Each logical column takes two layout cells, the caption and then the control spanning
    // columnSpan * 2 - 1 cells: column 1 with columnSpan 2 puts the caption at layout column 2 and
    // the control over layout columns 3 to 5, where column 2's caption and control would stand.
    m_headerLayout->addWidget(caption, row, column * 2);
    m_headerLayout->addWidget(control, row, column * 2 + 1, 1, columnSpan * 2 - 1);
}

QString TfrmComDj::headerTable() const
{
    // The provider's name without its first character, in upper case: "pFykzzb" gives "FYKZZB";
    // empty while no header dataset has been found.
    return m_zb ? m_zb->providerName().mid(1).toUpper() : QString();
}

QString TfrmComDj::formClassName() const
{
    // The class name without its namespaces, so "lm::client::TfrmStockdb" gives "TfrmStockdb"; a
    // subclass reports its own name, which the form lists in FormShow and openItemList test.
    return QString::fromLatin1(metaObject()->className()).section(QStringLiteral("::"), -1);
}

// ---- Opening

void TfrmComDj::formShow()
{
    // FormCreate and FormShow run once, on the first show; later shows of the same window do
    // nothing.
    if (m_shown)
        return;
    m_shown = true;
    FormCreate();
    FormShow();
}

void TfrmComDj::FormCreate()
{
    widgets::WaitCursor wait;
    // A form without its own icon takes its parent window's.
    if (windowIcon().isNull() && parentWidget())
        setWindowIcon(parentWidget()->window()->windowIcon());
}

void TfrmComDj::FormShow()
{
    widgets::WaitCursor wait;
    const AppContext &context = appContext();
    // The window takes three quarters of the context's child width and four fifths of its height:
    // 1200 by 800 gives 900 by 640.
    if (context.ChildHeight > 0 && context.ChildWidth > 0)
        resize(context.ChildWidth - context.ChildWidth / 4, context.ChildHeight - context.ChildHeight / 5);
    // Missing names are only reported; the form goes on opening.
    if (strMxDetailTables.isEmpty())
        widgets::showMessage(QStringLiteral("请设置明细表(strMxDetailTables)的表名称！"));
    if (FObjectName.isEmpty())
        widgets::showMessage(QStringLiteral("请设置FObjectName的名称！"));

    rights::TGlobal &global = rights::TGlobal::instance();
    // The shared rights holder is created on first use, then loaded for this group, user and
    // FObjectName.
    rights::TSystemFunctionRight &holder = global.rights() ? *global.rights() : global.createRights(Data());
    holder.LoadObjectRights(context.GroupName, context.UserCode, FObjectName);
    m_rights.emplace(holder);
    // At least one audit level, so rights that report 0 levels still allow one audit step.
    m_auditLevels = std::max(holder.fAuditNum, 1);

    m_zb = m_zbSource ? m_zbSource->dataSet() : nullptr;
    m_mx = DBGrid1->dataSet();
    // Without both datasets the form stops here, before hooks or read-only flags are taken, so
    // releaseDataSets has nothing to restore.
    if (!m_zb || !m_mx) {
        widgets::showMessage(QStringLiteral("DBGrid1没有设置数据集！"));
        return;
    }
    if (!m_zb->isActive())
        m_zb->open();
    // Hooks go in before aNewExecute, IniRecord and the line append below, so new rows already get
    // the form's defaults and checks.
    installHooks();
    normaliseLists();
    Label1->setText(windowTitle().trimmed());
    labelFields(*m_zb, ZbLabels);
    installAutoPick();

    SetCanSave(false);
    const bool view = FEditMode == QLatin1String("V");
    // The datasets' own read-only flags are kept for releaseDataSets; view mode ("V") forces both
    // read-only while the form is open.
    m_zbWasReadOnly = m_zb->isReadOnly();
    m_mxWasReadOnly = m_mx->isReadOnly();
    m_readOnlyTaken = true;
    m_zb->setReadOnly(view || m_zbWasReadOnly);
    m_mx->setReadOnly(view || m_mxWasReadOnly);
    // Modes "A" and "I" open on a new document.
    if (FEditMode == QLatin1String("A") || FEditMode == QLatin1String("I"))
        aNewExecute();
    DBGrid1->setEditable(!view);
    if (view) {
        // In view mode these actions stay off whatever the rights say, since usable() checks
        // m_unusable.
        for (QAction *act : {aSave, aCancel, aNew, aDel, aInsert, aDelete})
            m_unusable.insert(act);
    }
    IniRecord();
    // A new header gets one empty line to type into, and the grid starts on the first column that
    // can be typed into.
    if (m_zb->isInserting() && !m_mx->isInserting()) {
        m_mx->append();
        enterNewDocumentState();
        DBGrid1->selectColumn(firstWritableColumn());
    }
    // Editable when a new document could be started or one is being entered; SetAuditButton below
    // narrows this by audit level.
    SetModify(aNew->isEnabled() || m_zb->isInserting());
    openItemList();
    SetButton();
    SetAuditButton();
    static const QStringList referring = {
        QStringLiteral("TfrmStockdb"), QStringLiteral("TfrmStockTl"), QStringLiteral("TfrmPurIn"),
        QStringLiteral("TfrmPurOut"), QStringLiteral("TfrmSalIn"), QStringLiteral("TfrmXssk"),
        QStringLiteral("TfrmCgfk"), QStringLiteral("TfrmSalOunt")};
    // 引入 is shown only for these form classes.
    aRefer->setVisible(referring.contains(formClassName()));

    // Bound only now, after the header dataset is known to be open.
    BillDate->bind(m_zbSource, QStringLiteral("RQ"));
    DBEditBillNo->bind(m_zbSource, QStringLiteral("DJBH"));
    if (view) {
        aNew->setEnabled(false);
        aUnAudit->setEnabled(false);
        btnOperation->setEnabled(false);
        aExit->setEnabled(true);
    }
    // Settings are read first because applyColumnLayout uses m_columnSettings.
    loadColumnSettings();
    applyColumnLayout();
    // Focus starts on the date when it can be typed into.
    if (BillDate->isVisible() && BillDate->isEnabled())
        BillDate->setFocus();
}

void TfrmComDj::normaliseLists()
{
    // An empty header list becomes ";" and so requires nothing.
    strZbMustFields = normalisedList(strZbMustFields);
    // Without a line list the first grid column is required, or the first of MxColumns when the
    // grid has no column yet.
    if (strMxMustFields.trimmed().isEmpty()) {
        const Field *first = DBGrid1->dataSetModel()->fieldAt(0);
        strMxMustFields = first ? first->fieldName() : (MxColumns.isEmpty() ? QString() : MxColumns.first().field);
    }
    strMxMustFields = normalisedList(strMxMustFields);
    strAutoPickFields = normalisedList(strAutoPickFields);
}

bool TfrmComDj::listed(const QString &list, const QString &fieldName)
{
    // A substring test on the normalised list, so case is ignored; a name that ends a longer
    // listed name also matches, as "ID" does in "CKID;".
    return list.contains(fieldName.toUpper() + u';');
}

void TfrmComDj::labelFields(ClientDataSet &dataSet, const QList<QPair<QString, QString>> &labels)
{
    // Labels whose field is not in the dataset are skipped.
    for (const auto &[name, label] : labels)
        if (Field *field = dataSet.findField(name))
            field->setDisplayLabel(label);
}

void TfrmComDj::installAutoPick()
{
    // View mode has nothing to pick.
    if (FEditMode == QLatin1String("V"))
        return;
    for (widgets::DbEdit *edit : Panel1->findChildren<widgets::DbEdit *>()) {
        if (!listed(strAutoPickFields, edit->fieldLink()->dataField()))
            continue;
        // Leaving the code empty opens its picker, as a double click does.
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
            // m_closed keeps the picker from opening while the form is closing, when focus leaving
            // the edit also finishes its editing.
            if (edit->text().isEmpty() && !m_closed)
                emit edit->doubleClicked();
        });
    }
}

void TfrmComDj::openItemList()
{
    // Only documents whose lines have an item code use the list.
    if (!m_mx->findField(QStringLiteral("aBH")))
        return;
    ClientDataSet &products = Data().dataSet(QStringLiteral("QProducts"));
    // QProducts is shared: an open list is reused as it is, with whatever kind the form that
    // opened it chose; FormClose closes it so the next form picks its own kind.
    if (!products.isActive()) {
        static const QStringList productForms = {QStringLiteral("TfrmSalOunt"), QStringLiteral("TfrmSalIn"),
                                                 QStringLiteral("TfrmProductIn")};
        static const QStringList anyItemForms = {QStringLiteral("TFrmpd"), QStringLiteral("TfrmQtkcbd"),
                                                 QStringLiteral("TfrmStockdb")};
        const QString name = formClassName();
        // The three sales and product forms list products, the three forms of the second list any
        // item, and every other form materials only.
        const sql::ItemListKind kind = productForms.contains(name) ? sql::ItemListKind::Products
                                       : anyItemForms.contains(name) ? sql::ItemListKind::AnyItem
                                                                     : sql::ItemListKind::Materials;
        products.setCommandText(sql::itemLookupList(kind));
        products.open();
        // Every row is fetched at once for the code cell's list.
        products.fetchAll();
    }
    // The cast holds because buildLayout installed a DocumentGridDelegate.
    static_cast<DocumentGridDelegate *>(DBGrid1->gridDelegate())->setItemList(&products);
}

// ---- Columns

void TfrmComDj::applyColumnRules()
{
    widgets::DataSetModel *model = DBGrid1->dataSetModel();
    // The footer is rebuilt from nothing, so a column that no longer sums loses its footer.
    DBGrid1->clearFooter();
    bool sums = false;
    // FVisibleColumns counts the columns shown when the rules run, after applyColumnLayout has
    // hidden its columns.
    FVisibleColumns = 0;
    for (int column = 0; column < model->columnCount(); ++column) {
        const Field *field = model->fieldAt(column);
        if (!DBGrid1->isColumnHidden(column))
            ++FVisibleColumns;
        const QString name = field->fieldName();
        // These four columns are read-only in any case of their names.
        for (const char *readOnly : {"HH", "aPM", "aGG", "aDW"})
            if (name.compare(QLatin1String(readOnly), Qt::CaseInsensitive) == 0)
                DBGrid1->setColumnReadOnly(name);
        // aBH gets a cell edit button and DJ an ellipsis button; both reach the editButtonClicked
        // handler.
        if (name.compare(QLatin1String("aBH"), Qt::CaseInsensitive) == 0)
            DBGrid1->setColumnButton(name, widgets::DbGrid::CellButton::Edit);
        if (name.compare(QLatin1String("DJ"), Qt::CaseInsensitive) == 0)
            DBGrid1->setColumnButton(name, widgets::DbGrid::CellButton::Ellipsis);
        // Unlike the read-only names this test is case-sensitive: "JE" and "SJE" get sums, "je"
        // does not.
        if (name.contains(QLatin1String("JE"))) {
            DBGrid1->setFooterSum(name);
            sums = true;
        }
    }
    // The footer appears only when at least one column sums; "合计" goes in the first column's
    // footer.
    DBGrid1->setFooterVisible(sums);
    if (sums && model->fieldAt(0))
        DBGrid1->setFooterText(model->fieldAt(0)->fieldName(), QStringLiteral("合计"));
}

void TfrmComDj::loadColumnSettings()
{
    m_columnSettings.clear();
    // Without FObjectName no settings are read and every column keeps the layout the form gives
    // it.
    if (FObjectName.isEmpty())
        return;
    ClientDataSet &settings = Data().dataSet(QStringLiteral("TableColumns"));
    // The shared dataset is closed first so its new command text takes effect, and closed again
    // after reading.
    settings.close();
    settings.setCommandText(sql::tableColumnSettings(FObjectName));
    settings.open();
    for (settings.first(); !settings.eof(); settings.next())
        m_columnSettings.append({settings.fieldByName(QStringLiteral("ColumnName"))->asString(),
                                 int(settings.fieldByName(QStringLiteral("Width"))->asInteger()),
                                 settings.fieldByName(QStringLiteral("IsShow"))->asBoolean()});
    settings.close();
}

// The columns as this window shows them: the form's columns and titles, fitted to their
// contents, then the user's column settings (a setting whose title matches no column is
// ignored; a column without one keeps its own width and visibility).
void TfrmComDj::applyColumnLayout()
{
    widgets::DataSetModel *model = DBGrid1->dataSetModel();
    if (!MxColumns.isEmpty()) {
        QStringList names;
        for (const MxColumn &column : std::as_const(MxColumns))
            names << column.field;
        // The column list is set only when it differs, so a repeated layout leaves the model
        // alone.
        if (model->columnFields() != names)
            model->setColumnFields(names);
    }
    for (int column = 0; column < model->columnCount(); ++column) {
        const Field *field = model->fieldAt(column);
        bool visible = true;
        // The last MxColumns entry for a field decides its visibility; fields not in MxColumns are
        // shown.
        for (const MxColumn &own : std::as_const(MxColumns))
            if (own.field.compare(field->fieldName(), Qt::CaseInsensitive) == 0)
                visible = own.visible;
        DBGrid1->setColumnHidden(column, !visible);
    }
    // Widths start from the content, and the minimums below are added to it.
    DBGrid1->resizeColumnsToContents();
    // An amount cell holds 12 slots (up to 9,999,999,999.99) beside its other cells' text; a
    // text column has room for half its size in Chinese characters (up to 12) before anything
    // is typed.
    const int digit = DBGrid1->fontMetrics().horizontalAdvance(u'8');
    // Each of the 12 slots is a digit plus 4 pixels, plus 1 for the right edge: with a digit 7
    // pixels wide that is 12 * 11 + 1 = 133.
    const int amountWidth = 12 * (digit + 4) + 1;
    const int character = DBGrid1->fontMetrics().horizontalAdvance(u'汉');
    QHeaderView *header = DBGrid1->horizontalHeader();
    // The widest text column shown (the last of equals) takes the rest of the grid's width,
    // unless the user gave it a width; amounts keep their slots.
    int stretched = -1;
    int stretchedSize = 0;
    bool stretchedWidthSet = false;
    for (int column = 0; column < model->columnCount(); ++column) {
        const Field *field = model->fieldAt(column);
        const bool amount = DocumentGridDelegate::isAmount(field);
        // Content width plus 16, never under 60.
        int width = std::max(DBGrid1->columnWidth(column) + 16, 60);
        // Text fields are capped at size 24: a field of size 40 with a 14-pixel character gets at
        // least 24 * 14 / 2 + 16 = 184 pixels.
        if (amount)
            width = std::max(width, amountWidth);
        else if (field->dataType() == FieldType::String)
            width = std::max(width, std::min(field->size(), 24) * character / 2 + 16);
        // Interactive, so the user can drag each column, until the stretch below changes one.
        header->setSectionResizeMode(column, QHeaderView::Interactive);
        DBGrid1->setColumnWidth(column, width);
        const QString title = model->headerData(column, Qt::Horizontal).toString();
        bool widthSet = false;
        // Settings match columns by title; when several match, the last decides, and a width of 0
        // keeps the computed width but still sets visibility.
        for (const ColumnSetting &setting : std::as_const(m_columnSettings)) {
            if (setting.title != title)
                continue;
            if (setting.width > 0)
                DBGrid1->setColumnWidth(column, setting.width);
            widthSet = setting.width > 0;
            DBGrid1->setColumnHidden(column, !setting.show);
        }
        // The test runs after the settings, so a column they hide never stretches; among visible
        // text columns the largest size wins.
        if (!DBGrid1->isColumnHidden(column) && field->dataType() == FieldType::String && field->size() >= stretchedSize) {
            stretched = column;
            stretchedSize = field->size();
            stretchedWidthSet = widthSet;
        }
    }
    // A column with a saved width keeps it, and then no column stretches.
    if (stretched >= 0 && !stretchedWidthSet)
        header->setSectionResizeMode(stretched, QHeaderView::Stretch);
    // The rules run last so FVisibleColumns counts the final hidden state.
    applyColumnRules();
}

QList<QPair<QString, int>> TfrmComDj::gridColumns() const
{
    QList<QPair<QString, int>> columns;
    const widgets::DataSetModel *model = DBGrid1->dataSetModel();
    // Title and width of each model column, in model order.
    for (int column = 0; column < model->columnCount(); ++column)
        columns.append({model->headerData(column, Qt::Horizontal).toString(), DBGrid1->columnWidth(column)});
    return columns;
}

// ---- Hooks

void TfrmComDj::installHooks()
{
    // The datasets' and sources' own events are kept so removeHooks can put them back when the
    // form lets go of the shared datasets.
    m_zbHooks = m_zb->events();
    m_mxHooks = m_mx->events();
    m_zbSourceHooks = m_zbSource->events();
    m_mxSourceHooks = m_mxSource->events();
    // m_hooked makes removeHooks restore only once, and only after this point.
    m_hooked = true;

    DataSetEvents &zb = m_zb->events();
    zb.onNewRecord = [this](ClientDataSet &ds) { ZbOnNewRecord(ds); };
    zb.beforeEdit = [this](ClientDataSet &ds) { ZbBeforeEdit(ds); };
    zb.beforePost = [this](ClientDataSet &ds) { ZbBeforePost(ds); };
    zb.afterPost = [this](ClientDataSet &ds) { ZbAfterPost(ds); };
    zb.beforeScroll = [this](ClientDataSet &ds) { ZbBeforeScroll(ds); };
    zb.afterScroll = [this](ClientDataSet &ds) { ZbAfterScroll(ds); };

    DataSetEvents &mx = m_mx->events();
    mx.beforeInsert = [this](ClientDataSet &ds) { MxBeforeInsert(ds); };
    mx.onNewRecord = [this](ClientDataSet &ds) { MxOnNewRecord(ds); };
    mx.afterInsert = [this](ClientDataSet &ds) { MxAfterInsert(ds); };
    mx.beforeEdit = [this](ClientDataSet &ds) { MxBeforeEdit(ds); };
    mx.beforePost = [this](ClientDataSet &ds) { MxBeforePost(ds); };
    mx.afterPost = [this](ClientDataSet &ds) { MxAfterPost(ds); };
    mx.afterEdit = [this](ClientDataSet &ds) { MxAfterEdit(ds); };
    mx.beforeDelete = [this](ClientDataSet &ds) { MxBeforeDelete(ds); };
    mx.afterDelete = [this](ClientDataSet &ds) { MxAfterDelete(ds); };
    mx.beforeCancel = [this](ClientDataSet &ds) { MxBeforeCancel(ds); };
    mx.afterCancel = [this](ClientDataSet &ds) { MxAfterCancel(ds); };

    m_zbSource->events().onStateChange = [this] { sZbStateChange(); };
    // Both sources route state changes to one handler, which looks at both datasets.
    m_mxSource->events().onStateChange = [this] { sZbStateChange(); };
    // While m_quiet is set, field changes on either source are ignored.
    m_zbSource->events().onDataChange = [this](Field *field) {
        if (!m_quiet)
            sZbDataChange(field);
    };
    m_mxSource->events().onDataChange = [this](Field *field) {
        if (m_quiet)
            return;
        sMxDataChange(field);
        // Totals follow each field change only while a line is in edit and FMxTracking is on;
        // MxBeforeInsert turns it off so MxOnNewRecord's defaults are not totalled, and
        // MxAfterInsert turns it on.
        if (field && FMxTracking && m_mx->isEditing())
            TotalField(u'E', field);
    };
}

void TfrmComDj::removeHooks()
{
    if (!m_hooked)
        return;
    m_hooked = false;
    // m_zb and m_mx are set here, since m_hooked is set only after FormShow found both.
    m_zb->setEvents(m_zbHooks);
    m_mx->setEvents(m_mxHooks);
    if (m_zbSource)
        m_zbSource->events() = m_zbSourceHooks;
    if (m_mxSource)
        m_mxSource->events() = m_mxSourceHooks;
}

void TfrmComDj::sZbStateChange()
{
    // Only switches saving on; SetAuditButton switches it off when nothing is being edited.
    if ((m_zb && m_zb->isEditing()) || (m_mx && m_mx->isEditing()))
        SetCanSave(true);
}

void TfrmComDj::ZbOnNewRecord(ClientDataSet &dataSet)
{
    // A new header starts with each numeric data field at 0, uFlag included; auto-increment fields
    // are left to the dataset.
    for (Field *field : dataSet.fields())
        if (field->kind() == FieldKind::Data && field->isNumeric() && field->dataType() != FieldType::AutoInc)
            field->setAsInteger(0);
}

void TfrmComDj::ZbBeforeEdit(ClientDataSet &dataSet)
{
    // An audited document (any level) is changed only after un-auditing it.
    if (dataSet.fieldByName(kUFlag)->asInteger() > 0)
        throw Abort();
}

void TfrmComDj::ZbBeforePost(ClientDataSet &dataSet)
{
    // Numbers are normalised before the checks, so an empty number is already 0 when they run.
    normaliseNumbers(dataSet);
    for (widgets::FieldLink *link : widgets::dataControls(this)) {
        const Field *field = link->field();
        // Only data controls of this header whose field is in strZbMustFields are checked.
        if (!field || field->dataSet() != &dataSet || !listed(strZbMustFields, field->fieldName()))
            continue;
        if (link->kind() == widgets::DataControlKind::GridLookup) {
            static const QStringList warehouses = {QStringLiteral("CKID"), QStringLiteral("DCCID"), QStringLiteral("DRCID")};
            // Grid lookups are required only for the warehouse fields, where 0 means none chosen;
            // other lookups pass.
            if (warehouses.contains(field->fieldName(), Qt::CaseInsensitive) && field->asInteger() == 0) {
                widgets::messageBox(QStringLiteral("仓库未录入, 请继续录入!"), QStringLiteral("录入错误"),
                                    widgets::MessageIcon::Warning);
                link->focusControl();
                throw Abort();
            }
            continue;
        }
        // The first control that fails shows its message, takes the focus and aborts the post;
        // later ones are not checked.
        if (widgets::documentHeaderRequiredKinds().testFlag(link->kind()) && widgets::isNotEntered(*field)) {
            widgets::messageBox(widgets::notEnteredMessage(field->displayLabel()), QStringLiteral("录入错误"),
                                widgets::MessageIcon::Warning);
            link->focusControl();
            throw Abort();
        }
    }
    // With FNewIDByMax a new header's ID is derived from its bill number; an empty number keeps
    // the ID.
    if (FNewIDByMax && dataSet.isInserting()) {
        const QString number = dataSet.fieldByName(QStringLiteral("DJBH"))->asString();
        if (!number.isEmpty())
            dataSet.fieldByName(QStringLiteral("ID"))->setAsInteger(billNoId(number));
    }
}

void TfrmComDj::ZbAfterPost(ClientDataSet &)
{
    SetButton();
}

void TfrmComDj::ZbBeforeScroll(ClientDataSet &)
{
    // With unsaved changes the user is asked first, and a refusal aborts the scroll so the header
    // stays on its document; m_suspendScrollQuery lets the form move without asking and without
    // reloading.
    if (FCanSave && !m_suspendScrollQuery && !SaveQuery())
        throw Abort();
}

void TfrmComDj::ZbAfterScroll(ClientDataSet &)
{
    if (m_suspendScrollQuery)
        return;
    // After a move the form reloads the document's state and its audit buttons.
    IniRecord();
    SetAuditButton();
}

qint64 TfrmComDj::currentHeaderId() const
{
    // 0 when there is no current header row; a header being inserted counts as a row.
    if (!m_zb || (m_zb->isEmpty() && !m_zb->isInserting()))
        return 0;
    return m_zb->fieldByName(QStringLiteral("ID"))->asInteger();
}

void TfrmComDj::normaliseNumbers(ClientDataSet &dataSet) const
{
    for (Field *field : dataSet.fields()) {
        if (field->kind() != FieldKind::Data || !field->isNumeric() || field->dataType() == FieldType::AutoInc)
            continue;
        // Null numbers become 0, and a number with a display format is written back as that format
        // shows it, thousands commas removed.
        if (field->isNull())
            field->setAsInteger(0);
        else if (!field->displayFormat().isEmpty())
            field->setAsString(formatFloat(field->asFloat(), field->displayFormat()).remove(u','));
    }
}

void TfrmComDj::captureOldValues()
{
    m_oldValues.clear();
    for (const Field *field : m_mx->fields()) {
        QVariant value = field->value();
        // Numeric nulls count as 0, so an untouched numeric field reads 0 through OldValue.
        if (field->isNumeric() && value.isNull())
            value = 0;
        // Keys are upper case, so OldValue and SetOldValue ignore the case of the name; an unknown
        // name gives an invalid QVariant.
        m_oldValues.insert(field->fieldName().toUpper(), value);
    }
}

QVariant TfrmComDj::OldValue(const QString &fieldName) const
{
    return m_oldValues.value(fieldName.toUpper());
}

void TfrmComDj::SetOldValue(const QString &fieldName, const QVariant &value)
{
    m_oldValues.insert(fieldName.toUpper(), value);
}

void TfrmComDj::MxBeforeInsert(ClientDataSet &)
{
    // Lines of an audited document take no new rows.
    if (m_zb->fieldByName(kUFlag)->asInteger() > 0)
        throw Abort();
    FMxTracking = false;
}

void TfrmComDj::MxOnNewRecord(ClientDataSet &dataSet)
{
    for (Field *field : dataSet.fields()) {
        if (field->kind() != FieldKind::Data || !field->isNumeric() || field->dataType() == FieldType::AutoInc)
            continue;
        // A new line starts with quantity SL at 1 and each other numeric data field at 0.
        field->setAsInteger(field->fieldName().compare(QLatin1String("SL"), Qt::CaseInsensitive) == 0 ? 1 : 0);
    }
    // With strMxSeqField set, the line number is one more than the record count the dataset
    // reports here.
    if (Field *number = strMxSeqField.isEmpty() ? nullptr : dataSet.findField(strMxSeqField))
        number->setAsInteger(dataSet.recordCount() + 1);
}

void TfrmComDj::MxAfterInsert(ClientDataSet &)
{
    // The new line's defaults become its old values before tracking starts.
    captureOldValues();
    FMxTracking = true;
}

void TfrmComDj::MxBeforeEdit(ClientDataSet &)
{
    // Old values are captured before the first change, so later changes can be compared with the
    // line as it was.
    if (m_zb->fieldByName(kUFlag)->asInteger() > 0)
        throw Abort();
    captureOldValues();
    FMxTracking = true;
}

void TfrmComDj::MxBeforePost(ClientDataSet &dataSet)
{
    // Lines are checked field by field in dataset order; the first required field not entered has
    // its column selected and aborts the post.
    normaliseNumbers(dataSet);
    for (Field *field : dataSet.fields()) {
        if (!listed(strMxMustFields, field->fieldName()) || !widgets::isNotEntered(*field))
            continue;
        widgets::messageBox(widgets::notEnteredMessage(field->displayLabel()), QStringLiteral("录入错误"),
                            widgets::MessageIcon::Warning);
        DBGrid1->selectColumn(DBGrid1->dataSetModel()->columnOf(field->fieldName()));
        throw Abort();
    }
}

void TfrmComDj::MxAfterPost(ClientDataSet &)
{
    // A posted line makes the document savable.
    SetCanSave(true);
    SetButton();
}

void TfrmComDj::MxBeforeDelete(ClientDataSet &)
{
    // The deleted line's values stay in m_oldValues, where TotalField can read them after the
    // delete.
    captureOldValues();
}

void TfrmComDj::MxAfterDelete(ClientDataSet &)
{
    SetCanSave(true);
    SetButton();
    // Totals are redone with code 'D', as for a new line cancelled in MxBeforeCancel.
    TotalField(u'D', nullptr);
}

void TfrmComDj::MxBeforeCancel(ClientDataSet &dataSet)
{
    // Remembered here because by MxAfterCancel the state is back to browse.
    m_cancellingEdit = dataSet.state() == DataSetState::Edit;
    // A line being inserted is totalled with 'D' before it is dropped; a cancelled edit is
    // totalled with 'C' after the cancel.
    if (dataSet.isInserting())
        TotalField(u'D', nullptr);
}

void TfrmComDj::MxAfterCancel(ClientDataSet &)
{
    if (m_cancellingEdit)
        TotalField(u'C', nullptr);
    m_cancellingEdit = false;
}

// ---- Buttons

bool TfrmComDj::usable(const QAction *act) const
{
    // Actions put in m_unusable (view mode) stay off whatever the rules say.
    return !m_unusable.contains(act);
}

void TfrmComDj::SetCanSave(bool canSave)
{
    // While changes are pending only save and cancel are on; new, delete, audit and un-audit wait
    // until they are saved or cancelled, and print follows the rights alone.
    FCanSave = canSave;
    aSave->setEnabled(canSave && usable(aSave));
    aCancel->setEnabled(canSave && usable(aCancel));
    if (m_rights) {
        aNew->setEnabled(!canSave && m_rights->Insert && usable(aNew));
        aDel->setEnabled(!canSave && m_rights->Delete && usable(aDel));
        aAudit->setEnabled(!canSave && m_rights->Auditing);
        aUnAudit->setEnabled(!canSave && m_rights->UnAudit);
        aPrint->setEnabled(m_rights->Print);
    }
    // 引入 needs either pending changes or a document that can be audited.
    aRefer->setEnabled(aSave->isEnabled() || aAudit->isEnabled());
    lineButtonRule();
}

void TfrmComDj::SetButton()
{
    if (!m_rights || !m_zb || !m_mx)
        return;
    // Pending changes are read from aSave, so SetCanSave must run before this.
    const bool pending = aSave->isEnabled();
    aNew->setEnabled(!pending && m_rights->Insert && usable(aNew));
    aDel->setEnabled(!pending && m_rights->Delete && usable(aDel));
    aAudit->setEnabled(!pending && m_rights->Auditing);
    aUnAudit->setEnabled(!pending && m_rights->UnAudit);
    aPrint->setEnabled(!pending && m_rights->Print);
    const bool headerRows = m_zb->isActive() && !m_zb->isEmpty();
    // On record 1 of 5, first and prior are off and next is on; on record 5 next is off; a header
    // being inserted counts as the end and not the start.
    const bool atFirst = !m_zb->isInserting() && m_zb->recNo() <= 1;
    const bool atEnd = m_zb->isInserting() || m_zb->recNo() >= m_zb->recordCount();
    // FBrowseLocked keeps the form on its document; aLast is not set here.
    aFirst->setEnabled(!FBrowseLocked && headerRows && !atFirst);
    aPrior->setEnabled(!FBrowseLocked && headerRows && !atFirst);
    aNext->setEnabled(!FBrowseLocked && headerRows && !atEnd);
    lineButtonRule();
    // 删行 is narrowed after lineButtonRule: it also needs a line (or one being inserted), an
    // editable grid, the delete right and 增行 on.
    aDelete->setEnabled(usable(aDelete) && m_mx->isActive() && (!m_mx->isEmpty() || m_mx->isInserting())
                        && DBGrid1->isEditable() && m_rights->Delete && aInsert->isEnabled());
}

// 增行 and 删行 follow the document's state: both while there are changes to save, else both
// when a new document may be started and the document audited.
void TfrmComDj::lineButtonRule()
{
    // With changes pending both are on whatever else shows; with nothing pending, 新增 on and 审核 off
    // gives both off.
    bool lines = false;
    if (aSave->isEnabled())
        lines = true;
    else if (aNew->isEnabled())
        lines = aAudit->isEnabled();
    aInsert->setEnabled(lines && usable(aInsert));
    aDelete->setEnabled(lines && usable(aDelete));
}

void TfrmComDj::SetAuditButton()
{
    if (!m_zb || !m_rights || !m_zb->isActive())
        return;
    const bool hasRow = !m_zb->isEmpty() || m_zb->isInserting();
    // A form without a header row counts as a draft at level 0.
    const qint64 level = hasRow ? m_zb->fieldByName(kUFlag)->asInteger() : 0;
    const qint64 last = m_auditLevels;
    const bool editing = m_zb->isEditing();
    // At the last level the document is fully audited: only new and un-audit stay on, and it
    // cannot be edited.
    if (level == last) {
        pStatus->setText(QStringLiteral("已审核"));
        // With one level the button reads 审核; with more it names a level, the current one here and
        // the next one below.
        aAudit->setText(last == 1 ? QStringLiteral("审核") : DigitToChineseNumeral(QString::number(level)) + u'审');
        aNew->setEnabled(m_rights->Insert && usable(aNew));
        aDel->setEnabled(false);
        aAudit->setEnabled(false);
        aUnAudit->setEnabled(m_rights->UnAudit);
        SetModify(false);
    } else {
        aAudit->setText(last == 1 ? QStringLiteral("审核") : DigitToChineseNumeral(QString::number(level + 1)) + u'审');
        pStatus->setText(QStringLiteral("草稿"));
        aNew->setEnabled(m_rights->Insert && usable(aNew));
        aDel->setEnabled(m_rights->Delete && usable(aDel) && hasRow);
        // The next level can be audited only on a stored row whose user holds that level: with 3
        // levels at level 1 the user must hold level 2.
        aAudit->setEnabled(hasRow && !m_zb->isInserting()
                           && m_rights->HoldsAuditLevel(appContext().UserCode, int(level + 1)));
        aUnAudit->setEnabled(m_rights->UnAudit);
        // Only a level-0 draft is editable.
        SetModify(level == 0 && FEditMode != QLatin1String("V"));
    }
    // Outside edit state nothing is pending, so saving switches off.
    if (!editing) {
        aSave->setEnabled(false);
        aCancel->setEnabled(false);
        FCanSave = false;
        aRefer->setEnabled(aSave->isEnabled() || aAudit->isEnabled());
    }
    lineButtonRule();
    // These overrides come after lineButtonRule so they win: no un-audit for a draft, no delete or
    // line changes at any audited level, and view mode never starts or un-audits.
    if (level <= 0)
        aUnAudit->setEnabled(false);
    if (level > 0) {
        aDel->setEnabled(false);
        aInsert->setEnabled(false);
        aDelete->setEnabled(false);
    }
    if (FEditMode == QLatin1String("V")) {
        aNew->setEnabled(false);
        aUnAudit->setEnabled(false);
    }
}

void TfrmComDj::SetModify(bool modify)
{
    // View mode keeps the grid, header panel and date closed whatever is asked.
    const bool writable = modify && FEditMode != QLatin1String("V");
    DBGrid1->setEditable(writable);
    Panel1->setEnabled(writable);
    BillDate->setEnabled(writable);
}

void TfrmComDj::enterNewDocumentState()
{
    SetModify(true);
    // A new document cannot be started again, deleted or audited until it is saved.
    for (QAction *act : {aNew, aDel, aAudit, aUnAudit})
        act->setEnabled(false);
    pStatus->setText(QStringLiteral("草稿"));
    lineButtonRule();
}

// ---- Closing

bool TfrmComDj::FormCloseQuery()
{
    if (m_closed)
        return true;
    // The grid's open editor is written to the line first, so a value still being typed counts as
    // a change.
    DBGrid1->commitEditor();
    if (m_mx && m_mx->isEditing() && m_mx->isModified())
        SetCanSave(true);
    // Closing goes ahead when nothing is pending or SaveQuery agrees.
    return !FCanSave || SaveQuery();
}

void TfrmComDj::formClose(int result)
{
    Q_UNUSED(result)
    FormClose();
}

// The shared datasets get their own hooks and read-only switches back.
void TfrmComDj::releaseDataSets()
{
    removeHooks();
    // m_readOnlyTaken keeps the restore to one time and skips it when FormShow stopped before
    // taking the flags.
    if (m_readOnlyTaken) {
        m_readOnlyTaken = false;
        m_zb->setReadOnly(m_zbWasReadOnly);
        m_mx->setReadOnly(m_mxWasReadOnly);
    }
}

void TfrmComDj::FormClose()
{
    if (m_closed)
        return;
    // Set first, so a second close does nothing and the auto-pick edits stop opening pickers.
    m_closed = true;
    releaseDataSets();
    // The lines dataset is closed; the header is left open.
    if (m_mx)
        m_mx->close();
    // QProducts is closed so the next document form opens it with the item kind it needs.
    if (ClientDataSet *products = Data().findDataSet(QStringLiteral("QProducts")))
        products->close();
}

bool TfrmComDj::formKeyPress(QKeyEvent *event)
{
    // The form's own keys are tried before the base form's.
    return FormKeyDown(event) || widgets::Form::formKeyPress(event);
}

bool TfrmComDj::FormKeyDown(QKeyEvent *event)
{
    const bool inGrid = DBGrid1->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == DBGrid1;
    // The keypad modifier is ignored, so keypad Enter counts as Enter.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
        // Escape with a cell editor open returns false, so it is not taken as 退出 and the form
        // stays open; otherwise Escape works as 退出.
        if (inGrid && DBGrid1->gridDelegate()->openEditor())
            return false;
        aExit->trigger();
        return true;
    }
    // Enter in an editable grid goes to gridEnter, whose result decides whether the key is taken.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && inGrid && mods == Qt::NoModifier
        && DBGrid1->isEditable())
        return gridEnter();
    return false;
}

} // namespace lm::client
