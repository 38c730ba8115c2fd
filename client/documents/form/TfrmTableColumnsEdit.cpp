/*
 * Lets the user choose, for one object name, which grid columns show and how wide they are, kept
 * in the shared TableColumns data set. formShow loads the stored rows for that name; when there
 * are none, it adds one visible row for each passed title and width, then binds the grid to the
 * ColumnName, Width and IsShow fields. OK writes pending rows through applyPending. Restore runs a
 * reset statement on Tmp and drops pending edits. Both tell the user to reopen the document.
 * formClose closes the shared data set and clears its command text, and editTableColumns shows the
 * window modally.
 */
#include "client/documents/form/TfrmTableColumnsEdit.h"

#include "client/basedata/framework/ApplyChanges.h"
#include "client/data/SharedData.h"
#include "client/data/TData.h"
#include "client/data/sql/Documents.h"
#include "platform/core/Errors.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"
#include "platform/widgets/DataSetModel.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/Messages.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace lm::client {

using widgets::MessageButton;
using widgets::MessageIcon;

namespace {

const QString kShow = QStringLiteral("IsShow");

void showAsYesNo(ClientDataSet &settings)
{
    Field *show = settings.fieldByName(kShow);
    // IsShow shows as 是 or 否. It accepts 是, 1, y or Y as true and 否, 0, n or N as false, and
    // throws DataError with the typed text for anything else, so "yes" is refused.
    show->events().onGetText = [](Field &field, QString &text, bool) {
        text = field.asBoolean() ? QStringLiteral("是") : QStringLiteral("否");
    };
    show->events().onSetText = [](Field &field, const QString &text) {
        const QString typed = text.trimmed();
        if (typed == QStringLiteral("是") || typed == QLatin1String("1") || typed.compare(QLatin1String("y"), Qt::CaseInsensitive) == 0)
            field.setAsBoolean(true);
        else if (typed == QStringLiteral("否") || typed == QLatin1String("0") || typed.compare(QLatin1String("n"), Qt::CaseInsensitive) == 0)
            field.setAsBoolean(false);
        else
            throw DataError(QStringLiteral("'%1'不是有效的值，请录入“是”或“否”").arg(typed));
    };
    settings.fieldByName(QStringLiteral("ColumnName"))->setDisplayLabel(QStringLiteral("表格列名称"));
    settings.fieldByName(QStringLiteral("Width"))->setDisplayLabel(QStringLiteral("宽度"));
    show->setDisplayLabel(QStringLiteral("显示"));
}

} // namespace

TfrmTableColumnsEdit::TfrmTableColumnsEdit(const QString &objectName, const QList<QPair<QString, int>> &columns,
                                           QWidget *parent)
    : widgets::Form(parent), m_objectName(objectName), m_columns(columns)
{
    setObjectName(QStringLiteral("frmTableColumnsEdit"));
    setWindowTitle(QStringLiteral("格式"));
    m_grid = new widgets::DbGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setSortOnTitleClick(false);
    btnOk = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnRestore = new QPushButton(QStringLiteral("恢复(&A)"), this);
    btnRestore->setObjectName(QStringLiteral("btnRestore"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton *button : {btnOk, btnRestore, btnCancel})
        button->setAutoDefault(false);
    on(btnOk, &QPushButton::clicked, [this] { okClick(); });
    on(btnRestore, &QPushButton::clicked, [this] { restoreClick(); });
    on(btnCancel, &QPushButton::clicked, [this] { reject(); });

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(btnOk);
    buttons->addWidget(btnRestore);
    buttons->addWidget(btnCancel);
    buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(460, 360);
}

TfrmTableColumnsEdit::~TfrmTableColumnsEdit() = default;

void TfrmTableColumnsEdit::formShow()
{
    // Setup runs once per window; a set m_settings means it has already run.
    if (m_settings)
        return;
    m_settings = &Data().dataSet(QStringLiteral("TableColumns"));
    m_settings->close();
    m_settings->setCommandText(sql::tableColumnSettings(m_objectName));
    m_settings->open();
    showAsYesNo(*m_settings);
    // Rows are added only when nothing is stored for this object name, one visible row per passed
    // column; they are written only if OK applies them.
    if (m_settings->isEmpty()) {
        for (const auto &[title, width] : std::as_const(m_columns)) {
            m_settings->append();
            m_settings->fieldByName(QStringLiteral("TableName"))->setAsString(m_objectName);
            m_settings->fieldByName(QStringLiteral("ColumnName"))->setAsString(title);
            m_settings->fieldByName(QStringLiteral("Width"))->setAsInteger(width);
            m_settings->fieldByName(kShow)->setAsBoolean(true);
            m_settings->post();
        }
        m_settings->first();
    }
    m_grid->setDataSource(&Data().dataSource(QStringLiteral("TableColumns")));
    m_grid->dataSetModel()->setColumnFields({QStringLiteral("ColumnName"), QStringLiteral("Width"), kShow});
    m_grid->setEditable(true);
    // Column names are read-only, so only width and visibility can change.
    m_grid->setColumnReadOnly(QStringLiteral("ColumnName"));
    m_grid->resizeColumnsToContents();
}

void TfrmTableColumnsEdit::okClick()
{
    m_grid->commitEditor();
    // A row still being edited is posted so applyPending sees it; if applying fails, the window
    // stays open.
    m_settings->checkBrowseMode();
    if (!applyPending(*m_settings, 0))
        return;
    widgets::messageBox(QStringLiteral("格式设置成功，请关闭单据重新打开！"), QStringLiteral("格式设置成功"),
                        MessageIcon::Information);
    accept();
}

void TfrmTableColumnsEdit::restoreClick()
{
    if (widgets::messageBox(QStringLiteral("确定要恢复到默认的格式吗？"), QStringLiteral("恢复"), MessageIcon::Question,
                            MessageButton::Yes | MessageButton::No)
        != MessageButton::Yes)
        return;
    ClientDataSet &tmp = Data().Tmp();
    tmp.close();
    tmp.setCommandText(sql::tableColumnSettingsReset(m_objectName));
    tmp.execute();
    // Pending edits are dropped because the reset statement has already replaced the stored
    // settings.
    m_settings->cancelUpdates();
    widgets::messageBox(QStringLiteral("已恢复到默认格式，请关闭单据重新打开！"), QStringLiteral("格式恢复成功"),
                        MessageIcon::Information);
    accept();
}

void TfrmTableColumnsEdit::formClose(int)
{
    // Nothing to release when the window was never shown.
    if (!m_settings)
        return;
    // The open editor is discarded rather than committed, so closing without OK drops the value
    // being typed.
    m_grid->discardEditor();
    m_settings->close();
    m_settings->setCommandText(QString());
}

void editTableColumns(QWidget *parent, const QString &objectName, const QList<QPair<QString, int>> &columns)
{
    // Modal: the window lives on the stack and is destroyed when exec returns.
    TfrmTableColumnsEdit window(objectName, columns, parent);
    window.exec();
}

} // namespace lm::client
