/*
 * Builds the item edit form over the HpHelp data source and supplies the item hooks the
 * TfrmComEdit base calls. The constructor binds every control to that source and wires the
 * signals; FormShow opens the lookup datasets and the item dataset before handing over to the
 * base. While editing, field changes (sDataChange) and focus moves fill dependent fields such as
 * the category name, the mnemonic and the prices, going through editing() to put EditDataSet into
 * edit mode first. Before a save IsValidRecord and IsDuplicate can refuse the record; after it
 * MyAfterApplyUpdates rereads the stock and may post and apply a second change.
 */
#include "client/basedata/items/TfrmItemEdit.h"

#include "client/basedata/framework/ApplyChanges.h"
#include "client/basedata/framework/TSearchModalFrm.h"
#include "client/basedata/items/ItemFields.h"
#include "client/data/SharedData.h"
#include "client/data/TData.h"
#include "client/data/sql/BaseData.h"
#include "client/data/sql/Items.h"
#include "client/data/ui/DataUiFunctions.h"
#include "platform/core/Pinyin.h"
#include "platform/core/Value.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"
#include "platform/widgets/DbButtonEdit.h"
#include "platform/widgets/DbCheckBox.h"
#include "platform/widgets/DbComboBox.h"
#include "platform/widgets/DbEdit.h"
#include "platform/widgets/Messages.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>

