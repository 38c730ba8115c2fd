/*
 * Helpers the document forms share for their header, lines and controls, working on ClientDataSet
 * fields and the lists of the global data module. An event filter limits edits to amount keys.
 * Catalogue pickers, staff and item lookups turn codes into keys and names. fittedTo trims every
 * text written into a sized field. Invoice types map by position to tax rates. The settlement
 * rules keep a header's YFJE, FKJE, ZK and ZKJE consistent and spread a paid amount over the
 * lines.
 */
#include "client/documents/form/DocumentFormTools.h"

#include "client/basedata/framework/TfrmComJbzl.h"
#include "client/data/AppContext.h"
#include "client/data/SharedData.h"
#include "client/data/TData.h"
#include "client/data/sql/Accounts.h"
#include "client/data/sql/Documents.h"
#include "client/data/ui/DataUiFunctions.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/DbButtonEdit.h"
#include "platform/widgets/DbLookupCombo.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/WindowRegistry.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <cmath>

namespace lm::client {

namespace {

// Passes the first character of each key press with text to NumericKeyFilter by reference; if it
// comes back null the press is swallowed, otherwise it reaches the edit. It is parented to the
// edit, so it is deleted with it.
class AmountKeys : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto *key = static_cast<QKeyEvent *>(event);
        // Presses without text and the Return, Enter, Tab and Escape keys return false, so the
        // edit still handles navigation and commit.
        if (key->text().isEmpty() || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter
            || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Escape)
            return false;
        QChar typed = key->text().at(0);
        NumericKeyFilter(typed);
        return typed.isNull();
    }
};

// Rounds to two places by printing with %.2f and parsing the text back, e.g. 3.14159 becomes
// "3.14" and then 3.14.
double cents(double value)
{
    return QString::asprintf("%.2f", value).toDouble();
}

} // namespace

