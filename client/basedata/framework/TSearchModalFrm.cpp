/*
 * Lets the user pick one node of a code tree built by TstDBTree over a dataset chosen by `kind`.
 * "depart" uses the data module's shared department dataset; every other kind gets its own dataset
 * on an item-category or project provider. The dataset is opened, or the tree rebuilt, only at the
 * first show. choose() copies the current node's key and text and accepts, and done() closes the
 * dataset only if this dialog opened it. pick() wraps the whole sequence for a single modal use.
 */
#include "client/basedata/framework/TSearchModalFrm.h"

#include "client/basedata/framework/TstDBTree.h"
#include "client/data/TData.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"
#include "platform/widgets/Guard.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace lm::client {

TSearchModalFrm::TSearchModalFrm(const QString &kind, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SearchModalFrm"));
    setWindowTitle(QStringLiteral("查找模板"));
    m_source = new DataSource(this);
    m_tree = new TstDBTree(this);
    m_tree->setObjectName(QStringLiteral("stDBTree1"));
    m_tree->setUpKeyField(QStringLiteral("ParentCode"));
    // Rows are linked through ParentCode, and the root node carries an empty key, which choose()
    // turns into an empty text as well.
    m_tree->setOptions(TstDBTree::stRootNode);

    const QString lower = kind.toLower();
    QString provider = QStringLiteral("pItemType");
    if (lower == QLatin1String("depart")) {
        // The department dataset is not parented to this dialog, so it outlives it and may already
        // be open in other windows.
        m_dataSet = &Data().dataSet(QStringLiteral("Bm"));
        m_tree->setKeyField(QStringLiteral("ID"));
        m_tree->setDisplayFields(QStringLiteral("MC"));
        m_tree->setSortField(QStringLiteral("MC"));
        setWindowTitle(QStringLiteral("选择上级部门"));
    } else {
        // This dataset is parented to the dialog and is destroyed with it.
        m_dataSet = new ClientDataSet(this);
        m_dataSet->setObjectName(QStringLiteral("cdsTree"));
        m_dataSet->setDataService(&Data().service());
        m_dataSet->setPacketSize(-1);
        m_tree->setKeyField(QStringLiteral("ItemType"));
        m_tree->setDisplayFields(QStringLiteral("TypeName"));
        m_tree->setSortField(QStringLiteral("TypeName"));
        if (lower == QLatin1String("pub_project")) {
            provider = QStringLiteral("pPub_Project");
            setWindowTitle(QStringLiteral("选择上级名称"));
        } else {
            // Any kind other than "depart" and "pub_project", including an empty one, shows item
            // categories; "itemtype" changes only the title.
            setWindowTitle(lower == QLatin1String("itemtype") ? QStringLiteral("选择上级货品类别")
                                                              : QStringLiteral("选择货品类别"));
        }
        m_dataSet->setProviderName(provider);
    }
    m_source->setDataSet(m_dataSet);
    m_tree->setDataSource(m_source);

    m_ok = new QPushButton(QStringLiteral("选中退出"), this);
    m_ok->setObjectName(QStringLiteral("btnOk"));
    m_ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(m_ok, &QPushButton::clicked, this, widgets::guarded([this] { choose(); }));
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, widgets::guarded([this] { choose(); }));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tree);
    layout->addLayout(buttons);
    resize(320, 420);
}

TSearchModalFrm::~TSearchModalFrm() = default;

void TSearchModalFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // showEvent runs on every show, but the data is loaded only the first time.
    if (m_shown)
        return;
    m_shown = true;
    widgets::guard([this] {
        // An already active shared dataset is not reopened, so the tree is rebuilt from its
        // current rows instead.
        if (!m_dataSet->isActive()) {
            m_dataSet->open();
            m_opened = true;
        } else
            m_tree->rebuild();
        m_tree->expandAll();
        m_tree->setFocus();
        // Starting on the root means OK without any other choice returns an empty key.
        m_tree->setCurrentItem(m_tree->rootNode());
    });
}

void TSearchModalFrm::choose()
{
    // With no current item, the key and text keep their earlier values, yet the dialog is still
    // accepted.
    if (QTreeWidgetItem *node = m_tree->currentItem()) {
        m_key = m_tree->nodeKey(node);
        m_text = m_key.isEmpty() ? QString() : node->text(0);
    }
    accept();
}

void TSearchModalFrm::done(int result)
{
    // The shared department dataset stays open for the windows that had it open.
    if (m_opened)
        m_dataSet->close();
    QDialog::done(result);
}

bool TSearchModalFrm::pick(QWidget *parent, const QString &kind, QString &key, QString &text)
{
    // The picker lives on the stack, and key and text are written only when it was accepted.
    TSearchModalFrm picker(kind, parent);
    if (picker.exec() != QDialog::Accepted)
        return false;
    key = picker.nodeKey();
    text = picker.nodeText();
    return true;
}

} // namespace lm::client
