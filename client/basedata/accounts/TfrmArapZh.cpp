/*
 * Sets up the money-account list window and its edit dialog over one shared data source. The list
 * constructor names the ZH table, lays out the grid columns and routes deletion through
 * sql::deleteUnusedMoneyAccount. OpenDataSet sets the list query before the base class opens it,
 * and LoadEditForm creates the dialog before the base class works with it. The dialog binds each
 * control to a column of the same source. It enables the bank and account-number boxes only while
 * YHL is true, and rechecks this when the form is shown and whenever YHL changes.
 */
#include "client/basedata/accounts/TfrmArapZh.h"

#include "client/data/TData.h"
#include "client/data/sql/Accounts.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/DbEdit.h"
#include "platform/widgets/DbRadioGroup.h"

namespace lm::client {

namespace {

// Key that both the list and the dialog pass to Data().dataSource, so both windows are bound to
// the same source.
const QString kAccounts = QStringLiteral("Zh");

} // namespace

TfrmArapZh::TfrmArapZh(QWidget *parent)
    : TfrmComJbzl(parent)
{
    setObjectName(QStringLiteral("frmArapZh"));
    setWindowTitle(QStringLiteral("帐户资料"));
    TableName = QStringLiteral("ZH");
    setListSource(&Data().dataSource(kAccounts));
    setGridColumns({{QStringLiteral("MC"), QStringLiteral("帐户名称"), 104},
                    {QStringLiteral("YHL"), QStringLiteral("类别"), 72},
                    {QStringLiteral("KHYH"), QStringLiteral("开户银行"), 92},
                    {QStringLiteral("YHZH"), QStringLiteral("银行帐号"), 160},
                    {QStringLiteral("QCJE"), QStringLiteral("期初余额"), 84}});
    // Deletion of a ZH row goes through sql::deleteUnusedMoneyAccount; the tests expect an account
    // in use by a voucher, a transfer or a payment method to be refused with a message.
    setGuardedDelete(QStringLiteral("ZH"), sql::deleteUnusedMoneyAccount);
}

void TfrmArapZh::LoadEditForm(const QString &mode)
{
    // EditForm must be set before the base call, which works with it in the given mode.
    EditForm = new TfrmZhEdit(this);
    TfrmComJbzl::LoadEditForm(mode);
}

void TfrmArapZh::OpenDataSet()
{
    // The query is set again on every open, before the base class opens the dataset.
    ListDataSet->setCommandText(sql::moneyAccountList());
    TfrmComJbzl::OpenDataSet();
}

void TfrmArapZh::GetSearchModalValue()
{
    // No code is set here; the picker tests expect PickedCode to be empty for accounts.
    PickedKey = ListDataSet->fieldByName(QStringLiteral("ID"))->asString();
    PickedName = ListDataSet->fieldByName(QStringLiteral("MC"))->asString();
}

TfrmZhEdit::TfrmZhEdit(QWidget *parent)
    : TfrmComEdit(parent)
    , m_kind(new widgets::DbRadioGroup)
    , m_bank(new widgets::DbEdit)
    , m_accountNumber(new widgets::DbEdit)
    , m_opening(new widgets::DbEdit)
{
    setObjectName(QStringLiteral("frmZhEdit"));
    DataSource *source = &Data().dataSource(kAccounts);
    // The base dialog's key box holds the account name here; FormShow makes MC the required field.
    RzDBEdit_ID->bind(source, QStringLiteral("MC"));
    m_kind->setObjectName(QStringLiteral("rgYHL"));
    // Item order maps to YHL: index 0 (bank) is stored as 1 and index 1 (cash) as 0, as the tests
    // read back.
    m_kind->setItems({QStringLiteral("银行存款类"), QStringLiteral("现金类")});
    m_kind->bind(source, QStringLiteral("YHL"));
    m_bank->setObjectName(QStringLiteral("edtKHYH"));
    m_bank->bind(source, QStringLiteral("KHYH"));
    m_accountNumber->setObjectName(QStringLiteral("edtYHZH"));
    m_accountNumber->bind(source, QStringLiteral("YHZH"));
    m_opening->setObjectName(QStringLiteral("edtQCJE"));
    m_opening->bind(source, QStringLiteral("QCJE"));
    // A disabled bank box stays white, so that what it keeps can still be read.
    for (widgets::DbEdit *box : {m_bank, m_accountNumber})
        box->setStyleSheet(QStringLiteral("background-color: white;"));
    addField(QStringLiteral("帐户名称"), RzDBEdit_ID);
    addField(QStringLiteral("类别"), m_kind);
    addField(QStringLiteral("开户银行"), m_bank);
    addField(QStringLiteral("银行帐号"), m_accountNumber);
    addField(QStringLiteral("期初余额"), m_opening);
}

void TfrmZhEdit::FormShow()
{
    // Both are set before the base FormShow runs, so that call already sees them; a save with MC
    // empty is refused with '帐户名称'未录入.
    AutoIdOnInsert = true;
    RequiredFields = QStringLiteral("MC");
    TfrmComEdit::FormShow();
    // Runs after the base has shown the record, so the boxes match the YHL that was loaded.
    enableBankBoxes();
}

void TfrmZhEdit::sDataChange(Field *field)
{
    // A null field is handled like a YHL change, so the boxes are rechecked; changes to other
    // fields are ignored.
    if (!field || field->fieldName().compare(QLatin1String("YHL"), Qt::CaseInsensitive) == 0)
        enableBankBoxes();
}

void TfrmZhEdit::enableBankBoxes()
{
    // With no active dataset both boxes are disabled. Only the enabled state changes, so their
    // text stays and is saved, e.g. a bank name kept on a cash account.
    const bool bank = EditDataSet && EditDataSet->isActive()
                      && EditDataSet->fieldByName(QStringLiteral("YHL"))->asBoolean();
    m_bank->setEnabled(bank);
    m_accountNumber->setEnabled(bank);
}

} // namespace lm::client
