#include "client/reports/lists/TfrmComDcrq.h"

#include "client/data/ClientPaths.h"
#include "client/data/ListPeriodSettings.h"
#include "platform/core/Clock.h"
#include "platform/widgets/DbGrid.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QTimer>

namespace lm::client {

TfrmComDcrq::TfrmComDcrq(QWidget *parent)
    : TfrmComDczl(parent)
    , CheckBox1(new QCheckBox(QStringLiteral("日期:")))
    , dtpRqa(datePicker(QStringLiteral("dtpRqa")))
    , dtpRqb(datePicker(QStringLiteral("dtpRqb")))
    , lblTo(new QLabel(QStringLiteral("至")))
{
    setObjectName(QStringLiteral("frmComDcrq"));
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setToolTip(QStringLiteral("是否按选定的日期查看资料 (F2)"));
    CheckBox1->setChecked(true);
    lblTo->setObjectName(QStringLiteral("lblTo"));
    auto *row = static_cast<QHBoxLayout *>(bannerPanel()->layout());
    row->addWidget(CheckBox1);
    row->addWidget(dtpRqa);
    row->addWidget(lblTo);
    row->addWidget(dtpRqb);

    aViewMode = action(QStringLiteral("aViewMode"), QStringLiteral("按日期查看(&C)"), Qt::Key_F2,
                       [this] { aViewModeExecute(); });
    aViewMode->setCheckable(true);
    aViewMode->setChecked(true);
    aSetViewMode = action(QStringLiteral("aSetViewMode"), QStringLiteral("日期设置(&S)"), Qt::Key_F4,
                          [this] { aSetViewModeExecute(); });
    popupMenu()->addSeparator();
    popupMenu()->addAction(aViewMode);
    popupMenu()->addAction(aSetViewMode);

    takeInitialRange();
    on(CheckBox1, &QCheckBox::toggled, [this] { CheckBox1Click(); });
}

QDateEdit *TfrmComDcrq::datePicker(const QString &name)
{
    auto *picker = new QDateEdit;
    picker->setObjectName(name);
    picker->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    picker->setCalendarPopup(true);
    picker->setDate(Clock::today());
    return picker;
}

// The range the system settings choose; with "所有" the list opens without a date condition
// (the box is cleared before its click step is connected).
void TfrmComDcrq::takeInitialRange()
{
    const QDate today = Clock::today();
    const ListPeriodSettings settings = ListPeriodSettings::read(clientPaths().systemSetFile(), 0, today);
    if (settings.from(today).isValid())
        dtpRqa->setDate(settings.from(today));
    if (settings.to(today).isValid())
        dtpRqb->setDate(settings.to(today));
    if (!settings.restrictsDates()) {
        CheckBox1->setChecked(false);
        for (QWidget *control : {static_cast<QWidget *>(dtpRqa), static_cast<QWidget *>(lblTo), static_cast<QWidget *>(dtpRqb)})
            control->setEnabled(false);
        aViewMode->setChecked(false);
        aSetViewMode->setEnabled(false);
    }
}

QDate TfrmComDcrq::periodFrom() const
{
    return CheckBox1->isChecked() ? dtpRqa->date() : QDate();
}

QDate TfrmComDcrq::periodTo() const
{
    return CheckBox1->isChecked() ? dtpRqb->date() : QDate();
}

void TfrmComDcrq::aViewModeExecute()
{
    CheckBox1->toggle();
}

void TfrmComDcrq::aSetViewModeExecute()
{
    if (!dtpRqa->isEnabled())
        return;
    const QWidget *focus = QApplication::focusWidget();
    if (focus && (focus == dtpRqa || dtpRqa->isAncestorOf(focus)))
        dtpRqb->setFocus();
    else
        dtpRqa->setFocus();
}

void TfrmComDcrq::CheckBox1Click()
{
    const bool dated = CheckBox1->isChecked();
    for (QWidget *control : {static_cast<QWidget *>(dtpRqa), static_cast<QWidget *>(lblTo), static_cast<QWidget *>(dtpRqb)})
        control->setEnabled(dated);
    aViewMode->setChecked(dated);
    aSetViewMode->setEnabled(dated);
    if (ListDataSet)
        OpenDataSet();
    grid()->setFocus();
}

void TfrmComDcrq::dtpRqaCloseUp()
{
    // Moving the focus to the grid leaves the date edit: that is not a second leaving.
    m_leavingDate = true;
    const auto reset = qScopeGuard([this] { m_leavingDate = false; });
    if (ListDataSet)
        OpenDataSet();
    grid()->setFocus();
}

bool TfrmComDcrq::inDatePicker(const QWidget *widget) const
{
    return widget && (widget == dtpRqa || widget == dtpRqb || dtpRqa->isAncestorOf(widget) || dtpRqb->isAncestorOf(widget));
}

bool TfrmComDcrq::FormKeyDown(QKeyEvent *event)
{
    // Enter in a date ends the date entry there: it never opens a document.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && inDatePicker(QApplication::focusWidget())) {
        dtpRqaCloseUp();
        return true;
    }
    return TfrmComDczl::FormKeyDown(event);
}

// The form watches every event of the application (widgets::Form): the dates' focus and the
// closing of their calendars, which drop down in windows of their own, are seen here.
bool TfrmComDcrq::eventFilter(QObject *watched, QEvent *event)
{
    const bool picker = watched == dtpRqa || watched == dtpRqb;
    if (picker && event->type() == QEvent::FocusOut && !m_leavingDate) {
        // Going to the calendar, to another window or to the other date is not leaving the
        // dates (the focus widget is already the new one).
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason
            && !inDatePicker(QApplication::focusWidget()))
            widgets::guard([this] { dtpRqaCloseUp(); });
    } else if (!picker && event->type() == QEvent::Hide
               && (watched == dtpRqa->calendarWidget()->window() || watched == dtpRqb->calendarWidget()->window())) {
        // Once the calendar has handed its date to the edit.
        QTimer::singleShot(0, this, widgets::guarded([this] { dtpRqaCloseUp(); }));
    }
    return TfrmComDczl::eventFilter(watched, event);
}

} // namespace lm::client
