/*
 * Searches the rows a dataset already holds for a text in one grid column and leaves the dataset
 * on the first match. The constructor lists the grid's columns by header and keeps each column's
 * field name in m_fieldNames at the same index. search reads the chosen field's display text row
 * by row while the dataset's controls are disabled. It puts the start row back on a miss and
 * stores the outcome in m_found. The find path closes the dialog on a match, the next path keeps
 * it open, and find returns what the user last typed and chose.
 */
#include "client/basedata/framework/TfrmFindPublic.h"

#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/DataSetModel.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/Guard.h"
#include "platform/widgets/Messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace lm::client {

namespace {

// Upper-cases ASCII letters only, as the comparison without case does.
QString asciiUpper(const QString &text)
{
    // Only a to z are shifted down by 32, so "ab中ä" becomes "AB中ä": letters outside ASCII keep
    // their case even when the case box is cleared.
    QString out = text;
    for (QChar &c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return out;
}

} // namespace

TfrmFindPublic::TfrmFindPublic(ClientDataSet &dataSet, widgets::DbGrid &grid, QWidget *parent)
    : QDialog(parent), m_dataSet(dataSet)
{
    setObjectName(QStringLiteral("frmFindPublic"));
    setWindowTitle(QStringLiteral("万能查找"));
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("edtText"));
    m_field = new QComboBox(this);
    m_field->setObjectName(QStringLiteral("cbxField"));
    widgets::DataSetModel *model = grid.dataSetModel();
    // There is one combo entry per grid column, in column order, so a combo index is also a column
    // index and an index into m_fieldNames.
    for (int column = 0; column < model->columnCount(); ++column) {
        const Field *field = model->fieldAt(column);
        m_field->addItem(model->headerData(column, Qt::Horizontal).toString());
        // A column with no field keeps an empty name, which makes search read no rows for that
        // column.
        m_fieldNames.append(field ? field->fieldName() : QString());
    }
    m_direction = new QComboBox(this);
    m_direction->setObjectName(QStringLiteral("cbxDirection"));
    // Index 1, "当前行向下", is the entry that findClicked turns into a search from the row after the
    // current one.
    m_direction->addItems({QStringLiteral("全部数据"), QStringLiteral("当前行向下")});
    m_whole = new QCheckBox(QStringLiteral("全字匹配"), this);
    m_whole->setObjectName(QStringLiteral("chkWhole"));
    m_case = new QCheckBox(QStringLiteral("区分大小写"), this);
    m_case->setObjectName(QStringLiteral("chkCase"));
    auto *findButton = new QPushButton(QStringLiteral("查  找(&F)"), this);
    findButton->setObjectName(QStringLiteral("btnFind"));
    auto *nextButton = new QPushButton(QStringLiteral("下一个(&D)"), this);
    nextButton->setObjectName(QStringLiteral("btnNext"));
    auto *cancelButton = new QPushButton(QStringLiteral("取  消(&F)"), this);
    cancelButton->setObjectName(QStringLiteral("btnCancel"));
    // With no auto-default button, Enter in the text box reaches only the returnPressed connection
    // instead of also pressing a button.
    for (QPushButton *b : {findButton, nextButton, cancelButton})
        b->setAutoDefault(false);

    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("查找内容："), this), 0, 0);
    layout->addWidget(m_text, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("查找字段："), this), 1, 0);
    layout->addWidget(m_field, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("搜索方向："), this), 2, 0);
    layout->addWidget(m_direction, 2, 1);
    layout->addWidget(m_whole, 3, 0);
    layout->addWidget(m_case, 3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(findButton);
    buttons->addWidget(nextButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons, 4, 0, 1, 2);

    connect(findButton, &QPushButton::clicked, this, widgets::guarded([this] { findClicked(); }));
    connect(m_text, &QLineEdit::returnPressed, this, widgets::guarded([this] { findClicked(); }));
    connect(nextButton, &QPushButton::clicked, this, widgets::guarded([this] { nextClicked(); }));
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmFindPublic::Result TfrmFindPublic::find(QWidget *parent, ClientDataSet &dataSet, widgets::DbGrid &grid,
                                            const QString &text, int column)
{
    TfrmFindPublic dialog(dataSet, grid, parent);
    dialog.m_text->setText(text);
    // An out-of-range column, such as -1, leaves the combo on its first entry.
    if (column >= 0 && column < dialog.m_field->count())
        dialog.m_field->setCurrentIndex(column);
    dialog.exec();
    // found comes from the last search run, so it can be true even when the user cancelled after
    // pressing 下一个.
    return {dialog.m_text->text(), dialog.m_field->currentIndex(), dialog.m_found};
}

bool TfrmFindPublic::search(bool fromNext)
{
    const int column = m_field->currentIndex();
    // value() gives an empty name for index -1, when the grid has no columns, so field stays null
    // and nothing is read.
    const QString fieldName = m_fieldNames.value(column);
    Field *field = fieldName.isEmpty() ? nullptr : m_dataSet.findField(fieldName);
    const bool caseSensitive = m_case->isChecked();
    const QString wanted = caseSensitive ? m_text->text() : asciiUpper(m_text->text());
    // Remembered so that a failed search can put the dataset back where the user was.
    const int startRow = m_dataSet.recNo();
    bool found = false;
    m_dataSet.disableControls();
    try {
        if (fromNext)
            m_dataSet.next();
        else
            m_dataSet.first();
        // When next() cannot move because the start row is the last one, the record number is
        // unchanged and the loop is skipped; for example, on row 10 of 10 nothing is read.
        const bool beyondEnd = fromNext && m_dataSet.recNo() == startRow;
        while (field && !beyondEnd && !m_dataSet.eof()) {
            const QString value = caseSensitive ? field->displayText() : asciiUpper(field->displayText());
            // A whole match needs equality, otherwise a substring is enough, so "12" matches
            // "A123". An empty text would match the first row read, which is why both button
            // handlers return early on an empty box.
            if (m_whole->isChecked() ? value == wanted : value.contains(wanted)) {
                found = true;
                break;
            }
            // moveBy returning 0 means the last row has just been checked.
            if (m_dataSet.moveBy(1) == 0)
                break;
        }
        // A start record number of 0 or less is not restored, and the dataset stays where the scan
        // ended.
        if (!found && startRow > 0)
            m_dataSet.setRecNo(startRow);
    } catch (...) {
        // The controls are re-enabled before the error is passed on, so they are not left
        // disabled.
        m_dataSet.enableControls();
        throw;
    }
    m_dataSet.enableControls();
    m_found = found;
    if (!found)
        widgets::showMessage(QStringLiteral("数据没找到，请重新输入条件!"));
    return found;
}

void TfrmFindPublic::findClicked()
{
    if (m_text->text().isEmpty())
        return;
    // Only a found row closes the dialog; a miss leaves it open after the message.
    if (search(m_direction->currentIndex() == 1))
        accept();
}

void TfrmFindPublic::nextClicked()
{
    // This always scans from the row after the current one, whatever the direction box says, and
    // it never closes the dialog.
    if (!m_text->text().isEmpty())
        search(true);
}

} // namespace lm::client
