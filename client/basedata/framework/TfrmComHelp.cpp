/*
 * Runs a picker dialog that lists rows of a dataset in a grid, with code and name filter boxes,
 * and copies the chosen row's fields into the row being edited in TargetDataSet. FormShow hooks
 * afterOpen and afterScroll on PickerDataSet and opens it when it is closed. Find rebuilds
 * FilterText from the visible boxes and reopens the list through SetParam and then OpenData, which
 * the subclass below overrides. The grid's own dataset has its command text and view remembered on
 * first show, and they are put back, with the dataset closed, in formClose. TfrmSrzclbHelp lists
 * income and expense categories with only a guarded delete.
 */
#include "client/basedata/framework/TfrmComHelp.h"

#include "client/basedata/framework/TfrmComEdit.h"
#include "client/data/TData.h"
#include "client/data/sql/Accounts.h"
#include "client/data/sql/BaseData.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"
#include "platform/widgets/DataSetModel.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/WaitCursor.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace lm::client {

TfrmComHelp::TfrmComHelp(QWidget *parent)
    : widgets::Form(parent)
{
    setObjectName(QStringLiteral("frmComHelp"));
    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("edtBH"));
    // The tooltip holds the field the box filters on; a leading '%' (as on the name box) means the
    // text is matched anywhere in the field.
    m_code->setToolTip(QStringLiteral("BH"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("edtMC"));
    m_name->setToolTip(QStringLiteral("%MC"));
    const auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    btnFind = button("btnFind", QStringLiteral("查找"));
    btnOk = button("btnOk", QStringLiteral("选中退出"));
    btnCancel = button("btnCancel", QStringLiteral("取消"));
    btnNew = button("btnNew", QStringLiteral("增加(&A)"));
    btnModify = button("btnModify", QStringLiteral("修改(&E)"));
    btnDel = button("btnDel", QStringLiteral("删除(&D)"));
    // Stays disabled and hidden until setGuardedDelete supplies a delete.
    btnDel->setEnabled(false);
    btnDel->hide();

    m_grid = new widgets::DbGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_grid->setFooterVisible(true);

    m_codeLabel = new QLabel(QStringLiteral("编号"), this);
    m_nameLabel = new QLabel(QStringLiteral("名称"), this);
    m_filterRow = new QHBoxLayout;
    m_filterRow->addWidget(m_codeLabel);
    m_filterRow->addWidget(m_code);
    m_filterRow->addWidget(m_nameLabel);
    m_filterRow->addWidget(m_name);
    m_filterRow->addWidget(btnFind);
    m_gridColumn = new QVBoxLayout;
    m_gridColumn->addWidget(m_grid, 1);
    m_bodyRow = new QHBoxLayout;
    m_bodyRow->addLayout(m_gridColumn, 1);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {btnOk, btnCancel, btnNew, btnModify, btnDel})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(m_filterRow);
    layout->addLayout(m_bodyRow, 1);
    layout->addLayout(buttons);

    on(btnFind, &QPushButton::clicked, [this] { SetFilter(); });
    on(btnOk, &QPushButton::clicked, [this] { btnOkClick(); });
    on(btnCancel, &QPushButton::clicked, [this] { reject(); });
    on(btnNew, &QPushButton::clicked, [this] { btnNewClick(); });
    on(btnModify, &QPushButton::clicked, [this] { btnModifyClick(); });
    on(btnDel, &QPushButton::clicked, [this] { btnDelClick(); });
    on(m_grid, &QAbstractItemView::doubleClicked, [this] { DBGrid1DblClick(); });
    resize(560, 380);
}

TfrmComHelp::~TfrmComHelp() = default;

void TfrmComHelp::setPickerSource(DataSource *source)
{
    m_grid->setDataSource(source);
}

QList<QLineEdit *> TfrmComHelp::filterBoxes() const
{
    QList<QLineEdit *> boxes;
    // isHidden is true only for a box hidden on purpose, so this works before the window is shown.
    for (QLineEdit *box : {m_code, m_name})
        if (!box->isHidden())
            boxes << box;
    return boxes;
}

void TfrmComHelp::formShow()
{
    if (!m_shown) {
        m_shown = true;
        // The grid's dataset is lent for this picker; its query and view are kept so that
        // formClose can restore them after OpenData has replaced its command text.
        if ((m_lent = m_grid->dataSet())) {
            m_lentQuery = m_lent->commandText();
            m_lentView = DataSetView::of(*m_lent);
        }
        FormShow();
    }
}

