/*
 * Builds the dialog shown when the server refuses a changed row, and chooses for each data set how
 * refusals are handled. ReconcileErrorForm lists the refused change's columns with their written,
 * server and fetched values, and offers a choice of action. OK runs finish, which for Correct
 * parses the edited values back into the error before storing the choice. installRefusalHandling
 * wires ReconcileError, which opens the dialog, to the data sets that hasDialog names. All other
 * data sets get ReportRefusedRow, which shows one message and aborts. showApplyErrors shows the
 * first stored error later, for windows that replaced the hook.
 */
#include "client/data/ui/ReconcileDialog.h"

#include "client/data/TData.h"
#include "platform/core/DateText.h"
#include "platform/core/FloatFormat.h"
#include "platform/dataset/FieldValue.h"
#include "platform/widgets/Guard.h"
#include "platform/widgets/Messages.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace lm::client {

namespace {

// The same text form is used in takeCorrections to tell whether a cell was edited, so an untouched
// cell compares equal to its original.
QString valueText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QDate:
        return formatDate(value.toDate());
    case QMetaType::QDateTime:
        return canonicalDateTimeText(value.toDateTime());
    case QMetaType::Double:
        return formatGeneral(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    case QMetaType::QByteArray:
        return QStringLiteral("(二进制数据)");
    default:
        return value.toString();
    }
}

QString kindText(remote::ChangeKind kind)
{
    switch (kind) {
    case remote::ChangeKind::Insert:
        return QStringLiteral("新增");
    case remote::ChangeKind::Modify:
        return QStringLiteral("修改");
    case remote::ChangeKind::Delete:
        return QStringLiteral("删除");
    }
    return {};
}

// The order matches the four header labels, so these values double as table column indexes.
enum Column { FieldColumn, WrittenColumn, CurrentColumn, FetchedColumn };

class ReconcileErrorForm : public QDialog
{
public:
    ReconcileErrorForm(QWidget *parent, const ClientDataSet &dataSet, lm::ReconcileError &error)
        : QDialog(parent), m_dataSet(dataSet), m_error(error)
    {
        setObjectName(QStringLiteral("ReconcileErrorForm"));
        setWindowTitle(QStringLiteral("更新错误 - %1").arg(dataSet.name()));
        auto *layout = new QVBoxLayout(this);

        auto *kind = new QLabel(QStringLiteral("更新类型：") + kindText(error.kind), this);
        kind->setObjectName(QStringLiteral("UpdateType"));
        layout->addWidget(kind);
        auto *message = new QLabel(error.message, this);
        message->setObjectName(QStringLiteral("ErrorMessage"));
        message->setWordWrap(true);
        message->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(message);

        // One table row for each column of the refused change.
        m_values = new QTableWidget(int(error.columns.size()), 4, this);
        m_values->setObjectName(QStringLiteral("UpdateData"));
        m_values->setHorizontalHeaderLabels(
            {QStringLiteral("字段"), QStringLiteral("修改值"), QStringLiteral("服务器上的值"), QStringLiteral("原值")});
        m_values->verticalHeader()->hide();
        m_values->horizontalHeader()->setStretchLastSection(true);
        for (int row = 0; row < error.columns.size(); ++row) {
            const auto cell = [&](int column, const QString &text, bool editable) {
                auto *item = new QTableWidgetItem(text);
                if (!editable)
                    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
                m_values->setItem(row, column, item);
            };
            const Field *field = dataSet.findField(error.columns.at(row));
            cell(FieldColumn, field ? field->displayLabel() : error.columns.at(row), false);
            // QList::value gives an invalid QVariant for a missing index, so shorter value lists
            // leave cells blank instead of reading out of range; the written value is editable
            // except for deletes.
            cell(WrittenColumn, valueText(error.newValues.value(row)), error.kind != remote::ChangeKind::Delete);
            cell(CurrentColumn, valueText(error.currentValues.value(row)), false);
            cell(FetchedColumn, valueText(error.oldValues.value(row)), false);
        }
        layout->addWidget(m_values, 1);

        auto *choices = new QGroupBox(QStringLiteral("处理方式"), this);
        auto *choiceLayout = new QHBoxLayout(choices);
        m_actions = new QButtonGroup(this);
        const auto choice = [&](const char *name, const char *text, ReconcileAction action) {
            auto *button = new QRadioButton(QString::fromUtf8(text), choices);
            button->setObjectName(QString::fromLatin1(name));
            // The button id is the ReconcileAction value, so checkedId() in finish maps straight
            // back to the action.
            m_actions->addButton(button, int(action));
            choiceLayout->addWidget(button);
            return button;
        };
        // Skip is preselected, so OK without a choice skips the row.
        choice("rbSkip", "跳过", ReconcileAction::Skip)->setChecked(true);
        choice("rbCancel", "取消修改", ReconcileAction::Cancel);
        // Correct is disabled for deletes, and Merge is disabled when the server sent no current
        // values.
        choice("rbCorrect", "修正", ReconcileAction::Correct)->setEnabled(error.kind != remote::ChangeKind::Delete);
        choice("rbRefresh", "刷新", ReconcileAction::Refresh);
        choice("rbMerge", "合并", ReconcileAction::Merge)->setEnabled(!error.currentValues.isEmpty());
        layout->addWidget(choices);

        auto *buttons = new QDialogButtonBox(this);
        auto *ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
        ok->setObjectName(QStringLiteral("OKBtn"));
        auto *abort = buttons->addButton(QStringLiteral("放弃"), QDialogButtonBox::RejectRole);
        abort->setObjectName(QStringLiteral("CancelBtn"));
        layout->addWidget(buttons);

        // If takeCorrections throws, finish leaves before accept(), so the dialog stays open.
        connect(buttons, &QDialogButtonBox::accepted, this, widgets::guarded([this] { finish(); }));
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        // Editing a written value switches the choice to Correct; the items were set before this
        // connection, so filling the table does not trigger it.
        connect(m_values, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
            if (item->column() == WrittenColumn)
                m_actions->button(int(ReconcileAction::Correct))->setChecked(true);
        });
        resize(560, 420);
    }

    // Abort unless OK got through finish.
    ReconcileAction action() const { return m_chosen; }

