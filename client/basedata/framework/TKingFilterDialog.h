#pragma once

#include "platform/dataset/DataSetEvents.h"

#include <QDialog>
#include <QStringList>

#include <optional>

class QComboBox;
class QListWidget;

namespace lm {
class ClientDataSet;
class Field;
namespace widgets {
class DbGrid;
}
} // namespace lm

namespace lm::client {

// The conditions of the filter dialog, kept per dataset for the program run. A condition line
// is "link;field;operator;value;": link 0 "并且", 1 "或者" (ignored on the first line);
// operators 0 "等于" to 11 "不包含".
namespace kingfilter {

QStringList operatorTexts();
// The operators a field of this type allows (integers, numbers and dates 0-5, Yes/No 0-1,
// binary none, text all twelve).
QList<int> operatorsFor(FieldType type);
// "Data." + name for the data module's datasets, else the owner's name + "." + name.
QString storeName(const ClientDataSet &dataSet);
QStringList conditions(const QString &storeName);
void setConditions(const QString &storeName, const QStringList &lines);
// Whether the current (or filtered) row of the dataset passes the lines, joined left to right:
// A, 并且 B, 或者 C is (A and B) or C.
bool accepts(const ClientDataSet &dataSet, const QStringList &lines);
// Whether a value text can be compared with a field of this type.
bool valueFits(FieldType type, const QString &value);

} // namespace kingfilter

// "万能过滤": builds the condition list of a grid's dataset and filters the rows already
// fetched by it. Nothing is sent to the server; the record filter stays on the dataset. The
// fields offered are the grid's columns but those named in `leftOut`.
class TKingFilter : public QDialog
{
    Q_OBJECT

public:
    TKingFilter(widgets::DbGrid &grid, ClientDataSet &dataSet, QWidget *parent = nullptr,
                const QStringList &leftOut = {});

    QListWidget *conditionList() const { return m_list; }
    QComboBox *fieldBox() const { return m_field; }
    QComboBox *operatorBox() const { return m_operator; }
    QComboBox *valueBox() const { return m_value; }
    QComboBox *linkBox() const { return m_link; }
    QStringList lines() const { return m_lines; }

    void addCondition();
    void deleteCondition();
    void replaceCondition();
    void clearConditions();
    void loadCondition(int row);
    void confirm();
    // The field drop-down changed: operators and values of the field.
    void fieldChanged();

private:
    // Whether the editors hold a condition that can be added; a value the field cannot take is
    // refused with a message.
    bool conditionValid();
    QString currentLine() const;
    QString lineText(const QString &line, int row) const;
    void showLines();

    ClientDataSet &m_dataSet;
    QStringList m_fieldNames;   // parallel to the field drop-down
    QStringList m_lines;
    QListWidget *m_list;
    QComboBox *m_field, *m_operator, *m_value, *m_link;
};

class TKingFilterDialog
{
public:
    // Shows the dialog modally over the dataset's fields (but those named in `leftOut`) and
    // returns the confirmed conditions (kept for the dataset as well), or nullopt when it was
    // cancelled. The dataset's rows stay as they are.
    static std::optional<QStringList> ask(QWidget *parent, widgets::DbGrid &grid, ClientDataSet &dataSet,
                                          const QStringList &leftOut = {});
    // Attaches to the dataset, shows the dialog modally, and leaves the dataset filtered by the
    // confirmed conditions (all rows when there are none or the dialog was cancelled).
    static void run(QWidget *parent, widgets::DbGrid &grid, ClientDataSet &dataSet);
};

} // namespace lm::client