void TfrmComHelp::FormShow()
{
    // The picker sits at the left edge, its bottom 4 pixels above the main window's bottom, e.g.
    // main y 100, height 700, picker height 380 gives y 416.
    if (QWidget *main = parentWidget() ? parentWidget()->window() : nullptr)
        move(0, main->y() + main->height() - height() - 4);
    if (!PickerDataSet)
        PickerDataSet = m_grid->dataSet();
    // Without a dataset, no hooks are installed and nothing opens.
    if (!PickerDataSet)
        return;
    m_wasOpen = PickerDataSet->isActive();
    PickerDataSet->events().afterOpen = [this](ClientDataSet &) { dsAfterOpen(); };
    PickerDataSet->events().afterScroll = [this](ClientDataSet &) { dsAfterScroll(); };
    // A dataset that is already open is not requeried. dsAfterOpen is called by hand because its
    // hook fires only on an open.
    if (!m_wasOpen)
        OpenDataSet();
    dsAfterOpen();
    const QList<QLineEdit *> boxes = filterBoxes();
    if (!boxes.isEmpty() && boxes.first()->isEnabled())
        boxes.first()->setFocus();
    dsAfterScroll();
}

void TfrmComHelp::dsAfterOpen()
{
    // OK needs an open dataset with at least one row.
    btnOk->setEnabled(PickerDataSet && PickerDataSet->isActive() && !PickerDataSet->isEmpty());
}

void TfrmComHelp::SetFilter()
{
    widgets::WaitCursor wait;
    // Each find starts again from GetFilter, so conditions from earlier finds do not pile up.
    FilterText = GetFilter();
    for (QLineEdit *box : filterBoxes()) {
        QString field = box->toolTip();
        // A box with no field name or no text adds no condition.
        if (field.isEmpty() || box->text().isEmpty())
            continue;
        const bool anywhere = field.startsWith(QLatin1Char('%'));
        if (anywhere)
            field = field.mid(1);
        FilterText += sql::typedTextCondition(field, box->text(), anywhere);
    }
    OpenDataSet();
}

void TfrmComHelp::OpenDataSet()
{
    SetParam();
    OpenData();
}

void TfrmComHelp::btnOkClick()
{
    // A disabled OK, or no target or picker, makes this do nothing, which covers a double click on
    // an empty list.
    if (!btnOk->isEnabled() || !TargetDataSet || !PickerDataSet)
        return;
    if (!TargetDataSet->isEditing())
        TargetDataSet->edit();
    // The result is not used; the dialog is accepted whether or not a value changed.
    writeChoiceToTarget();
    accept();
}

bool TfrmComHelp::writeChoiceToTarget()
{
    bool written = false;
    // Named pairs are written only where they differ; same-named fields always.
    const auto write = [&written](Field *target, const Field *source, bool always) {
        const QString text = source->text();
        if (always || target->text() != text) {
            target->setText(text);
            written = true;
        }
    };
    if (!TargetFields.isEmpty()) {
        // Entries pair by position, and a missing or empty source name means the same name, e.g.
        // targets "A;B" with sources "ID" copy ID into A and B into B.
        const QStringList targets = TargetFields.split(QLatin1Char(';'));
        const QStringList sources = SourceFields.split(QLatin1Char(';'));
        for (int i = 0; i < targets.size(); ++i) {
            // An empty target entry, as from a trailing ';', is skipped.
            if (targets.at(i).isEmpty())
                continue;
            const QString source = sources.value(i).isEmpty() ? targets.at(i) : sources.value(i);
            write(TargetDataSet->fieldByName(targets.at(i)), PickerDataSet->fieldByName(source), false);
        }
    } else {
        // Without a list, every writable data field of the target takes the picker's field of the
        // same name, where one exists.
        for (Field *target : TargetDataSet->fields())
            if (target->kind() == FieldKind::Data && !target->isReadOnly())
                if (Field *source = PickerDataSet->findField(target->fieldName()))
                    write(target, source, true);
    }
    return written;
}

void TfrmComHelp::DBGrid1DblClick()
{
    btnOkClick();
}

void TfrmComHelp::btnNewClick()
{
    LoadEditForm(QStringLiteral("A"));
}

void TfrmComHelp::btnModifyClick()
{
    // Nothing listed, nothing to modify (editing an empty dataset would start a new row).
    if (PickerDataSet && PickerDataSet->isActive() && !PickerDataSet->isEmpty())
        LoadEditForm(QStringLiteral("M"));
}

void TfrmComHelp::LoadEditForm(const QString &mode)
{
    if (!EditWindow)
        return;
    EditWindow->EditMode = mode;
    EditWindow->exec();
    // The edit window is deleted after one run, so a new one has to be set before the next add or
    // modify.
    delete EditWindow.data();
    // The edit may have added the first row or emptied the list, so the OK button is worked out
    // again.
    dsAfterOpen();
    const QList<QLineEdit *> boxes = filterBoxes();
    if (!boxes.isEmpty())
        boxes.first()->setFocus();
}