private:
    void finish()
    {
        const auto action = ReconcileAction(m_actions->checkedId());
        if (action == ReconcileAction::Correct)
            takeCorrections();
        // Stored only after the corrections were taken, so a failed parse leaves the action at
        // Abort.
        m_chosen = action;
        accept();
    }

    // Reads the edited values as their fields' types; a value that does not fit keeps the
    // dialog open with the reason.
    void takeCorrections()
    {
        // Works on a copy resized to one slot per column, so every index below is valid and a
        // throw partway leaves m_error.newValues untouched.
        Row corrected = m_error.newValues;
        corrected.resize(m_error.columns.size());
        for (int row = 0; row < m_error.columns.size(); ++row) {
            const Field *field = m_dataSet.findField(m_error.columns.at(row));
            const QString text = m_values->item(row, WrittenColumn)->text();
            // Columns without a field are skipped, and so are cells whose text still equals the
            // original's display text; they keep the original value, so an unedited date or double
            // is not reparsed.
            if (!field || text == valueText(corrected.at(row)))
                continue;
            const FieldType type = field->dataType();
            // An emptied non-text field becomes NULL, while text fields keep the empty string; any
            // other text is converted to the field's stored form and back, and that conversion
            // raises when the text does not fit the type.
            corrected[row] = text.isEmpty() && !fieldvalue::isText(type)
                                 ? QVariant()
                                 : fieldvalue::toPublic(type, fieldvalue::toStored(type, text));
        }
        m_error.newValues = corrected;
    }

    const ClientDataSet &m_dataSet;
    lm::ReconcileError &m_error;
    QTableWidget *m_values;
    QButtonGroup *m_actions;
    ReconcileAction m_chosen = ReconcileAction::Abort;
};

bool hasDialog(const QString &dataSetName)
{
    // Case-insensitive match against the data sets that get the dialog.
    for (const char *name : {"Ck", "Yg", "Xsdd", "Xskdzb", "CompanyInfo", "Yg_Pict"})
        if (dataSetName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

ReconcileAction askReconcileAction(QWidget *parent, const ClientDataSet &dataSet, lm::ReconcileError &error)
{
    // With no parent given, the active window becomes the dialog's parent.
    ReconcileErrorForm form(parent ? parent : QApplication::activeWindow(), dataSet, error);
    form.exec();
    return form.action();
}

// Wraps the dialog in the reconcile hook's signature, which returns the action through a
// reference.
void ReconcileError(ClientDataSet &dataSet, lm::ReconcileError &error, ReconcileAction &action)
{
    action = askReconcileAction(nullptr, dataSet, error);
}

QString refusedRowMessage(const QString &serverMessage)
{
    return QStringLiteral("数据没有保存到服务器：\n%1").arg(serverMessage);
}

void ReportRefusedRow(ClientDataSet &, lm::ReconcileError &error, ReconcileAction &action)
{
    widgets::messageBox(refusedRowMessage(error.message), widgets::applicationTitle(), widgets::MessageIcon::Error);
    // One message per save is enough; every refused row stays pending either way.
    action = ReconcileAction::Abort;
}

void installRefusalHandling(TData &data)
{
    // Only data sets present at this call get a hook, chosen by name through hasDialog; a window
    // may replace it later, and showApplyErrors covers that case.
    for (ClientDataSet *dataSet : data.dataSets())
        dataSet->events().onReconcileError = hasDialog(dataSet->name()) ? ReconcileError : ReportRefusedRow;
}

bool showApplyErrors(const ClientDataSet &dataSet)
{
    // Only the first error's message is shown, however many rows were refused.
    const QList<ApplyError> errors = dataSet.lastApplyErrors();
    if (errors.isEmpty())
        return false;
    widgets::messageBox(refusedRowMessage(errors.first().message), widgets::applicationTitle(),
                        widgets::MessageIcon::Error);
    return true;
}

} // namespace lm::client
