/*
 * Helpers that the client's windows call: warning and information boxes through
 * widgets::messageBox, a key filter for amount fields, code-list filling for combo boxes, modal
 * opening of registered windows, grid column lookup, and cell text painting. Each function works
 * on its arguments and the widget singletons it calls, without keeping state of its own.
 */
#include "client/data/ui/DataUiFunctions.h"

#include "client/data/BusinessFunctions.h"
#include "client/data/SharedData.h"
#include "platform/core/Errors.h"
#include "platform/dataset/Field.h"
#include "platform/widgets/DataSetModel.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/Desktop.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/WaitCursor.h"
#include "platform/widgets/WindowRegistry.h"

#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QPainter>
#include <QRect>

#include <memory>

namespace lm::client {

QString notYetAvailableText()
{
    return QStringLiteral("该功能尚未提供，请等待以后的版本。");
}

void ShowNotYetAvailable()
{
    widgets::messageBox(notYetAvailableText(), QStringLiteral("提示"), widgets::MessageIcon::Information);
}

bool CheckDataReferenced(TData &data, const QString &code, const QString &id)
{
    const QString message = dataReferencedMessage(data, code, id);
    // An empty message from dataReferencedMessage means the row is not referenced, so no box is
    // shown.
    if (message.isEmpty())
        return false;
    widgets::messageBox(message, QStringLiteral("资料删除失败"), widgets::MessageIcon::Warning);
    return true;
}

int BillNoToId(const QString &number)
{
    if (number.isEmpty()) {
        widgets::showMessage(QStringLiteral("单号格式错误！"));
        return 0;
    }
    // Non-empty numbers go to billNoId, which raises for numbers it cannot read.
    return billNoId(number);
}

void NumericKeyFilter(QChar &key)
{
    if (key == u'\b' || key == u'-' || key == u'.' || (key >= u'0' && key <= u'9'))
        return;
    // The caller learns to drop the key from the cleared character, not from a return value.
    key = QChar();
    widgets::desktop().beep();
}

void LoadCodeListOnce(QComboBox *combo, const QString &name, ClientDataSet &ds)
{
    // Example: a combo already holding two names keeps them unless it is the units list; with zero
    // or one entry it is cleared and refilled.
    if (combo->count() >= 2 && name != QStringLiteral("计量单位"))
        return;
    combo->clear();
    QStringList entries;
    LoadCodeList(entries, name, ds);
    combo->addItems(entries);
}

QString codeListNameFor(const QString &controlName)
{
    static const std::pair<const char *, const char *> lists[] = {
        {"DW", "计量单位"}, {"MZ", "民族"},     {"XL", "学历"},     {"ZW", "职务"},       {"JSZC", "技术职称"},
        {"PYXS", "聘用形式"}, {"LYLY", "录用来源"}, {"ZY", "专业"}, {"XLLB", "学历类别"}, {"ZZMM", "政治面貌"},
    };
    // Exact, case-sensitive match on the object name; no match gives a null name.
    for (const auto &[name, list] : lists)
        if (controlName == QLatin1String(name))
            return QString::fromUtf8(list);
    return QString();
}

void LoadCodeListFor(QComboBox *combo, ClientDataSet &ds)
{
    LoadCodeListOnce(combo, codeListNameFor(combo->objectName()), ds);
}

bool ShowModalForm(const QString &className)
{
    std::unique_ptr<QWidget> window;
    {
        // The wait cursor lives only while the window is built, so it is gone before the modal
        // loop starts.
        widgets::WaitCursor wait;
        window.reset(widgets::WindowRegistry::instance().create(className));
    }
    // A null or non-dialog widget gives null here; the unique_ptr still deletes the window when
    // the throw leaves, as it does after exec.
    auto *dialog = qobject_cast<QDialog *>(window.get());
    if (!dialog)
        throw DataError(QStringLiteral("没有可以打开的窗口'%1'").arg(className));
    return dialog->exec() == QDialog::Accepted;
}

int FindGridColumn(const widgets::DbGrid &grid, const QString &name)
{
    // The blank check trims, but the comparison below uses the name as given.
    if (name.trimmed().isEmpty())
        return -1;
    const widgets::DataSetModel *model = grid.dataSetModel();
    for (int column = 0; column < model->columnCount(); ++column) {
        const Field *field = model->fieldAt(column);
        // Columns without a field are skipped.
        if (field && field->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return column;
    }
    return -1;
}

void DrawCellText(QPainter &painter, int alignment, const QRect &rect, const QString &text)
{
    const QFontMetrics metrics = painter.fontMetrics();
    const int width = metrics.horizontalAdvance(text);
    int x;
    switch (alignment) {
    case 0:
        x = rect.left() + 2;
        break;
    case 1:
        // rect.right() is the last pixel, so right() + 1 is the edge; the text ends 2 pixels
        // before it. For left 10 and width 100, right is 109 and the text ends at 108.
        x = rect.right() + 1 - width - 2;
        break;
    case 2:
        x = rect.left() + (rect.width() - width) / 2;
        break;
    default:
        return;
    }
    // y is the top of a vertically centred line; drawText takes a baseline, hence the added
    // ascent.
    const int y = rect.top() + (rect.height() - metrics.height()) / 2;
    // save and restore keep the clip from affecting later painting.
    painter.save();
    painter.setClipRect(rect);
    painter.drawText(x, y + metrics.ascent(), text);
    painter.restore();
}

} // namespace lm::client