void TfrmComHelp::setGuardedDelete(const QString &referenceCode, const sql::Statement<qint64> &statement)
{
    // Only a pointer to the statement is kept, so it has to live as long as the picker.
    m_guardedDelete = {referenceCode, &statement};
    btnDel->setEnabled(true);
    btnDel->show();
}

void TfrmComHelp::btnDelClick()
{
    if (!m_guardedDelete || !PickerDataSet || !PickerDataSet->isActive() || PickerDataSet->isEmpty())
        return;
    // The list is refreshed only when the delete reports that it ran; a refused delete leaves the
    // list as it is.
    if (m_guardedDelete.run(PickerDataSet->fieldByName(QStringLiteral("ID"))->asInteger()))
        PickerDataSet->refresh();
    dsAfterOpen();
}

bool TfrmComHelp::formKeyPress(QKeyEvent *event)
{
    if (FormKeyDown(event))
        return true;
    return widgets::Form::formKeyPress(event);
}

bool TfrmComHelp::SetFilter_KeyDown(QKeyEvent *event)
{
    // Plain Enter in a filter box runs Find; Enter with modifiers is left for the checks below.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        SetFilter();
        return true;
    }
    return false;
}

bool TfrmComHelp::FormKeyDown(QKeyEvent *event)
{
    QWidget *focus = focusWidget();
    if (filterBoxes().contains(qobject_cast<QLineEdit *>(focus)) && SetFilter_KeyDown(event))
        return true;
    // Ctrl+Enter moves focus to the next control.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::ControlModifier) {
        focusNextChild();
        return true;
    }
    switch (event->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Unmodified navigation keys pressed outside the grid are sent to it as a copy, so the
        // list moves while the user types a filter.
        if (focus != m_grid && event->modifiers() == Qt::NoModifier) {
            QKeyEvent copy(event->type(), event->key(), event->modifiers());
            QApplication::sendEvent(m_grid, &copy);
            return true;
        }
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Ctrl+Left and Ctrl+Right scroll the grid sideways by one single step.
        if (event->modifiers() == Qt::ControlModifier) {
            QScrollBar *bar = m_grid->horizontalScrollBar();
            bar->setValue(bar->value() + (event->key() == Qt::Key_Left ? -1 : 1) * bar->singleStep());
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

void TfrmComHelp::formClose(int result)
{
    Q_UNUSED(result)
    if (PickerDataSet) {
        // The hooks capture this window, so they are removed before the picker closes.
        PickerDataSet->events().afterOpen = nullptr;
        PickerDataSet->events().afterScroll = nullptr;
        PickerDataSet->close();
    }
    // The lent dataset gets back its own query and view and is left closed; clearing m_lent keeps
    // a second close from doing it again.
    if (m_lent) {
        m_lent->close();
        m_lent->setCommandText(m_lentQuery);
        m_lentView.restoreTo(*m_lent);
        m_lent = nullptr;
    }
}

TfrmSrzclbHelp::TfrmSrzclbHelp(QWidget *parent)
    : TfrmComHelp(parent)
{
    setObjectName(QStringLiteral("frmSrzclbHelp"));
    setWindowTitle(QStringLiteral("选择收支类别"));
    setPickerSource(&Data().dataSource(QStringLiteral("SrzclbHelp")));
    grid()->dataSetModel()->setColumnFields({QStringLiteral("BH"), QStringLiteral("MC"), QStringLiteral("BZ")});
    // Both filter boxes are hidden, so filterBoxes is empty, Find adds no conditions, and Enter
    // never triggers a find.
    codeFilter()->hide();
    nameFilter()->hide();
    btnFind->hide();
    // Every label of the window is hidden, the two filter captions included.
    for (QLabel *label : findChildren<QLabel *>())
        label->hide();
    // The category edit window belongs to the category catalogue; a category is deleted here
    // as the catalogue deletes it, only while no voucher line uses it.
    btnNew->hide();
    btnModify->hide();
    setGuardedDelete(QStringLiteral("SRZCLB"), sql::deleteUnusedIncomeExpenseCategory);
}

void TfrmSrzclbHelp::SetParam()
{
    const QString caption = windowTitle();
    // The plain title clears FilterText. Any other title adds the class condition, with true only
    // for the "支出类" title.
    if (caption == QStringLiteral("选择收支类别"))
        FilterText.clear();
    else
        FilterText += sql::categoryClassCondition(caption == QStringLiteral("选择收支类别 - 支出类"));
}

void TfrmSrzclbHelp::OpenData()
{
    // Reopening with the new command text fires the afterOpen hook, which works out the OK button
    // again.
    PickerDataSet->close();
    PickerDataSet->setCommandText(sql::incomeExpenseCategoryChoices(FilterText));
    PickerDataSet->open();
}

} // namespace lm::client
