/*
 * The shared detail report window, which shows the rows of a report data module dataset instead of
 * a table of its own. Its first show saves the dataset's event hooks, writes the title and period
 * and calls showHeader. It then runs IniRecord, which reopens the request's query, relabels and
 * formats the fields, reloads the grid, and refreshes the header totals and action states. A
 * search sends a filter to the server's SetFilter for the dataset's provider and reruns the query.
 * Closing restores the hooks, closes the dataset, and clears its sort and any filter this window
 * set.
 */
#include "client/reports/rpt/TfrmComMx.h"

#include "client/basedata/framework/GridTools.h"
#include "client/basedata/framework/TKingFilterDialog.h"
#include "client/data/AppContext.h"
#include "client/data/SharedData.h"
#include "client/data/TDataBb.h"
#include "client/data/sql/Filters.h"
#include "client/reports/layout/LayoutFiles.h"
#include "client/reports/layout/TfrmSetPrint.h"
#include "client/reports/rpt/DrillDown.h"
#include "client/tools/FrmWnl.h"
#include "platform/core/DateText.h"
#include "platform/core/FloatFormat.h"
#include "platform/core/Gbk.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/remote/DataService.h"
#include "platform/widgets/DataSetModel.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/Desktop.h"
#include "platform/widgets/WaitCursor.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

