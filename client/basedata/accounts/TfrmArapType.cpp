/*
 * Builds the payment-method catalogue: a list window over the Sfkfs data source that shows each
 * method's name and default account name, and an edit dialog bound to the same source. The list
 * creates the dialog in LoadEditForm. Before showing, the dialog opens the Zh account list so the
 * account drop-down and the name lookup have rows to use. While editing, the dialog keeps the
 * shown aZHMC name in step with ZHID.
 */
#include "client/basedata/accounts/TfrmArapType.h"

#include "client/basedata/accounts/MoneyAccountName.h"
#include "client/data/TData.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/DbEdit.h"
#include "platform/widgets/DbLookupCombo.h"

namespace lm::client {

namespace {

// Shared by the list and the dialog, so both work on the same data source.
const QString kMethods = QStringLiteral("Sfkfs");

} // namespace

TfrmArapType::TfrmArapType(QWidget *parent)
    : TfrmComJbzl(parent)
{
    setObjectName(QStringLiteral("frmArapType"));
    setWindowTitle(QStringLiteral("收付款方式资料"));
    TableName = QStringLiteral("SFKFS");
    setListSource(&Data().dataSource(kMethods));
    setGridColumns({{QStringLiteral("MC"), QStringLiteral("名称"), 100},
                    {QStringLiteral("aZHMC"), QStringLiteral("缺省帐户"), 124}});
}

void TfrmArapType::LoadEditForm(const QString &mode)
{
    // A new dialog is made on each call, parented to this list window.
    EditForm = new TfrmSfkfsEdit(this);
    TfrmComJbzl::LoadEditForm(mode);
}

void TfrmArapType::GetSearchModalValue()
{
    PickedKey = ListDataSet->fieldByName(QStringLiteral("ID"))->asString();
    PickedName = ListDataSet->fieldByName(QStringLiteral("MC"))->asString();
}

TfrmSfkfsEdit::TfrmSfkfsEdit(QWidget *parent)
    : TfrmComEdit(parent)
    , m_account(new widgets::DbLookupCombo)
{
    setObjectName(QStringLiteral("frmSfkfsEdit"));
    DataSource *source = &Data().dataSource(kMethods);
    RzDBEdit_ID->bind(source, QStringLiteral("MC"));
    m_account->setObjectName(QStringLiteral("cbZHID"));
    m_account->bind(source, QStringLiteral("ZHID"));
    m_account->setListSource(&Data().dataSource(QStringLiteral("Zh")), QStringLiteral("ID"), QStringLiteral("MC"));
    addField(QStringLiteral("名称"), RzDBEdit_ID);
    addField(QStringLiteral("缺省帐户"), m_account);
}

void TfrmSfkfsEdit::FormShow()
{
    ClientDataSet &accounts = Data().dataSet(QStringLiteral("Zh"));
    if (!accounts.isActive())
        accounts.open();
    // New rows get an automatic ID and MC must be filled; both are set before the base FormShow
    // runs.
    AutoIdOnInsert = true;
    RequiredFields = QStringLiteral("MC");
    TfrmComEdit::FormShow();
    // The account's name is shown in the list; the server keeps only its ID.
    EditDataSet->fieldByName(QStringLiteral("aZHMC"))->setReadOnly(false);
}

void TfrmSfkfsEdit::sDataChange(Field *field)
{
    // Only a ZHID change refreshes aZHMC; a null field or any other field is ignored, and the name
    // match ignores case.
    if (field && field->fieldName().compare(QLatin1String("ZHID"), Qt::CaseInsensitive) == 0)
        EditDataSet->fieldByName(QStringLiteral("aZHMC"))->setAsString(moneyAccountName(field->value()));
}

} // namespace lm::client
