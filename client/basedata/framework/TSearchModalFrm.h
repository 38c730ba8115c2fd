#pragma once

#include <QDialog>

class QPushButton;

namespace lm {
class ClientDataSet;
class DataSource;
} // namespace lm

namespace lm::client {

class TstDBTree;

// The tree picker: one node of a code tree. Kinds (any case): "itemtype" (item categories,
// "选择上级货品类别"), "depart" (the data module's department dataset, "选择上级部门"),
// "pub_project" (code lists, "选择上级名称"); without a kind the item categories under
// "选择货品类别". "选中退出" (or a double click) returns OK with the node's key (empty for the
// root "全部") and text. The dataset is closed when the picker closes.
class TSearchModalFrm : public QDialog
{
    Q_OBJECT

public:
    explicit TSearchModalFrm(const QString &kind = {}, QWidget *parent = nullptr);
    ~TSearchModalFrm() override;

    QString nodeKey() const { return m_key; }
    QString nodeText() const { return m_text; }
    TstDBTree *tree() const { return m_tree; }
    QPushButton *okButton() const { return m_ok; }

    // Shows the picker modally; true with the chosen node's key and text.
    static bool pick(QWidget *parent, const QString &kind, QString &key, QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void choose();

    ClientDataSet *m_dataSet = nullptr;
    DataSource *m_source;
    TstDBTree *m_tree;
    QPushButton *m_ok;
    QString m_key;
    QString m_text;
    bool m_shown = false;
    bool m_opened = false; // the dialog opened the dataset, so it closes it
};

// The item-category picker "选择货品类别".
class TSearchItemTypeFrm : public TSearchModalFrm
{
    Q_OBJECT

public:
    explicit TSearchItemTypeFrm(QWidget *parent = nullptr) : TSearchModalFrm(QString(), parent) {}
};

} // namespace lm::client