namespace lm::client {

// Two spaces follow each character that brings the running count of display cells to an even
// number. With characters counting 2 each, 现金 becomes 现  金 once the trailing spaces are trimmed;
// characters counting 1 get spaces only after every second one.
QString spacedTitle(const QString &caption)
{
    QString spaced;
    int bytes = 0;
    for (const char32_t c : caption.toUcs4()) {
        const QString character = QString::fromUcs4(&c, 1);
        spaced += character;
        bytes += displayCells(character);
        if (bytes % 2 == 0)
            spaced += QStringLiteral("  ");
    }
    return spaced.trimmed();
}

TfrmComMx::TfrmComMx(reports::ReportKind kind, const reports::ReportRequest &request, QWidget *parent)
    : widgets::Form(parent)
    , m_kind(kind)
    , m_request(request)
    , m_title(new QLabel(QStringLiteral("Title"), this))
    , m_period(new QLabel(this))
    , m_header(new QGridLayout)
    , m_toolbar(new QToolBar(this))
    , m_grid(new widgets::DbGrid(this))
{
    const reports::ReportInfo &report = reports::reportInfo(kind);
    setWindowTitle(report.caption);
    TDataBb &reportData = DataBb();
    // The dataset belongs to the report data module, not to this window, and other windows may
    // open it later; that is why formClose resets its hooks, sort and filter.
    m_dataSet = &reportData.dataSet(report.detailDataSet);

    aPrint = action(QStringLiteral("aPrint"), QStringLiteral("打印(&P)"), QKeySequence(Qt::CTRL | Qt::Key_P),
                    &TfrmComMx::aPrintExecute);
    aReturn = action(QStringLiteral("aReturn"), QStringLiteral("返回"), {}, nullptr);
    aExit = action(QStringLiteral("aExit"), QStringLiteral("退出"), Qt::Key_Escape, nullptr);
    aCalendar = action(QStringLiteral("aCalendar"), QStringLiteral("万年历(&C)"), {}, nullptr);
    aCalculator = action(QStringLiteral("aCalculator"), QStringLiteral("计算器(&A)"), Qt::Key_F11, nullptr);
    aViewBill = action(QStringLiteral("aViewBill"), QStringLiteral("查看单据(&E)"), {}, &TfrmComMx::aViewBillExecute);
    aPreview = action(QStringLiteral("aPreview"), QStringLiteral("打印预览(&V)"), {}, &TfrmComMx::aPreviewExecute);
    aPreview->setVisible(reportDesignEnabled());
    aSearch = action(QStringLiteral("aSearch"), QStringLiteral("查找(&F)"), Qt::Key_F3, &TfrmComMx::aSearchExecute);
    // setShortcuts replaces the single F3 set by action() and adds Ctrl+F.
    aSearch->setShortcuts({QKeySequence(Qt::Key_F3), QKeySequence(Qt::CTRL | Qt::Key_F)});
    aAll = action(QStringLiteral("aAll"), QStringLiteral("全部(&L)"), QKeySequence(Qt::CTRL | Qt::Key_A),
                  &TfrmComMx::aAllExecute);
    // 返回 on the toolbar and 退出 (Escape, popup menu) both close the window through reject.
    for (QAction *close : {aReturn, aExit})
        on(close, &QAction::triggered, [this] { reject(); });
    on(aCalendar, &QAction::triggered, [this] { showMonthCalendar(this); });
    on(aCalculator, &QAction::triggered, [] { widgets::desktop().startCalculator(); });
    m_toolbar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolbar->addAction(aPrint);
    m_toolbar->addAction(aPreview);
    m_toolbar->addAction(aReturn);

    m_title->setObjectName(QStringLiteral("lblTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    QFont titleFont = m_title->font();
    titleFont.setPointSize(titleFont.pointSize() + 6);
    titleFont.setBold(true);
    m_title->setFont(titleFont);

    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("pnlHeader"));
    header->setLayout(m_header);
    m_header->setHorizontalSpacing(8);
    m_period->setObjectName(QStringLiteral("lblPeriod"));
    m_period->setAlignment(Qt::AlignCenter);

    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setDataSource(&reportData.dataSource(report.detailDataSet));
    QStringList fields;
    for (const reports::ReportColumn &column : report.columns)
        fields << column.field;
    m_grid->dataSetModel()->setColumnFields(fields);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // Odd rows white, even rows light blue.
    QPalette rows = m_grid->palette();
    rows.setColor(QPalette::Base, Qt::white);
    rows.setColor(QPalette::AlternateBase, QColor(239, 251, 255));
    m_grid->setPalette(rows);
    m_grid->setAlternatingRowColors(true);
    m_grid->setFooterVisible(true);
    m_grid->setFooterColor(QColor(231, 239, 239));
    // A sum of running balances means nothing: the balance column has no footer sum.
    for (const QString &field : fields) {
        if (field.contains(QLatin1String("JE")) && field != QLatin1String("JYJE"))
            m_grid->setFooterSum(field);
    }
    m_grid->setFooterText(fields.value(0), QStringLiteral("合计"));
    on(m_grid, &QAbstractItemView::doubleClicked, [this] { aViewBillExecute(); });
    // The commands the toolbar leaves out answer their keys and this menu.
    auto *popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("PopupMenu1"));
    for (QAction *act : {aViewBill, aSearch, aAll, aPrint, aPreview, aCalendar, aCalculator, aExit})
        popup->addAction(act);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is the receiver, so the connection ends with the menu. The signal's position is
    // relative to the viewport, hence the mapping through it.
    connect(m_grid, &QWidget::customContextMenuRequested, popup,
            [this, popup](const QPoint &at) { popup->popup(m_grid->viewport()->mapToGlobal(at)); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_title);
    layout->addWidget(m_period);
    layout->addWidget(header);
    layout->addWidget(m_grid, 1);
}

TfrmComMx::~TfrmComMx() = default;

QAction *TfrmComMx::action(const QString &name, const QString &text, const QKeySequence &key,
                           void (TfrmComMx::*slot)())
{
    auto *act = new QAction(text, this);
    act->setObjectName(name);
    act->setShortcut(key);
    act->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(act);
    if (slot)
        on(act, &QAction::triggered, [this, slot] { (this->*slot)(); });
    return act;
}

QLabel *TfrmComMx::addHeaderValue(const QString &caption, const QString &name)
{
    auto *label = new QLabel(caption, this);
    auto *value = new QLabel(this);
    value->setObjectName(name);
    value->setMinimumWidth(120);
    // The value stands on a line of its own width.
    value->setStyleSheet(QStringLiteral("QLabel { border-bottom: 1px solid palette(dark); }"));
    // Header values fill a grid three pairs wide, left to right and then down, each pair being a
    // caption column and a value column. For example, count 3 goes to row 1, columns 0 and 1, and
    // count 5 to row 1, columns 4 and 5.
    const int row = m_headerCount / 3;
    const int column = (m_headerCount % 3) * 2;
    m_header->addWidget(label, row, column, Qt::AlignRight);
    m_header->addWidget(value, row, column + 1);
    ++m_headerCount;
    return value;
}

QLabel *TfrmComMx::addTotal(const QString &caption, const QString &name, const QString &field)
{
    QLabel *value = addHeaderValue(caption, name);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // computeTotals rewrites this label each time IniRecord reruns the query, from the field's sum
    // over every row, each value rounded to 2 decimals.
    m_totals.append({value, field});
    return value;
}

QLabel *TfrmComMx::headerValue(const QString &name) const
{
    // Returns nullptr when no child label has that object name.
    return findChild<QLabel *>(name);
}

void TfrmComMx::formShow()
{
    if (m_shown)
        return;
    m_shown = true;
    widgets::WaitCursor wait;
    const AppContext &context = appContext();
    // The window takes five sixths of the child area each way, e.g. 1200×900 gives 1000×750.
    if (context.ChildHeight > 0 && context.ChildWidth > 0)
        resize(context.ChildWidth - context.ChildWidth / 6, context.ChildHeight - context.ChildHeight / 6);
    // Paired with RestoreDataSetEvents in formClose; m_savedHooks holds what is saved between the
    // two calls.
    SaveDataSetEvents(*m_dataSet, m_savedHooks);
    // Only the constructor's placeholder is replaced, so a title set by a subclass before the
    // first show is kept.
    if (m_title->text() == QLatin1String("Title"))
        m_title->setText(spacedTitle(windowTitle()));
    m_period->setText(formatDate(m_request.from) + QStringLiteral(" 至 ") + formatDate(m_request.to));
    // showHeader comes before IniRecord, whose computeTotals writes into the labels registered
    // with addTotal.
    showHeader();
    IniRecord();
    m_grid->setFocus();
}

bool TfrmComMx::formKeyPress(QKeyEvent *event)
{
    // Enter on a row opens its document, as a double click does.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // There is no row check here: aViewBillExecute returns early when aViewBill is disabled, which
    // SetButton does when there are no rows.
    if (enter && event->modifiers() == Qt::NoModifier && focusWidget() == m_grid) {
        aViewBillExecute();
        return true;
    }
    return widgets::Form::formKeyPress(event);
}

void TfrmComMx::formClose(int result)
{
    Q_UNUSED(result)
    RestoreDataSetEvents(*m_dataSet, m_savedHooks);
    m_dataSet->close();
    // The next window on this dataset starts with all its rows, in the report's order.
    m_dataSet->setIndexFieldNames(QString());
    // The server filter is cleared only when this window set one.
    if (m_filtered)
        setServerFilter(QString());
}

void TfrmComMx::aSearchExecute()
{
    if (!m_dataSet->isActive())
        return;
    // Each returned line is split on ';'. Part 1 names the field, part 0 equal to "1" sets the
    // first flag, part 2 is read as an integer and part 3 is passed as text; missing parts read as
    // empty. A cancelled dialog returns before this.
    const std::optional<QStringList> lines = TKingFilterDialog::ask(this, *m_grid, *m_dataSet, FieldsNotSearched);
    if (!lines)
        return;
    QList<sql::FilterCondition> conditions;
    for (const QString &line : *lines) {
        const QStringList parts = line.split(QLatin1Char(';'));
        const Field *field = m_dataSet->findField(parts.value(1));
        // A line whose field is not in the dataset is skipped without failing the search.
        if (!field)
            continue;
        conditions.append({parts.value(0) == QLatin1String("1"), field->fieldName(), field->dataType(),
                           parts.value(2).toInt(), parts.value(3), field->displayFormat()});
    }
    filterRows(sql::datasetFilter(conditions));
}

void TfrmComMx::aAllExecute()
{
    if (m_dataSet->isActive())
        filterRows(QString());
}

void TfrmComMx::setServerFilter(const QString &filter)
{
    // The provider name loses its first character before it is sent, e.g. pQry goes as Qry.
    // m_filtered changes only after the call returns.
    m_dataSet->dataService()->call(m_dataSet->module(), QStringLiteral("SetFilter"),
                                   {QVariantList{m_dataSet->providerName().mid(1), filter}});
    m_filtered = !filter.isEmpty();
}

void TfrmComMx::filterRows(const QString &filter)
{
    setServerFilter(filter);
    IniRecord();
}

void TfrmComMx::IniRecord()
{
    widgets::WaitCursor wait;
    // The command text is rebuilt on every open from the request given at construction.
    m_dataSet->close();
    m_dataSet->setCommandText(reports::reportText(m_kind, m_request));
    m_dataSet->open();
    m_dataSet->first();
    // The query's fields are made anew with each opening: titles and formats follow.
    for (const reports::ReportColumn &column : reports::reportInfo(m_kind).columns)
        m_dataSet->fieldByName(column.field)->setDisplayLabel(column.title);
    for (Field *field : m_dataSet->fields()) {
        // Every numeric field, quantities included, shows two decimals.
        if (field->isNumeric())
            field->setDisplayFormat(QStringLiteral("#,0.00"));
    }
    m_grid->dataSetModel()->reload();
    m_grid->resizeColumnsToContents();
    computeTotals();
    SetButton();
}

void TfrmComMx::computeTotals()
{
    for (const auto &[label, field] : std::as_const(m_totals)) {
        Field *summed = m_dataSet->findField(field);
        // A total uses its field's display format when it has one; otherwise, or when the query
        // lacks the field, it uses "#,0.00".
        const QString format = summed && !summed->displayFormat().isEmpty() ? summed->displayFormat()
                                                                            : QStringLiteral("#,0.00");
        label->setText(formatFloat(reports::fieldTotal(*m_dataSet, field), format));
    }
}

void TfrmComMx::SetButton()
{
    const bool hasRows = m_dataSet->isActive() && !m_dataSet->isEmpty();
    // A nonzero number in an action's data() disables it; with no data set, toInt() gives 0 and
    // the action stays enabled. Preview follows print, and view bill also needs an open dataset
    // with rows.
    aPrint->setEnabled(aPrint->data().toInt() == 0);
    aPreview->setEnabled(aPrint->isEnabled());
    aViewBill->setEnabled(aViewBill->data().toInt() == 0 && hasRows);
}

void TfrmComMx::aPrintExecute()
{
    if (aPrint->isEnabled())
        printGrid(this, *m_grid, windowTitle());
}

void TfrmComMx::aPreviewExecute()
{
    if (aPreview->isVisible() && aPreview->isEnabled())
        openPrintLayouts(*this, *m_grid);
}

void TfrmComMx::aViewBillExecute()
{
    if (!aViewBill->isEnabled())
        return;
    // The document is found from the current row's LX type and the field named by BillIdField.
    OpenBillByType(m_dataSet->fieldByName(QStringLiteral("LX"))->value(),
                   m_dataSet->fieldByName(BillIdField)->value(), this);
}

} // namespace lm::client
