#pragma once

#include "platform/widgets/FieldLink.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <initializer_list>
#include <optional>
#include <utility>

class QLineEdit;
class QWidget;

namespace lm {
class ClientDataSet;
class DataSource;
class Field;
namespace widgets {
class DbButtonEdit;
class DbLookupCombo;
} // namespace widgets
} // namespace lm

// Pieces the document forms (trade, inventory and cash documents) build their header, lines and
// commands from: bound controls, catalogue pickers, items and staff found by code, typed
// amounts, invoice types, and the settlement rules of a payment or receipt.
namespace lm::client {

// Whether `field` is the field `name` (case-insensitive); false for null.
bool isField(const Field *field, const char *name);
// Puts the dataset into edit unless it is already editing or inserting.
void ensureEditing(ClientDataSet &dataSet);

// An amount as typed: commas dropped; empty or not a number is 0.
double typedAmount(const QString &text);
// Lets only the keys of an amount into `edit` (digits, "-", ".", backspace), with a beep for
// others; keys without text (arrows, Tab, Enter) pass.
void acceptAmountKeysOnly(QLineEdit *edit);

// A catalogue list window (TfrmCust, TfrmVendCust, TfrmEemployee) opened as a picker; the picked
// row's key and name, or nothing when the user closed it without picking a row with a key.
std::optional<std::pair<QString, QString>> pickFromCatalogue(QWidget *parent, const QString &windowClass);
// `text` cut to what `field` holds. The documents keep their operator, salesman and handler
// in 8 characters, the user list and the staff catalogue their names in 20: a longer name is
// kept as far as it fits rather than making every save of the document fail.
QString fittedTo(const Field &field, const QString &text);
// A new document's operator (CZY): the logged-in user's name, as far as it fits.
void setOperator(ClientDataSet &header);

// An employee picked from TfrmEemployee into the header's `field` (YWY, JSR), when `edit` may
// change.
void pickEmployeeInto(QWidget *form, const widgets::DbButtonEdit *edit, ClientDataSet &header, const QString &field);
// A staff code typed into `field` (a handler, a returner) becomes the staff member's name; text
// that is no staff code stays as typed.
void staffCodeToName(Field *field);

// An item of the catalogue (HP) found by the code typed on a line: its key, name, unit and
// model, and the price columns asked for, in their order.
struct CodedItem
{
    QVariant id;      // ID
    QVariant name;    // PM
    QVariant unit;    // DW
    QVariant model;   // GG
    QVariantList prices;
};
// The item whose code (BH) is `code`, or nothing when no item has it.
std::optional<CodedItem> itemWithCode(const QString &code, const QStringList &priceColumns);

// A control of type Edit with an object name, bound to `field` of `header`.
template <typename Edit>
Edit *boundControl(const char *name, DataSource *header, const char *field)
{
    auto *edit = new Edit;
    edit->setObjectName(QLatin1String(name));
    edit->bind(header, QLatin1String(field));
    return edit;
}
// A drop-down of the data module's list `list` (ID, MC) bound to `field` of `header`.
widgets::DbLookupCombo *boundLookup(const char *name, const char *list, DataSource *header, const char *field,
                                    widgets::DataControlKind kind = widgets::DataControlKind::LookupCombo);
// Reopens the data module's lookup lists so they are as stored now (another window may have
// changed them).
void refreshLists(std::initializer_list<const char *> lists);
// Writes the name the list `list` shows for the key in `key` into the header column `column`.
void showListName(ClientDataSet &header, const char *column, const char *list, const Field *key);

// The invoice types in their order (FPLX = position + 1) and the tax rate (%) of each:
// 收据 0, 普通发票 3, 增值税发票 17; an unknown text 0.
const QStringList &invoiceTypes();
double invoiceTypeTaxRate(const QString &invoiceType);

// The amount rules of a payment or receipt header on leaving one of its amount fields:
// 结算金额 YFJE, 实付(实收)金额 FKJE, 折扣率% ZK, 折扣额 ZKJE. Leaving YFJE: FKJE := YFJE × ZK / 100
// in cents, ZKJE := YFJE − FKJE; FKJE: ZKJE := YFJE − FKJE, ZK := FKJE / YFJE × 100 (4 places);
// ZK: FKJE := YFJE × ZK / 100 rounded half up to cents, ZKJE := YFJE − FKJE; ZKJE: FKJE :=
// YFJE − ZKJE, ZK as for FKJE. The header is put into edit.
void applySettlementRule(ClientDataSet &header, const QString &fieldName);
// Spreads `amount` over the lines from the first: each line's FKJE takes up to its open
// amount (the field `openField`) until the amount is used up; later lines take 0. Returns to
// the first line.
void distributeSettlement(ClientDataSet &lines, double amount, const QString &openField);

} // namespace lm::client
