/*
 * The shared summary report window: toolbar actions, the period editors with a slot for filter
 * widgets, and a grid over a read-only in-memory table whose fields come from the report's column
 * list. On 统计, request() checks the period and collects the subclass's filter, then the query text
 * is built and loaded into the table. The request is kept as lastRun only after the load succeeds,
 * so detail windows opened later use the period of the rows on screen. openRow is reached by a
 * double click or Enter on the grid, and only when the table has rows.
 */
#include "client/reports/rpt/TFrmRptModal.h"

#include "client/basedata/framework/GridTools.h"
#include "client/data/AppContext.h"
#include "client/data/TData.h"
#include "platform/core/Clock.h"
#include "platform/core/Errors.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"
#include "platform/widgets/DataSetModel.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/GroupedGrid.h"
#include "platform/widgets/MdiTools.h"
#include "platform/widgets/WaitCursor.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

namespace lm::client {

TFrmRptModal::TFrmRptModal(reports::ReportKind kind, QWidget *parent)
    : widgets::Form(parent)
    , m_kind(kind)
    , m_toolbar(new QToolBar(this))
    , m_from(new widgets::DateEdit(this))
    , m_to(new widgets::DateEdit(this))
    , m_filterLayout(new QHBoxLayout)
    , m_grid(new widgets::DbGrid(this))
    , m_table(new ClientDataSet(this))
    , m_source(new DataSource(this))
{
    const reports::ReportInfo &report = reports::reportInfo(kind);
    setWindowTitle(report.caption);

    // F6 runs the report, like the toolbar's 统计.
    aTotal = action(QStringLiteral("aTotal"), QStringLiteral("统计"), &TFrmRptModal::aTotalExecute);
    aTotal->setShortcut(Qt::Key_F6);
    aPrint = action(QStringLiteral("aPrint"), QStringLiteral("打印"), &TFrmRptModal::aPrintExecute);
    aExport = action(QStringLiteral("aExport"), QStringLiteral("导出Excel"), &TFrmRptModal::aExportExecute);
    aExit = action(QStringLiteral("aExit"), QStringLiteral("退出"), nullptr);
    on(aExit, &QAction::triggered, [this] { reject(); });
    m_toolbar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolbar->addAction(aTotal);
    m_toolbar->addSeparator();
    m_toolbar->addAction(aPrint);
    m_toolbar->addAction(aExport);
    m_toolbar->addSeparator();
    m_toolbar->addAction(aExit);

    auto *period = new QWidget(this);
    period->setObjectName(QStringLiteral("pnlPeriod"));
    auto *periodLayout = new QHBoxLayout(period);
    m_from->setObjectName(QStringLiteral("dtpFrom"));
    m_to->setObjectName(QStringLiteral("dtpTo"));
    periodLayout->addWidget(new QLabel(QStringLiteral("日期："), period));
    periodLayout->addWidget(m_from);
    periodLayout->addWidget(new QLabel(QStringLiteral("至"), period));
    periodLayout->addWidget(m_to);
    periodLayout->addSpacing(16);
    periodLayout->addLayout(m_filterLayout);
    periodLayout->addStretch();

    m_table->setObjectName(QStringLiteral("mtReport"));
    // The fields must be defined before createDataSet builds the in-memory table. The grid's
    // column list below names the same fields in the same order.
    reports::defineReportColumns(*m_table, report);
    m_table->setReadOnly(true);
    m_table->createDataSet();
    m_source->setDataSet(m_table);

    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setDataSource(m_source);
    QStringList fields;
    for (const reports::ReportColumn &column : report.columns)
        fields << column.field;
    m_grid->dataSetModel()->setColumnFields(fields);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // Titles are buttons, but a click on one changes nothing.
    m_grid->setSortOnTitleClick(false);
    m_grid->setFooterVisible(true);
    m_grid->setFooterColor(palette().color(QPalette::Button));
    for (const reports::ReportColumn &column : report.columns) {
        // Only columns whose field name contains JE get a footer sum; the first column's footer
        // carries the 合计 caption instead.
        if (column.field.contains(QLatin1String("JE")))
            m_grid->setFooterSum(column.field);
    }
    m_grid->setFooterText(fields.value(0), QStringLiteral("合计"));
    on(m_grid, &QAbstractItemView::doubleClicked, [this] {
        // This guards openRow on an empty table, where the subclass would read fields of no row.
        if (!m_table->isEmpty())
            openRow();
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolbar);
    layout->addWidget(period);
    // Column titles dragged into the panel above the grid group its rows.
    layout->addWidget(new widgets::GroupedGrid(m_grid, this), 1);
}

TFrmRptModal::~TFrmRptModal() = default;

// Creates a named action whose shortcut works only while focus is inside this window, and wires it
// to the given member when one is passed. aExit passes nullptr and is wired on its own.
QAction *TFrmRptModal::action(const QString &name, const QString &text, void (TFrmRptModal::*slot)())
{
    auto *act = new QAction(text, this);
    act->setObjectName(name);
    act->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(act);
    if (slot)
        on(act, &QAction::triggered, [this, slot] { (this->*slot)(); });
    return act;
}

void TFrmRptModal::formShow()
{
    // The set-up runs only on the first show, so showing the window again keeps the user's dates
    // and size.
    if (m_shown)
        return;
    m_shown = true;
    const AppContext &context = appContext();
    // The window takes three quarters of the child area's width and seven eighths of its height,
    // e.g. 1200×800 gives 900×700. Nothing is resized when either size is 0 or less.
    if (context.ChildHeight > 0 && context.ChildWidth > 0)
        resize(context.ChildWidth - context.ChildWidth / 4, context.ChildHeight - context.ChildHeight / 8);
    const QDate today = Clock::today();
    // The period defaults to the current month so far: the 1st of this month through today.
    m_from->setValue(QDate(today.year(), today.month(), 1));
    m_to->setValue(today);
    widgets::mdi::centreInArea(this);
}

bool TFrmRptModal::formKeyPress(QKeyEvent *event)
{
    // Enter on a row opens it, as a double click does.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Only a bare Enter with focus on the grid is taken here; anything else goes to the base
    // form's key handling.
    if (enter && event->modifiers() == Qt::NoModifier && focusWidget() == m_grid && !m_table->isEmpty()) {
        openRow();
        return true;
    }
    return widgets::Form::formKeyPress(event);
}

reports::ReportRequest TFrmRptModal::request()
{
    reports::ReportRequest request;
    request.from = m_from->value();
    request.to = m_to->value();
    if (!request.from.isValid() || !request.to.isValid())
        throw DataError(QStringLiteral("请输入统计的起止日期。"));
    if (request.from > request.to)
        throw DataError(QStringLiteral("统计的开始日期不能晚于结束日期，请重新输入。"));
    request.auditLevels = Data().auditLevels();
    // The subclass's filter comes last and may throw too, as TFrmRptSzMx does for an unknown
    // category.
    addFilter(request);
    return request;
}

void TFrmRptModal::aTotalExecute()
{
    const reports::ReportRequest wanted = request();
    ReportText = reports::reportText(m_kind, wanted);
    widgets::WaitCursor wait;
    // A throw here leaves m_lastRun and the table's rows as they were, so lastRun keeps matching
    // what the grid shows.
    reports::loadSummary(Data().service(), *m_table, ReportText);
    m_lastRun = wanted;
    m_grid->resizeColumnsToContents();
    m_grid->setFocus();
}

void TFrmRptModal::aPrintExecute()
{
    printGrid(this, *m_grid, windowTitle());
}

void TFrmRptModal::aExportExecute()
{
    exportGrid(this, *m_grid, windowTitle());
}

} // namespace lm::client
