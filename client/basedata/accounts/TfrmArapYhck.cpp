/*
 * Builds the bank transfer register: a list of YHCKQK rows with date, person in charge, source and
 * target account names, voucher number, amount and remark, and an edit dialog bound to the same
 * Yhckqk source. The dialog opens the Zh account list for its two account drop-downs and fills the
 * person-in-charge box with staff names. It dates new rows with the server's date and refuses a
 * post whose two accounts are equal. While editing, it keeps the two account names in step with
 * their IDs and swaps a typed staff code for the staff member's name.
 */
#include "client/basedata/accounts/TfrmArapYhck.h"

#include "client/basedata/accounts/MoneyAccountName.h"
#include "client/data/BusinessFunctions.h"
#include "client/data/SharedData.h"
#include "client/data/TData.h"
#include "client/data/sql/Accounts.h"
#include "platform/core/Errors.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/DbComboBox.h"
#include "platform/widgets/DbDateEdit.h"
#include "platform/widgets/DbEdit.h"
#include "platform/widgets/DbLookupCombo.h"
#include "platform/widgets/Messages.h"

#include <QAction>
#include <QScopedValueRollback>
#include <QTabBar>

namespace lm::client {

namespace {

// One data source shared by the list and the dialog.
const QString kTransfers = QStringLiteral("Yhckqk");
const QString kAccounts = QStringLiteral("Zh");

// Case-insensitive match on a field's name; false for a null field, so sDataChange callers may
// pass none.
bool isField(const Field *field, const char *name)
{
    return field && field->fieldName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

} // namespace

TfrmArapYhck::TfrmArapYhck(QWidget *parent)
    : TfrmComJbzl(parent)
{
    setObjectName(QStringLiteral("frmArapYhck"));
    setWindowTitle(QStringLiteral("银行存款/取款单总表"));
    TableName = QStringLiteral("YHCKQK");
    setListSource(&Data().dataSource(kTransfers));
    setGridColumns({{QStringLiteral("RQ"), QStringLiteral("日期"), 76},
                    {QStringLiteral("JSR"), QStringLiteral("经办人"), 52},
                    {QStringLiteral("aZCZHMC"), QStringLiteral("转出帐户"), 100},
                    {QStringLiteral("aZRZHMC"), QStringLiteral("转入帐户"), 100},
                    {QStringLiteral("PH"), QStringLiteral("票号"), 64},
                    {QStringLiteral("JE"), QStringLiteral("金额"), 72},
                    {QStringLiteral("BZ"), QStringLiteral("备注"), 140}});
}

void TfrmArapYhck::FormShow()
{
    TfrmComJbzl::FormShow();
    // A transfer has no audit state, so delete is offered and the status tabs are hidden after the
    // base setup.
    aDel->setVisible(true);
    statusTabs()->hide();
}

void TfrmArapYhck::LoadEditForm(const QString &mode)
{
    EditForm = new TfrmYhckqkEdit(this);
    TfrmComJbzl::LoadEditForm(mode);
}

TfrmYhckqkEdit::TfrmYhckqkEdit(QWidget *parent)
    : TfrmComEdit(parent)
    , m_date(new widgets::DbDateEdit)
    , m_amount(new widgets::DbEdit)
    , m_remark(new widgets::DbEdit)
    , m_handler(new widgets::DbComboBox)
    , m_from(new widgets::DbLookupCombo)
    , m_to(new widgets::DbLookupCombo)
{
    setObjectName(QStringLiteral("frmYhckqkEdit"));
    setWindowTitle(QStringLiteral("银行存款/取款"));
    DataSource *source = &Data().dataSource(kTransfers);
    DataSource *accounts = &Data().dataSource(kAccounts);
    m_date->setObjectName(QStringLiteral("edtRQ"));
    m_date->bind(source, QStringLiteral("RQ"));
    RzDBEdit_ID->bind(source, QStringLiteral("PH"));
    m_amount->setObjectName(QStringLiteral("edtJE"));
    m_amount->bind(source, QStringLiteral("JE"));
    m_remark->setObjectName(QStringLiteral("edtBZ"));
    m_remark->bind(source, QStringLiteral("BZ"));
    m_handler->setObjectName(QStringLiteral("cbJSR"));
    m_handler->setEditable(true);
    m_handler->bind(source, QStringLiteral("JSR"));
    m_from->setObjectName(QStringLiteral("cbZCZHID"));
    m_from->bind(source, QStringLiteral("ZCZHID"));
    m_from->setListSource(accounts, QStringLiteral("ID"), QStringLiteral("MC"));
    m_to->setObjectName(QStringLiteral("cbZRZHID"));
    m_to->bind(source, QStringLiteral("ZRZHID"));
    m_to->setListSource(accounts, QStringLiteral("ID"), QStringLiteral("MC"));
    addField(QStringLiteral("日期"), m_date);
    addField(QStringLiteral("票号"), RzDBEdit_ID);
    addField(QStringLiteral("金额"), m_amount);
    addField(QStringLiteral("备注"), m_remark);
    addField(QStringLiteral("经办人"), m_handler);
    addField(QStringLiteral("转出帐户"), m_from);
    addField(QStringLiteral("转入帐户"), m_to);
}

void TfrmYhckqkEdit::FormShow()
{
    ClientDataSet &accounts = Data().dataSet(kAccounts);
    if (!accounts.isActive())
        accounts.open();
    // The braces end the pooled data set's life as soon as the staff names have been read into the
    // list.
    QStringList staff;
    {
        PooledDataSet names(Data());
        FillListFromQuery(staff, sql::staffNamesByCode(), *names);
    }
    m_handler->addItems(staff);
    AutoIdOnInsert = true;
    // New rows get an automatic ID; date and both accounts must be filled before saving.
    RequiredFields = QStringLiteral("RQ; ZCZHID; ZRZHID");
    TfrmComEdit::FormShow();
    // These labels name the two account ID fields in the user's terms.
    EditDataSet->fieldByName(QStringLiteral("ZCZHID"))->setDisplayLabel(QStringLiteral("转出帐户"));
    EditDataSet->fieldByName(QStringLiteral("ZRZHID"))->setDisplayLabel(QStringLiteral("转入帐户"));
    // The accounts' names are shown in the list; the server keeps only their IDs.
    for (const char *name : {"aZCZHMC", "aZRZHMC"})
        EditDataSet->fieldByName(QLatin1String(name))->setReadOnly(false);
}

void TfrmYhckqkEdit::dsOnNewRecord(ClientDataSet &dataSet)
{
    TfrmComEdit::dsOnNewRecord(dataSet);
    // The base initialisation runs first, then RQ is overwritten, so a new transfer takes the
    // server's date rather than the client clock.
    dataSet.fieldByName(QStringLiteral("RQ"))->setAsString(Data().serverDate());
}

void TfrmYhckqkEdit::dsBeforePost(ClientDataSet &dataSet)
{
    TfrmComEdit::dsBeforePost(dataSet);

    // The two IDs are compared as integers: for example, accounts 3 and 3 are refused, while 3 and
    // 5 pass.
    if (dataSet.fieldByName(QStringLiteral("ZCZHID"))->asInteger()
        == dataSet.fieldByName(QStringLiteral("ZRZHID"))->asInteger()) {
        widgets::messageBox(QStringLiteral("'转出帐户'与'转入帐户'不能相同, 请重新录入!"), QStringLiteral("录入错误"),
                            widgets::MessageIcon::Warning);
        m_from->setFocus();
        // Throwing Abort ends this post after the user has been warned and sent back to the source
        // account box.
        throw Abort();
    }
}

void TfrmYhckqkEdit::sDataChange(Field *field)
{
    // Each account ID refreshes only its own name field; a change to JSR may replace a staff code
    // with the staff member's name.
    if (isField(field, "ZCZHID"))
        EditDataSet->fieldByName(QStringLiteral("aZCZHMC"))->setAsString(moneyAccountName(field->value()));
    else if (isField(field, "ZRZHID"))
        EditDataSet->fieldByName(QStringLiteral("aZRZHMC"))->setAsString(moneyAccountName(field->value()));
    else if (isField(field, "JSR"))
        takeStaffName(*field);
}

// A staff code typed as the person in charge becomes that staff member's name (once: the
// name itself is not looked up as a code again).
void TfrmYhckqkEdit::takeStaffName(Field &handler)
{
    // While the found name is being written back, the change that this causes is not looked up
    // again; an empty handler needs no lookup.
    if (m_takingName || handler.asString().isEmpty())
        return;
    const QString name = QueryScalar(Data(), sql::staffNameWithCode(handler.asString())).toString();
    // If no staff member has that code, the typed text stays as it is.
    if (name.isEmpty())
        return;
    // The rollback sets the flag only for this scope and restores it when the scope ends, even if
    // setAsString throws.
    const QScopedValueRollback taking(m_takingName, true);
    handler.setAsString(name);
}

} // namespace lm::client
