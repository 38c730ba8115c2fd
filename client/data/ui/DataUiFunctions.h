#pragma once

#include <QChar>
#include <QString>

class QComboBox;
class QPainter;
class QRect;

namespace lm {
class ClientDataSet;
namespace widgets {
class DbGrid;
}
}

namespace lm::client {

class TData;

// Said by a command whose window this build does not have: "该功能尚未提供，请等待以后的版本。"
// in a box titled "提示".
QString notYetAvailableText();
void ShowNotYetAvailable();

// The delete-reference check: when the row is used elsewhere, shows why in a warning box
// titled "资料删除失败" and returns true. Codes as dataReferencedMessage().
bool CheckDataReferenced(TData &data, const QString &code, const QString &id);

// A document's ID from its number (see billNoId); an empty number shows "单号格式错误！" and
// gives 0. Other bad numbers raise DataError.
int BillNoToId(const QString &number);

// For amount fields: lets backspace, "-", "." and the digits through; any other key is
// swallowed (becomes a null character) with a beep.
void NumericKeyFilter(QChar &key);

// Fills a drop-down with the code list `name` when it holds fewer than 2 entries, and always
// for units of measure ("计量单位"), which are reloaded every time.
void LoadCodeListOnce(QComboBox *combo, const QString &name, ClientDataSet &ds);

// LoadCodeListOnce with the list that belongs to the drop-down's object name: DW, MZ, XL,
// ZW, JSZC, PYXS, LYLY, ZY, XLLB, ZZMM; any other name gives the empty list name.
void LoadCodeListFor(QComboBox *combo, ClientDataSet &ds);
QString codeListNameFor(const QString &controlName);

// Creates the window registered under `className` (with the hourglass meanwhile), shows it
// modally and destroys it; true when it closed with OK. DataError when no such window is
// registered.
bool ShowModalForm(const QString &className);

// The first grid column showing the field `name` (compared without regard to case, blanks
// included); -1 when there is none or the name is blank. Title clicks sort through
// DbGrid::toggleSort.
int FindGridColumn(const widgets::DbGrid &grid, const QString &name);

// Draws text in a grid cell: vertically centred; alignment 0 left (2 pixels in), 1 right
// (2 pixels in), 2 centred; other alignments draw nothing. The text is clipped to the cell.
void DrawCellText(QPainter &painter, int alignment, const QRect &rect, const QString &text);

} // namespace lm::client
