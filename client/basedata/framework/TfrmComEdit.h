#pragma once

#include "platform/dataset/DataSetEvents.h"
#include "platform/remote/RemoteTypes.h"
#include "platform/widgets/Form.h"

#include <QStringList>
#include <QVariant>
#include <QVector>

class QFormLayout;
class QPushButton;
class QTabWidget;

namespace lm {
class ClientDataSet;
class DataSource;
class Field;
namespace widgets {
class DbEdit;
}
} // namespace lm

namespace lm::client {

// The edit window of a catalogue: a modal dialog over the list's dataset that edits the
// current row ("M") or a new one ("A" appended, "I" inserted). While open it owns the
// dataset's hooks and gives them back on close. Saving posts the row (numbers normalised
// through their display formats, required fields checked by control kind) and sends every
// pending change to the server in one call; a new row whose duplicate rule finds a match is
// refused first. A subclass binds RzDBEdit_ID and its other controls and sets its fields
// in a FormShow override before calling the base one.
class TfrmComEdit : public widgets::Form
{
    Q_OBJECT

public:
    explicit TfrmComEdit(QWidget *parent = nullptr);
    ~TfrmComEdit() override;

    QString CaptionOverride;
    // A label, "|", then a select: a new row is a duplicate when the select returns a row.
    QString DuplicateRule;
    QString EditMode;
    ClientDataSet *EditDataSet = nullptr;
    QString RequiredFields;
    bool AutoIdOnInsert = false;
    QVector<QVariant> OldValues;

    widgets::DbEdit *RzDBEdit_ID;
    QTabWidget *PageControl1;
    QPushButton *btnPrior, *btnNext, *btnInsert_New, *btnOk_New, *btnCancel_New;

    // The virtual operations, in their slot order.
    virtual void FormShow();
    virtual void btnInsert_NewClick();
    virtual void btnOk_NewClick();
    virtual void btnCancel_NewClick();
    virtual bool FormKeyDown(QKeyEvent *event);
    virtual void FormClose();
    virtual void dsOnNewRecord(ClientDataSet &dataSet);
    virtual void dsAfterInsert(ClientDataSet &dataSet);
    virtual void dsBeforeEdit(ClientDataSet &dataSet);
    virtual void dsBeforePost(ClientDataSet &dataSet);
    virtual void dsAfterPost(ClientDataSet &) {}
    virtual void dsBeforeScroll(ClientDataSet &) {}
    virtual void dsAfterScroll(ClientDataSet &) {}
    virtual void dsAfterApplyUpdates(ClientDataSet &) {}
    virtual void sDataChange(Field *) {}
    virtual void MyAfterApplyUpdates() {}
    virtual QVariant OldValue(const QString &fieldName) const;
    virtual void SetDuplicateValue() {}
    // Statements written in the same server transaction as the row's changes, before them
    // (rows of other tables that must change together with this one); empty: the changes
    // are applied on their own.
    virtual QStringList StatementsSavedWith() { return {}; }
    // Every step written in that transaction before the row's changes: by default the
    // statements above; a window adds change sets of other tables (rows with bytes).
    virtual QList<remote::BatchStep> StepsSavedWith();

    // "0": save and close; "1": save and start a new row.
    void SaveRecord(const QString &flag);
    // Runs the duplicate rule; shows "<label>不能重复，请重新输入！" and returns true on a match.
    // Asked before every save of a new row, whichever command saves it; a window with more
    // checks than one rule adds them here.
    virtual bool IsDuplicate();
    // Asked before every save of changes, new row or edited one, whichever command saves
    // (确定, 保存并新增, stepping with "是否保存"): false, after the window's message, stops it.
    virtual bool IsValidRecord() { return true; }
    // Before stepping: posts, then asks whether to save pending changes. False stops the step.
    bool ConfirmPendingChanges();
    void stepPrior();
    void stepNext();

protected:
    // Adds a labelled control to the page "基本信息". Tab and Enter go through the fields in
    // the order they were added.
    void addField(const QString &label, QWidget *control);
    // The rule for duplicates of a text column: "<label>|select <column> from <table> where
    // <column> = '<text>'" with the text quoted.
    void setTextDuplicateRule(const QString &label, const QString &table, const QString &column, const QString &text);
    DataSource *editSource() const;

    bool formKeyPress(QKeyEvent *event) override;
    void formShow() override;
    void formClose(int result) override;

private:
    void keepButtonsLast();
    void captureOldValues(ClientDataSet &dataSet);
    // The current row is new: being inserted, or posted and not yet on the server.
    bool isNewRow() const;
    void normaliseNumbers(ClientDataSet &dataSet);
    bool saveChanges();
    // The new row takes the next free ID.
    void takeFreshId();

    QFormLayout *m_basicLayout;
    QWidget *m_lastField = nullptr;
    DataSetEvents m_savedHooks;
    bool m_hooked = false;
    bool m_shown = false;
};

} // namespace lm::client