namespace lm::client {

namespace {

// Data() hands out both the data source the controls bind to and the dataset FormShow opens under
// this one name, so the picker's list and this form share one dataset.
const QString kItems = QStringLiteral("HpHelp");

bool isField(const Field *field, const char *name)
{
    // Compared without regard to case, so a field name reported in any case still matches.
    return field->fieldName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// A row of the form holding several controls side by side.
QWidget *row(QWidget *parent, std::initializer_list<QWidget *> controls)
{
    auto *holder = new QWidget(parent);
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget *control : controls) {
        // Reparenting into the holder makes the holder own the controls, which were first created
        // with the form as parent.
        control->setParent(holder);
        layout->addWidget(control);
    }
    // The trailing stretch keeps the controls at their own width, packed to the left of the row.
    layout->addStretch();
    return holder;
}

} // namespace

TfrmItemEdit::TfrmItemEdit(QWidget *parent)
    : TfrmComEdit(parent)
{
    setObjectName(QStringLiteral("frmItemEdit"));
    // Every bound control below takes this same source; edit() asks Data() for it again by the
    // same name.
    DataSource *source = &Data().dataSource(kItems);
    RzDBEdit_ID->bind(source, QStringLiteral("BH"));
    m_name = edit("edtPM", "PM");
    m_mnemonic = edit("edtS1", "S1");
    m_purchasePrice = edit("edtJJ", "JJ");

    m_category = new widgets::DbButtonEdit(this);
    m_category->setObjectName(QStringLiteral("edtHPLBMC"));
    m_category->bind(source, QStringLiteral("aHPLBMC"));
    // The name follows the chosen category; typed, it would name none.
    m_category->fieldLink()->setReadOnly(true);
    btnNewCategory = new QPushButton(QStringLiteral("新增货品类别"), this);
    btnNewCategory->setObjectName(QStringLiteral("btnNewItemType"));
    // Not an auto-default button, so pressing Enter in the form does not trigger it.
    btnNewCategory->setAutoDefault(false);
    m_unit = new widgets::DbComboBox(this);
    // The code list of a drop-down follows from its name.
    m_unit->setObjectName(QStringLiteral("DW"));
    m_unit->bind(source, QStringLiteral("DW"));
    btnNewUnit = new QPushButton(QStringLiteral("新增计量单位"), this);
    btnNewUnit->setObjectName(QStringLiteral("btnNewUnit"));
    btnNewUnit->setAutoDefault(false);
    const auto checkBox = [this, source](const char *name, const char *text, const char *field) {
        auto *box = new widgets::DbCheckBox(QString::fromUtf8(text), this);
        box->setObjectName(QString::fromLatin1(name));
        box->bind(source, QString::fromLatin1(field));
        return box;
    };

    addField(QStringLiteral("货品编号"), RzDBEdit_ID);
    addField(QStringLiteral("条行码"), edit("edtBARCODE", "BARCODE"));
    addField(QStringLiteral("货品名称"), m_name);
    addField(QStringLiteral("助记码"), m_mnemonic);
    addField(QStringLiteral("货品类别"), row(this, {m_category, btnNewCategory}));
    addField(QStringLiteral("计量单位"), row(this, {m_unit, btnNewUnit}));
    addField(QStringLiteral("货品规格"), edit("edtGG", "GG"));
    addField(QStringLiteral("采购价格"), m_purchasePrice);
    addField(QStringLiteral("零售价格"), edit("edtJQJ", "JQJ"));
    addField(QStringLiteral("销售价格"), edit("edtJJJ", "JJJ"));
    // The three flags share one unlabelled row.
    addField(QString(), row(this, {checkBox("chkZT", "正在使用", "ZT"), checkBox("chkIsMaterial", "物料", "IsMaterial"),
                                   checkBox("chkIsProduct", "成品", "IsProduct")}));

    // A second tab of the base's page control, holding the stock limits and the three extra
    // prices.
    auto *other = new QWidget(PageControl1);
    other->setObjectName(QStringLiteral("TabSheet2"));
    auto *otherLayout = new QFormLayout(other);
    otherLayout->addRow(QStringLiteral("最低库存"), edit("edtSX", "SX"));
    otherLayout->addRow(QStringLiteral("最高库存"), edit("edtXX", "XX"));
    otherLayout->addRow(QStringLiteral("预售价格一"), edit("edtF1", "F1"));
    otherLayout->addRow(QStringLiteral("预售价格二"), edit("edtF2", "F2"));
    otherLayout->addRow(QStringLiteral("预售价格三"), edit("edtF3", "F3"));
    PageControl1->addTab(other, QStringLiteral("其他信息"));

    on(m_category, &widgets::DbButtonEdit::buttonClicked, [this] { pickCategory(); });
    on(btnNewCategory, &QPushButton::clicked, [] { ShowModalForm(QStringLiteral("TItemTypeFrm")); });
    on(btnNewUnit, &QPushButton::clicked, [this] { addUnit(); });
    on(m_unit, &widgets::DbComboBox::dropDown, [this] { fillUnits(); });
    // The connection is stored so that the destructor and FormClose can cut it. focusChanged fires
    // for every widget in the application, and focusMoved picks out this form's controls.
    m_focusWatch = on(qApp, &QApplication::focusChanged, [this](QWidget *from, QWidget *to) { focusMoved(from, to); });
}

widgets::DbEdit *TfrmItemEdit::edit(const char *name, const char *field)
{
    auto *box = new widgets::DbEdit(this);
    box->setObjectName(QString::fromLatin1(name));
    box->bind(&Data().dataSource(kItems), QString::fromLatin1(field));
    return box;
}

ClientDataSet &TfrmItemEdit::editing()
{
    // edit() is called only when isEditing() reports false, so an edit already under way is not
    // restarted; every automatic fill writes through here.
    if (!EditDataSet->isEditing())
        EditDataSet->edit();
    return *EditDataSet;
}

void TfrmItemEdit::FormShow()
{
    AutoIdOnInsert = true;
    // The unit is a plain drop-down list, which the required-field check passes over.
    RequiredFields = QStringLiteral("BH;PM;aHPLBMC;DW");
    // These are opened before the items so the category and costing-method lookups have rows;
    // sDataChange reads the current row of Hphsff.
    for (const char *lookup : {"Hplb", "Hphsff"}) {
        ClientDataSet &dataSet = Data().dataSet(QLatin1String(lookup));
        if (!dataSet.isActive())
            dataSet.open();
    }
    ClientDataSet &items = Data().dataSet(kItems);
    if (!items.isActive())
        items.open();
    // The captions are set before the base FormShow runs, so they are in place from the first
    // display.
    prepareItemFields(items);
    // The list holds the units before it first drops down, so that the item's own shows.
    fillUnits();
    TfrmComEdit::FormShow();
}

void TfrmItemEdit::fillUnits()
{
    // A pooled dataset is borrowed from Data() only for this load and given back when the function
    // returns.
    PooledDataSet lists(Data());
    LoadCodeListFor(m_unit, *lists);
}

void TfrmItemEdit::addUnit()
{
    ShowModalForm(QStringLiteral("TPub_ProjectFrm"));
    // The list is reloaded after the modal window closes, so a unit added there is offered at
    // once.
    fillUnits();
}

void TfrmItemEdit::dsOnNewRecord(ClientDataSet &dataSet)
{
    // The base defaults come first, then the item's own: HPHSFFID is set to 1 and ZT, IsMaterial
    // and IsProduct to true, overriding whatever the base set.
    TfrmComEdit::dsOnNewRecord(dataSet);
    dataSet.fieldByName(QStringLiteral("HPHSFFID"))->setAsInteger(1);
    for (const char *flag : {"ZT", "IsMaterial", "IsProduct"})
        dataSet.fieldByName(QLatin1String(flag))->setAsBoolean(true);
}

void TfrmItemEdit::sDataChange(Field *field)
{
    // The method acts only while EditDataSet is editing; any other change, or a null field
    // pointer, is ignored.
    if (!field || !EditDataSet || !EditDataSet->isEditing())
        return;
    if (isField(field, "HPHSFFID")) {
        // The item's nature follows its costing method.
        const ClientDataSet &methods = Data().dataSet(QStringLiteral("Hphsff"));
        // LB comes from whatever row Hphsff currently stands on. When that dataset is closed or
        // empty the value is null, so HPSXID is cleared rather than left stale.
        const QVariant nature = methods.isActive() && !methods.isEmpty()
                                    ? methods.fieldByName(QStringLiteral("LB"))->value()
                                    : QVariant();
        EditDataSet->fieldByName(QStringLiteral("HPSXID"))->setValue(nature);
    } else if (isField(field, "HPLBID") && !field->isNull()) {
        PooledDataSet names(Data());
        names->setCommandText(sql::itemCategoryName(field->asInteger()));
        names->open();
        if (!names->isEmpty())
            EditDataSet->fieldByName(QStringLiteral("aHPLBMC"))->setAsString(names->field(0)->asString());
    }
}

void TfrmItemEdit::pickCategory()
{
    QString key, text;
    // Cancelling the picker leaves the record untouched.
    if (!TSearchModalFrm::pick(this, QString(), key, text))
        return;
    ClientDataSet &ds = editing();
    ds.fieldByName(QStringLiteral("aHPLBMC"))->setAsString(text);
    Field *category = ds.fieldByName(QStringLiteral("HPLBID"));
    // An empty key clears HPLBID; otherwise the key is read as an integer, so key "12" stores 12.
    if (key.isEmpty())
        category->clear();
    else
        category->setAsInteger(key.toLongLong());
}

void TfrmItemEdit::focusMoved(QWidget *from, QWidget *to)
{
    // Focus changes from anywhere in the application arrive here; with no open dataset there is
    // nothing to fill.
    if (!EditDataSet || !EditDataSet->isActive())
        return;
    // The mnemonic is filled both when focus leaves the name and when it enters the mnemonic box,
    // so it is ready before the user reaches it.
    if (from == m_name || to == m_mnemonic)
        fillMnemonic();
    // The test uses the edit's text, so leaving an empty price box copies nothing.
    if (from == m_purchasePrice && !m_purchasePrice->text().isEmpty())
        followPurchasePrice();
}

void TfrmItemEdit::fillMnemonic()
{
    const QString name = EditDataSet->fieldByName(QStringLiteral("PM"))->asString();
    // A typed or earlier mnemonic is never overwritten; only a non-empty name with an empty S1
    // yields the name's pinyin initials.
    if (name.isEmpty() || !EditDataSet->fieldByName(QStringLiteral("S1"))->asString().isEmpty())
        return;
    editing().fieldByName(QStringLiteral("S1"))->setAsString(PinyinInitials(name));
}

void TfrmItemEdit::followPurchasePrice()
{
    const QVariant purchase = EditDataSet->fieldByName(QStringLiteral("JJ"))->value();
    // Only prices still at 0 follow JJ. With JJ 12.5, JJJ 0 and JQJ 15, JJJ becomes 12.5 and JQJ
    // stays 15.
    for (const char *price : {"JJJ", "JQJ"})
        if (EditDataSet->fieldByName(QLatin1String(price))->asFloat() == 0)
            editing().fieldByName(QLatin1String(price))->setValue(purchase);
}

bool TfrmItemEdit::IsValidRecord()
{
    const ClientDataSet &ds = *EditDataSet;
    // Equal limits pass: SX 10 with XX 10 is valid, while SX 11 with XX 10 shows the message and
    // refuses the record.
    if (ds.fieldByName(QStringLiteral("SX"))->asFloat() <= ds.fieldByName(QStringLiteral("XX"))->asFloat())
        return true;
    widgets::showMessage(QStringLiteral("最低库存应该小于最高库存，请重新输入！"));
    return false;
}

bool TfrmItemEdit::IsDuplicate()
{
    // Document lines find items by code, so a code is refused whichever command saves.
    PooledDataSet same(Data());
    // Any HP row with this BH refuses the record and moves focus to the code box; the base check
    // runs only when no such row is found.
    same->setCommandText(sql::catalogueValueRows(QStringLiteral("HP"), QStringLiteral("BH"),
                                                 EditDataSet->fieldByName(QStringLiteral("BH"))->asString()));
    same->open();
    if (!same->isEmpty()) {
        widgets::showMessage(QStringLiteral("货品编号不能重复，请重新输入货品编号！"));
        RzDBEdit_ID->fieldLink()->focusControl();
        return true;
    }
    return TfrmComEdit::IsDuplicate();
}

void TfrmItemEdit::SetDuplicateValue()
{
    // The base receives the caption, table HP, field PM and the current name for its duplicate
    // check.
    setTextDuplicateRule(QStringLiteral("【货品名称】"), QStringLiteral("HP"), QStringLiteral("PM"),
                         EditDataSet->fieldByName(QStringLiteral("PM"))->asString());
}

void TfrmItemEdit::MyAfterApplyUpdates()
{
    ClientDataSet &ds = *EditDataSet;
    double opening = 0;
    double stock = 0;
    {
        PooledDataSet totals(Data());
        // Totals are read for the saved item's ID. The pooled dataset is released at the end of
        // this block, before the record is edited again.
        totals->setCommandText(sql::itemStockTotals(ds.fieldByName(QStringLiteral("ID"))->asInteger()));
        totals->open();
        // When no row comes back, both totals stay at 0.
        if (!totals->isEmpty()) {
            opening = totals->field(0)->asFloat();
            stock = totals->field(1)->asFloat();
        }
    }
    // When the stored stock already matches exactly, nothing is posted and no second apply
    // happens.
    if (ds.fieldByName(QStringLiteral("aZKCL"))->asFloat() == stock)
        return;
    ds.edit();
    Field *counter = ds.fieldByName(QStringLiteral("ITMP"));
    // ITMP rises by one each time this method re-posts the record.
    counter->setAsInteger(counter->asInteger() + 1);
    // QCJE 250 with an opening quantity of 3 gives 250 / 3 = 83.333…, rounded to 83.33 for both
    // JQJ and QCJQJ. A zero opening quantity skips this step and so never divides by zero.
    if (opening != 0) {
        // The retail price becomes the opening unit cost.
        const double unitCost = RoundTo(ds.fieldByName(QStringLiteral("QCJE"))->asFloat() / opening, 2);
        ds.fieldByName(QStringLiteral("JQJ"))->setAsFloat(unitCost);
        ds.fieldByName(QStringLiteral("QCJQJ"))->setAsFloat(unitCost);
    }
    ds.fieldByName(QStringLiteral("aZKCL"))->setAsFloat(stock);
    ds.post();
    // This sends the post just made to the server, so the saved record also carries the summed
    // stock.
    applyPending(ds, 0);
}

TfrmItemEdit::~TfrmItemEdit()
{
    // Destroyed without being closed: the focus moves while the controls go, and this part of
    // the window is gone by then.
    disconnect(m_focusWatch);
}

void TfrmItemEdit::FormClose()
{
    // Focus leaving the closing window is no user's move.
    disconnect(m_focusWatch);
    TfrmComEdit::FormClose();
}

} // namespace lm::client
