#pragma once

#include <QDialog>

class QListWidget;
class QListWidgetItem;

namespace lm::client {

// "多选": warehouses ("STOCK"), customers ("CUST") or suppliers ("GYS") to check. The first
// entry "所有(0)" stands for all of them and excludes the others. "确定(&O)" gives the checked
// IDs as "(1,3)" and their names as "a,b" ("(0)" and "所有" for all); with nothing checked the
// dialog says what to choose and stays open.
class TMultiSelectFrm : public QDialog
{
    Q_OBJECT

public:
    explicit TMultiSelectFrm(QWidget *parent = nullptr);

    // Fills the list for the kind (any case); `previous` ("(1,3)") marks what starts checked.
    void load(const QString &kind, const QString &previous);

    bool selected() const { return m_selected; }
    QString idList() const { return m_ids; }
    QString nameList() const { return m_names; }
    QListWidget *list() const { return m_list; }

    void confirm();

private:
    void itemChanged(QListWidgetItem *item);

    QListWidget *m_list;
    bool m_selected = false;
    bool m_adjusting = false;
    QString m_ids;
    QString m_names;
};

} // namespace lm::client
