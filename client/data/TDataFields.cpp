// The columns of TData's datasets: calculated columns, display formats, texts of coded
// columns and the lookup lists opened before a dataset.

#include "client/data/TData.h"

#include "client/data/SharedData.h"
#include "client/data/sql/DataModule.h"
#include "platform/core/FloatFormat.h"
#include "platform/core/Gbk.h"
#include "platform/core/StrUtil.h"

#include <initializer_list>

namespace lm::client {

namespace {

// Display formats shared by the money and quantity columns below.
const QString kMoney = QStringLiteral("#,0.00");
const QString kQuantity = QStringLiteral("#,0.###");

// Compares case-insensitively; an empty list matches nothing.
bool isOneOf(const QString &name, std::initializer_list<const char *> names)
{
    for (const char *candidate : names)
        if (name.compare(QLatin1String(candidate), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A number of the row being read; a column the query left out counts as 0.
double numberOf(const ClientDataSet &dataSet, const char *column)
{
    const Field *field = dataSet.findField(QLatin1String(column));
    return field ? field->asFloat() : 0.0;
}

// The tests run in order and the first match wins, so the item datasets' own rules come before the
// shared lists. JJ gets kMoney in HpHelp, kQuantity in Hp and no format anywhere else. Dataset
// names are compared case-sensitively, column names not. An empty result leaves the field's format
// unset.
QString displayFormatFor(const QString &dataSet, const QString &column)
{
    if (dataSet == QLatin1String("HpHelp")) {
        if (isOneOf(column, {"JJ", "JJJ", "JQJ"}))
            return kMoney;
        if (isOneOf(column, {"SX", "XX", "aZKCL"}))
            return QStringLiteral("0.##");
    }
    if (dataSet == QLatin1String("Hp") && isOneOf(column, {"JJ", "JJJ", "JQJ", "SX", "XX", "aZKCL"}))
        return kQuantity;
    // Money shows as money everywhere, the settlement amounts of payments and receipts too.
    if (isOneOf(column, {"JE", "QCJE", "QMJE", "YXJE", "aSJJE", "JEA", "JEB", "ZJE", "BCJE", "cJE", "JBGZ", "YFJE",
                         "FKJE", "YSJE", "ZKJE", "XFJE", "XSJE", "aWFJE", "aWSJE"}))
        return kMoney;
    if (isOneOf(column, {"SL", "DJ", "JDJ", "QCS", "JCS", "SJ", "THSL", "aSHSL", "aYTSL", "QCJQJ"}))
        return kQuantity;
    if (isOneOf(column, {"aMSSL", "aMTSL"}))
        return QStringLiteral("#,#.###");
    if (isOneOf(column, {"NSL"}))
        return QStringLiteral("0.#");
    if (isOneOf(column, {"ZK"}))
        return QStringLiteral("#.0000");
    if (isOneOf(column, {"XYED"}))
        return QStringLiteral("#,#.##");
    return {};
}

using GetText = std::function<void(Field &, QString &, bool)>;

// Builds the text table once and copies it into the handler. A null field shows nothing, and so
// does a value outside the list, such as 9.
GetText choiceText(std::initializer_list<std::pair<int, const char *>> choices)
{
    QHash<qint64, QString> texts;
    for (const auto &[value, text] : choices)
        texts.insert(value, QString::fromUtf8(text));
    return [texts](Field &field, QString &text, bool) {
        text = field.isNull() ? QString() : texts.value(field.asInteger());
    };
}

using SetText = std::function<void(Field &, const QString &)>;

// A Yes/No column shown as two texts; set through Field::setText (a radio group choosing one
// of them) the texts store true and false, anything else is parsed as usual.
std::pair<GetText, SetText> yesNoTexts(const char *yes, const char *no)
{
    const QString yesText = QString::fromUtf8(yes);
    const QString noText = QString::fromUtf8(no);
    return {[yesText, noText](Field &field, QString &text, bool) { text = field.asBoolean() ? yesText : noText; },
            [yesText, noText](Field &field, const QString &text) {
                // Only these two exact texts turn into booleans, so a typed "1" or "true" still
                // goes through the field's own string parsing.
                if (text == yesText || text == noText)
                    field.setAsBoolean(text == yesText);
                else
                    field.setAsString(text);
            }};
}

GetText percentText()
{
    // The number keeps the field's own display format and gets a trailing "%". applyFieldRule sets
    // that format before it sets this handler, so for NSL it is the "0.#" from displayFormatFor.
    return [](Field &field, QString &text, bool) {
        text = field.isNull() ? QString() : formatFloat(field.asFloat(), field.displayFormat()) + u'%';
    };
}

// The caption indented by four blanks per menu level, cut to the 50 bytes the column holds.
GetText menuCaptionText()
{
    // With mLevel 2 the caption gets eight leading blanks; a dataset without an mLevel column gets
    // no indent.
    return [](Field &field, QString &text, bool) {
        const Field *level = field.dataSet()->findField(QStringLiteral("mLevel"));
        const int blanks = level ? int(level->asInteger()) : 0;
        text = gbkLeft(RepeatString(QStringLiteral("    "), blanks) + field.asString(), 50);
    };
}

// These are the document headers whose uFlag applyFieldRule shows as an audit state.
bool isDocumentHeader(const QString &dataSet)
{
    return isOneOf(dataSet, {"Cgfkzb", "Cgshzb", "Cgthzb", "Xskdzb", "Xsthzb", "Xsskzb", "Llzb", "Tlzb", "Cpjczb",
                             "Kcpdzb", "Ckdbzb", "Qtkcbdzb", "Fykzzb", "Qtsrzb"});
}

// A float column computed from the current row by the formula; the caller adds any label and
// format.
FieldDef calculated(const char *name, std::function<QVariant(ClientDataSet &)> formula)
{
    FieldDef def;
    def.name = QString::fromLatin1(name);
    def.type = FieldType::Float;
    def.kind = FieldKind::Calculated;
    def.formula = std::move(formula);
    return def;
}

// A text column of size 50 with no formula; a caller may give it one, as cDDBH does.
FieldDef internalText(const char *name)
{
    FieldDef def;
    def.name = QString::fromLatin1(name);
    def.type = FieldType::String;
    def.kind = FieldKind::InternalCalc;
    def.size = 50;
    return def;
}

} // namespace

void TData::addCalculatedFields(ClientDataSet &dataSet)
{
    const QString name = dataSet.name();
    if (isOneOf(name, {"Cgdd", "Cgth", "Xsdd", "Xsth", "Cgsh", "Xskd", "Ll", "Tl", "Cpjc", "Kcpd", "Ckdb",
                       "Qtkcbd", "Thgc", "Chtj"})) {
        // DJ 10, SL 3 and NSL 13 give 10 × 3 × (13/100 + 1) = 33.9 for these six names. Chtj with
        // JDJ 8 gives (10 − 8) × 3 = 6, and the other names give 10 × 3 = 30. Only the Chtj test
        // is case-sensitive.
        FieldDef amount;
        if (isOneOf(name, {"Cgdd", "Cgth", "Xsdd", "Xsth", "Cgsh", "Xskd"})) {
            amount = calculated("cJE", [](ClientDataSet &ds) -> QVariant {
                return numberOf(ds, "DJ") * numberOf(ds, "SL") * (numberOf(ds, "NSL") / 100 + 1);
            });
        } else if (name == QLatin1String("Chtj")) {
            amount = calculated("cJE", [](ClientDataSet &ds) -> QVariant {
                return (numberOf(ds, "DJ") - numberOf(ds, "JDJ")) * numberOf(ds, "SL");
            });
        } else {
            amount = calculated("cJE", [](ClientDataSet &ds) -> QVariant {
                return numberOf(ds, "DJ") * numberOf(ds, "SL");
            });
        }
        amount.displayLabel = QStringLiteral("金额");
        amount.displayFormat = kMoney;
        dataSet.addField(amount);
    }
    if (name == QLatin1String("Xssk"))
        dataSet.addField(calculated("aWSJE", [](ClientDataSet &ds) -> QVariant {
            return numberOf(ds, "JE") - numberOf(ds, "YSJE");
        }));
    if (name == QLatin1String("Cgfk"))
        dataSet.addField(calculated("aWFJE", [](ClientDataSet &ds) -> QVariant {
            return numberOf(ds, "JE") - numberOf(ds, "YFJE");
        }));
    if (isOneOf(name, {"Cgsh", "Xskd"})) {
        FieldDef orderNumber = internalText("cDDBH");
        // The formula captures this TData, and orderNumberOf runs its lookup through QueryScalar
        // on it.
        orderNumber.formula = [this](ClientDataSet &ds) { return orderNumberOf(ds); };
        dataSet.addField(orderNumber);
    }
    if (isOneOf(name, {"Hp", "HpHelp"}))
        dataSet.addField(internalText("cHPLBMC"));
    if (name == QLatin1String("Yg")) {
        dataSet.addField(internalText("cBMMC"));
        dataSet.addField(internalText("cYGLBMC"));
    }
}

// A line's order number is looked up once; later changes of DDID leave it as it is.
QVariant TData::orderNumberOf(ClientDataSet &lines)
{
    // Without a DDID column, or with DDID 0, the line has no order and shows an empty number.
    const Field *orderId = lines.findField(QStringLiteral("DDID"));
    if (!orderId || orderId->asInteger() == 0)
        return QString();
    const Field *self = lines.findField(QStringLiteral("cDDBH"));
    if (self && !self->asString().isEmpty())
        return self->value();
    // Otherwise sql::orderNumber for this DDID fetches the number as a single value.
    return QueryScalar(*this, sql::orderNumber(orderId->asInteger()));
}

void TData::addPreloading(ClientDataSet &dataSet)
{
    const QString name = dataSet.name();
    // Names the lookup datasets that must be open before this one; they open in list order, for
    // example Sfkfs before Ck.
    QStringList first;
    if (isOneOf(name, {"Cgshzb", "Xskdzb", "Cgthzb", "Xsthzb"}))
        first = {QStringLiteral("Sfkfs"), QStringLiteral("Ck")};
    else if (isOneOf(name, {"Cgfkzb", "Xsskzb", "Fykzzb", "Qtsrzb"}))
        first = {QStringLiteral("Sfkfs")};
    else if (isOneOf(name, {"Llzb", "Tlzb", "Cpjczb", "Kcpdzb", "Ckdbzb"}))
        first = {QStringLiteral("Ck")};
    else if (name == QLatin1String("Qtkcbdzb"))
        first = {QStringLiteral("Ck"), QStringLiteral("Qtkcbdlx")};
    else if (isOneOf(name, {"Yhckqk", "Sfkfs"}))
        first = {QStringLiteral("Zh")};
    // Datasets with no lookups keep their beforeOpen handler as it was.
    if (first.isEmpty())
        return;
    dataSet.events().beforeOpen = [this, first](ClientDataSet &) {
        for (const QString &lookup : first) {
            ClientDataSet &list = this->dataSet(lookup);
            // Lists that are already open are not reopened, so later opens of the dataset only run
            // the checks.
            if (!list.isActive())
                list.open();
        }
    };
}

void TData::prepareFields(ClientDataSet &dataSet)
{
    // The rules work on the dataset's current fields, so a closed dataset is skipped.
    if (!dataSet.isActive())
        return;
    for (Field *field : dataSet.fields())
        if (field->kind() == FieldKind::Data && field->displayFormat().isEmpty() && !field->events().onGetText)
            applyFieldRule(dataSet.name(), *field);
}

void TData::applyFieldRule(const QString &dataSetName, Field &field)
{
    const QString column = field.fieldName();
    // Formats go to numeric fields only, so a text column named like a money column gets none.
    if (field.isNumeric()) {
        const QString format = displayFormatFor(dataSetName, column);
        if (!format.isEmpty())
            field.setDisplayFormat(format);
    }

    GetText text;
    SetText textBack;
    // The rules are tried in order, and only the first match sets handlers.
    if ((dataSetName == QLatin1String("Hphsff") && isOneOf(column, {"LB"}))
        || (isOneOf(dataSetName, {"Hp", "HpHelp"}) && isOneOf(column, {"HPSXID"}))) {
        text = choiceText({{1, "库存商品"}, {2, "服务/劳务"}, {3, "其它收入"}, {4, "其它支出"}, {5, "折扣"}});
    } else if (isOneOf(column, {"NSL"})
               && isOneOf(dataSetName, {"Cgdd", "Cgsh", "Cgth", "Xsdd", "Xskd", "Xsth", "XsThgc"})) {
        text = percentText();
    } else if (dataSetName == QLatin1String("Zh") && isOneOf(column, {"YHL"})) {
        std::tie(text, textBack) = yesNoTexts("银行存款类", "现金类");
    } else if (isOneOf(dataSetName, {"Srzclb", "SrzclbHelp"}) && isOneOf(column, {"SRL"})) {
        std::tie(text, textBack) = yesNoTexts("收入类", "支出类");
    } else if (dataSetName == QLatin1String("Qtkcbdlx") && isOneOf(column, {"RKL"})) {
        std::tie(text, textBack) = yesNoTexts("入库类", "出库类");
    } else if (dataSetName == QLatin1String("Qtkcbdlx") && isOneOf(column, {"THBZ"})) {
        std::tie(text, textBack) = yesNoTexts("需要", "不需要");
    } else if (dataSetName == QLatin1String("Yg") && isOneOf(column, {"JSFF"})) {
        text = choiceText({{1, "月薪"}, {2, "计件"}});
    } else if (isDocumentHeader(dataSetName) && isOneOf(column, {"uFlag"})) {
        // Audited means every audit level is done, whatever the number of levels.
        text = [this](Field &field, QString &shown, bool) {
            // With 2 audit levels, uFlag 2 shows the audited text, while 0 or 1 shows the draft
            // text.
            shown = field.asInteger() == m_auditLevels ? QStringLiteral("审核") : QStringLiteral("草稿");
        };
    } else if (dataSetName == QLatin1String("AppMenu") && isOneOf(column, {"mCaption"})) {
        text = menuCaptionText();
    }
    // A handler is assigned only when a rule gave one, so a get-text rule without a set-text
    // leaves onSetText as it was.
    if (text)
        field.events().onGetText = std::move(text);
    if (textBack)
        field.events().onSetText = std::move(textBack);
}

} // namespace lm::client
