/*
 * Lists the operation log and turns the inherited delete into a dated purge. Delete shows an
 * inline panel centred on the window. Its yes button runs the purge command for the chosen date,
 * reopens the list, refreshes the buttons and confirms, while its no button only hides the panel.
 * The date resets to today whenever the window is shown.
 */
#include "client/security/TfrmLog.h"

#include "client/data/SharedData.h"
#include "client/data/TData.h"
#include "client/data/sql/Security.h"
#include "client/security/FieldLabels.h"
#include "platform/core/Clock.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/DataSetModel.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/Guard.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/WaitCursor.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace lm::client {

TfrmLog::TfrmLog(QWidget *parent)
    : TfrmComJbzl(parent)
    , m_panel(new QFrame(this))
    , m_date(new widgets::DateEdit)
    , m_yes(new QPushButton(QStringLiteral("是(&Y)")))
    , m_no(new QPushButton(QStringLiteral("否(&N)")))
{
    setObjectName(QStringLiteral("frmLog"));
    setWindowTitle(QStringLiteral("操作日志"));
    TableName = QStringLiteral("AppLog");
    setListSource(&Data().dataSource(QStringLiteral("AppLog")));
    // These are five columns in this order; the header refresh in OpenDataSet signals exactly
    // columns 0 to 4.
    grid()->dataSetModel()->setColumnFields({QStringLiteral("uName"), QStringLiteral("cName"), QStringLiteral("CZ"),
                                             QStringLiteral("RQ"), QStringLiteral("SJ")});

    m_panel->setObjectName(QStringLiteral("pnlPurge"));
    m_panel->setFrameShape(QFrame::Panel);
    m_panel->setFrameShadow(QFrame::Raised);
    m_panel->setAutoFillBackground(true);
    m_date->setObjectName(QStringLiteral("dtpPurge"));
    m_yes->setObjectName(QStringLiteral("btnYes"));
    m_no->setObjectName(QStringLiteral("btnNo"));
    auto *layout = new QHBoxLayout(m_panel);
    layout->addWidget(new QLabel(QStringLiteral("确定要删除")));
    layout->addWidget(m_date);
    layout->addWidget(new QLabel(QStringLiteral("及之前的日志资料吗?")));
    layout->addWidget(m_yes);
    layout->addWidget(m_no);
    // The panel stays hidden until the delete action shows it.
    m_panel->hide();
    connect(m_yes, &QPushButton::clicked, this, widgets::guarded([this] { purge(); }));
    connect(m_no, &QPushButton::clicked, m_panel, &QWidget::hide);
}

void TfrmLog::FormShow()
{
    m_date->setDate(Clock::today());
    TfrmComJbzl::FormShow();
    // The log has no draft or audited rows to choose between.
    statusTabs()->hide();
}

void TfrmLog::OpenDataSet()
{
    TfrmComJbzl::OpenDataSet();
    // Captions are applied only after the base class has opened the list.
    setFieldLabels(*ListDataSet, {{QStringLiteral("uName"), QStringLiteral("用户名称")},
                                  {QStringLiteral("cName"), QStringLiteral("工作站名称")},
                                  {QStringLiteral("CZ"), QStringLiteral("操作")},
                                  {QStringLiteral("RQ"), QStringLiteral("日期")},
                                  {QStringLiteral("SJ"), QStringLiteral("时间")}});
    // The model is told its headers changed so the grid re-reads the new captions.
    emit grid()->dataSetModel()->headerDataChanged(Qt::Horizontal, 0, 4);
}

void TfrmLog::aDelExecute()
{
    m_panel->adjustSize();
    // adjustSize ran first so the panel's size reflects its contents; for example, an 800-wide
    // window and a 300-wide panel put it at x 250.
    m_panel->move((width() - m_panel->width()) / 2, (height() - m_panel->height()) / 2);
    m_panel->show();
    m_panel->raise();
    m_date->setFocus();
}

void TfrmLog::purge()
{
    const QDate date = m_date->date();
    {
        widgets::WaitCursor wait;
        PooledDataSet command(Data());
        command->setCommandText(sql::purgeLog(date));
        command->execute();
        // Reopening reloads the list without the purged rows, and SetButton then updates the
        // actions for the new contents.
        ListDataSet->close();
        ListDataSet->open();
        SetButton();
    }
    widgets::messageBox(QStringLiteral("已删除 ") + date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 及之前的日志资料!"),
                        QStringLiteral("资料删除"), widgets::MessageIcon::Information);
    m_panel->hide();
}

} // namespace lm::client
