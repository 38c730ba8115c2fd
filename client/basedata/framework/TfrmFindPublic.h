#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace lm {
class ClientDataSet;
namespace widgets {
class DbGrid;
}
} // namespace lm

namespace lm::client {

// "万能查找": moves the grid to the next row whose chosen column contains (or, whole, equals)
// a text, among the rows already fetched. Nothing is sent to the server.
class TfrmFindPublic : public QDialog
{
    Q_OBJECT

public:
    TfrmFindPublic(ClientDataSet &dataSet, widgets::DbGrid &grid, QWidget *parent = nullptr);

    struct Result
    {
        QString text;
        int column = 0;
        bool found = false;
    };
    // Shows the dialog modally with an initial text and column.
    static Result find(QWidget *parent, ClientDataSet &dataSet, widgets::DbGrid &grid, const QString &text,
                       int column);

    QLineEdit *textBox() const { return m_text; }
    QComboBox *fieldBox() const { return m_field; }
    QComboBox *directionBox() const { return m_direction; }
    QCheckBox *wholeBox() const { return m_whole; }
    QCheckBox *caseBox() const { return m_case; }

    // Searches from the row after the current one, or from the first row.
    bool search(bool fromNext);

private:
    void findClicked();
    void nextClicked();

    ClientDataSet &m_dataSet;
    QStringList m_fieldNames;  // parallel to the field drop-down
    QLineEdit *m_text;
    QComboBox *m_field;
    QComboBox *m_direction;
    QCheckBox *m_whole;
    QCheckBox *m_case;
    bool m_found = false;
};

} // namespace lm::client
