#pragma once

#include <QComboBox>

class QAbstractItemModel;
class QTableView;

namespace lm::widgets {

// A drop-down whose list shows several columns of a table model with their titles, while the
// edit shows one of them. Free typing stays allowed when the combo is editable.
class LookupComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit LookupComboBox(QWidget *parent = nullptr);

    void setLookupModel(QAbstractItemModel *model, int displayColumn);
    QTableView *tableView() const { return m_view; }

    void showPopup() override;

private:
    QTableView *m_view;
};

} // namespace lm::widgets