bool isField(const Field *field, const char *name)
{
    return field && field->fieldName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

void ensureEditing(ClientDataSet &dataSet)
{
    if (!dataSet.isEditing())
        dataSet.edit();
}

double typedAmount(const QString &text)
{
    return QString(text).remove(u',').trimmed().toDouble();
}

void acceptAmountKeysOnly(QLineEdit *edit)
{
    edit->installEventFilter(new AmountKeys(edit));
}

std::optional<std::pair<QString, QString>> pickFromCatalogue(QWidget *parent, const QString &windowClass)
{
    // A registered window that is not a TfrmComJbzl is deleted and the user told it is not
    // available. Otherwise it runs modally as a picker and is deleted once the key and name have
    // been read.
    QWidget *window = widgets::WindowRegistry::instance().create(windowClass, parent);
    auto *list = qobject_cast<TfrmComJbzl *>(window);
    if (!list) {
        delete window;
        ShowNotYetAvailable();
        return std::nullopt;
    }
    list->SetSelectMode(true);
    list->exec();
    std::optional<std::pair<QString, QString>> picked;
    if (list->Selected && !list->PickedKey.isEmpty())
        picked = std::make_pair(list->PickedKey, list->PickedName);
    delete list;
    return picked;
}

QString fittedTo(const Field &field, const QString &text)
{
    // A size of 0 or less puts no limit on the text. With size 8 and a 10-character text, the
    // first 8 are kept, or 7 when the 8th is a high surrogate.
    const int size = field.size();
    if (size <= 0 || text.size() <= size)
        return text;
    // A character outside the basic plane is not cut in half.
    return text.left(text.at(size - 1).isHighSurrogate() ? size - 1 : size);
}

void setOperator(ClientDataSet &header)
{
    // The header must have a CZY field, since the result of fieldByName is dereferenced unchecked.
    Field *operatorField = header.fieldByName(QStringLiteral("CZY"));
    operatorField->setAsString(fittedTo(*operatorField, appContext().UserName));
}

void pickEmployeeInto(QWidget *form, const widgets::DbButtonEdit *edit, ClientDataSet &header, const QString &field)
{
    // A read-only link stops before the picker opens, and the header is put into edit only after a
    // row was picked, so a cancelled pick changes nothing.
    if (!edit->fieldLink()->canModify())
        return;
    const auto picked = pickFromCatalogue(form, QStringLiteral("TfrmEemployee"));
    if (!picked)
        return;
    ensureEditing(header);
    Field *target = header.fieldByName(field);
    target->setAsString(fittedTo(*target, picked->first));
}

void staffCodeToName(Field *field)
{
    // The name is the first column of the first row found, fitted to the field. It is written only
    // when it is non-empty and differs, so unmatched text and an unchanged name leave the field
    // unmodified.
    PooledDataSet staff(Data());
    staff->setCommandText(sql::staffNameWithCode(field->asString()));
    staff->open();
    const QString name = staff->isEmpty() ? QString() : fittedTo(*field, staff->field(0)->asString());
    if (!name.isEmpty() && name != field->asString())
        field->setAsString(name);
}

std::optional<CodedItem> itemWithCode(const QString &code, const QStringList &priceColumns)
{
    PooledDataSet item(Data());
    item->setCommandText(sql::itemByCode(code));
    item->open();
    if (item->isEmpty())
        return std::nullopt;
    CodedItem found{.id = item->fieldByName(QStringLiteral("ID"))->value(),
                    .name = item->fieldByName(QStringLiteral("PM"))->value(),
                    .unit = item->fieldByName(QStringLiteral("DW"))->value(),
                    .model = item->fieldByName(QStringLiteral("GG"))->value(),
                    .prices = {}};
    // Every requested price column must exist in the item query, since fieldByName is dereferenced
    // unchecked.
    for (const QString &column : priceColumns)
        found.prices.append(item->fieldByName(column)->value());
    return found;
}

widgets::DbLookupCombo *boundLookup(const char *name, const char *list, DataSource *header, const char *field,
                                    widgets::DataControlKind kind)
{
    // Created without a parent, so the caller's layout takes ownership; the list is keyed by ID
    // and shows MC.
    auto *combo = new widgets::DbLookupCombo(nullptr, kind);
    combo->setObjectName(QLatin1String(name));
    combo->bind(header, QLatin1String(field));
    combo->setListSource(&Data().dataSource(QLatin1String(list)), QStringLiteral("ID"), QStringLiteral("MC"));
    return combo;
}

void refreshLists(std::initializer_list<const char *> lists)
{
    for (const char *list : lists) {
        ClientDataSet &dataSet = Data().dataSet(QLatin1String(list));
        // Lists already open are refreshed, closed ones are opened, so each ends up active.
        if (dataSet.isActive())
            dataSet.refresh();
        else
            dataSet.open();
    }
}

void showListName(ClientDataSet &header, const char *column, const char *list, const Field *key)
{
    header.fieldByName(QLatin1String(column))
        ->setAsString(Data()
                          .dataSet(QLatin1String(list))
                          .lookup(QStringLiteral("ID"), key->value(), QStringLiteral("MC"))
                          .toString());
}

const QStringList &invoiceTypes()
{
    // The order matters: invoiceTypeTaxRate reads its rate by the same position.
    static const QStringList types = {QStringLiteral("收据"), QStringLiteral("普通发票"), QStringLiteral("增值税发票")};
    return types;
}

double invoiceTypeTaxRate(const QString &invoiceType)
{
    static const double rates[] = {0, 3, 17};
    const qsizetype index = invoiceTypes().indexOf(invoiceType);
    // indexOf gives -1 for an unknown text, which maps to 0; "普通发票" is at position 1 and gets 3.
    return index < 0 ? 0 : rates[index];
}

void applySettlementRule(ClientDataSet &header, const QString &fieldName)
{
    ensureEditing(header);
    Field *settle = header.fieldByName(QStringLiteral("YFJE"));
    Field *paid = header.fieldByName(QStringLiteral("FKJE"));
    Field *rate = header.fieldByName(QStringLiteral("ZK"));
    Field *discount = header.fieldByName(QStringLiteral("ZKJE"));
    // Leaves ZK unchanged when YFJE is 0 or FKJE is 0, so there is no division by zero and no zero
    // rate written over a real one.
    const auto rateFromPaid = [&] {
        if (settle->asFloat() != 0 && paid->asFloat() / settle->asFloat() * 100 != 0)
            rate->setAsFloat(QString::asprintf("%.4f", paid->asFloat() / settle->asFloat() * 100).toDouble());
    };
    // For example YFJE 200 and ZK 85: leaving YFJE gives FKJE 170 and ZKJE 30. Leaving FKJE after
    // typing 150 gives ZKJE 50 and ZK 75. Any other field name only puts the header into edit.
    if (fieldName.compare(QLatin1String("YFJE"), Qt::CaseInsensitive) == 0) {
        paid->setAsFloat(cents(rate->asFloat() * settle->asFloat() / 100));
        discount->setAsFloat(settle->asFloat() - paid->asFloat());
    } else if (fieldName.compare(QLatin1String("FKJE"), Qt::CaseInsensitive) == 0) {
        discount->setAsFloat(settle->asFloat() - paid->asFloat());
        rateFromPaid();
    } else if (fieldName.compare(QLatin1String("ZK"), Qt::CaseInsensitive) == 0) {
        const double value = cents(settle->asFloat() * rate->asFloat() / 100);
        // The cents value is rounded again half up to the cent by truncating value × 100 +
        // 0.5000001, then ZKJE follows from it.
        paid->setAsFloat(std::trunc(value * 100 + 0.5000001) / 100);
        discount->setAsFloat(settle->asFloat() - paid->asFloat());
    } else if (fieldName.compare(QLatin1String("ZKJE"), Qt::CaseInsensitive) == 0) {
        paid->setAsFloat(settle->asFloat() - discount->asFloat());
        rateFromPaid();
    }
}

void distributeSettlement(ClientDataSet &lines, double amount, const QString &openField)
{
    // A read-only, closed or empty lines dataset is left as it is.
    if (lines.isReadOnly() || !lines.isActive() || lines.isEmpty())
        return;
    double rest = amount;
    // Every line is edited and posted, even one whose FKJE ends up 0. For example 150 over open
    // amounts 100, 80 and 30 gives 100, 50 and 0. An amount beyond the total open is not placed on
    // any line.
    for (lines.first(); !lines.eof(); lines.next()) {
        lines.edit();
        const double open = lines.fieldByName(openField)->asFloat();
        Field *payment = lines.fieldByName(QStringLiteral("FKJE"));
        if (open >= rest) {
            payment->setAsFloat(rest);
            rest = 0;
        } else {
            payment->setAsFloat(open);
            rest -= open;
        }
        lines.post();
    }
    lines.first();
}

} // namespace lm::client
