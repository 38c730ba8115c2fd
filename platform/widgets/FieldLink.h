#pragma once

#include "platform/dataset/DataSource.h"

#include <QFlags>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

namespace lm {
class ClientDataSet;
class Field;
} // namespace lm

namespace lm::widgets {

// What kind of data-entry control a link belongs to. Checks of required input inspect some
// kinds and skip others, so every control reports its own.
enum class DataControlKind {
    Edit = 0x001,
    ButtonEdit = 0x002,   // an edit with a picker button ("combo dialog")
    ComboBox = 0x004,     // a fixed list of texts
    LookupCombo = 0x008,  // a drop-down over a second dataset, writing its key
    GridLookup = 0x010,   // the grid-style lookup drop-down of the inventory documents
    CheckBox = 0x020,
    RadioGroup = 0x040,
    DateEdit = 0x080,
    Memo = 0x100,
    Text = 0x200,         // read-only label
};
Q_DECLARE_FLAGS(DataControlKinds, DataControlKind)
Q_DECLARE_OPERATORS_FOR_FLAGS(DataControlKinds)

// Binds one control to one field of a data source. The control tells the link what the user
// did; the link decides whether the dataset may be edited, writes the control's value into the
// field and shows the field again whenever the dataset changes it.
//
// Text controls keep what the user typed as pending until the focus leaves them or the dataset
// posts or moves (updateData); choice controls write at once. Text is written through the
// field's text (Field::setText), so OnSetText and validation run; a lookup writes its key's
// value. A value that cannot be written is a DataError: on leaving the control it is shown and
// the control keeps the focus; on a post the post fails with it and the control gets the focus.
class FieldLink : public QObject
{
    Q_OBJECT

public:
    // The link is a child of the control; it follows the control's focus.
    FieldLink(QWidget *control, DataControlKind kind);

    QWidget *control() const { return m_control; }
    DataControlKind kind() const { return m_kind; }
    // Rises with every link made, so that a window's controls can be walked in creation order.
    quint64 creationOrder() const { return m_creationOrder; }

    void bind(DataSource *source, const QString &fieldName);
    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return m_source; }
    void setDataField(const QString &fieldName);
    QString dataField() const { return m_fieldName; }
    // The bound field while the source is enabled and its dataset open; nullptr otherwise.
    Field *field() const;
    ClientDataSet *dataSet() const;

    // The control's own read-only switch.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

    // Whether the field may be written: bound, dataset open and not read-only, field a
    // writable data or internal field, control not read-only.
    bool canModify() const;
    bool isEditing() const;
    // Whether user input is accepted now: writable, and editing or able to start (AutoEdit).
    bool acceptsInput() const;

    // The text the control shows: the edit text while it has the focus and may change it,
    // the display text otherwise; empty without a field.
    QString fieldText() const;

    // Starts editing the dataset (AutoEdit) if it is not editing yet. False when the dataset
    // cannot be edited or starting refused (an error is shown, an Abort is silent). The
    // control keeps what it shows while the dataset enters Edit.
    bool edit();
    // The user changed the control's text: starts editing and marks the text pending, or shows
    // the field again and returns false when editing cannot start.
    bool userChanged();
    bool isModified() const { return m_modified; }
    // Writes the control's value now (for choice controls), starting editing first. On failure
    // the error is shown and the control shows the field again. Returns whether it was written.
    bool write();
    // Writes pending text (when the focus leaves the control). On failure the error is shown,
    // the text stays and the control gets the focus back. True when nothing is pending anymore.
    bool commit();
    // Drops pending text and shows the field.
    void reset();
    // Gives the control the focus, bringing forward the tab pages that hold it.
    void focusControl();

    // Set by the control: shows the field (nullptr: no field) in the control.
    void setReader(std::function<void(Field *)> reader) { m_reader = std::move(reader); }
    // Set by the control: writes the control's value into the field; throws what the field throws.
    void setWriter(std::function<void(Field &)> writer) { m_writer = std::move(writer); }
    // Set by the control: whether it should accept input, each time that may have changed.
    void setInputAcceptor(std::function<void(bool)> acceptor) { m_acceptor = std::move(acceptor); }

    // The control shows the field again and updates whether it accepts input (after it set up
    // its callbacks, or changed how it shows the field).
    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void connectSource();
    void onDataChanged(Field *changed);
    void onUpdateData();
    void updateAcceptance();
    void showField();

    QWidget *m_control;
    const QMetaObject *m_controlClass;   // the control's class when the link was made
    DataControlKind m_kind;
    quint64 m_creationOrder;
    QPointer<DataSource> m_source;
    QString m_fieldName;
    bool m_readOnly = false;
    bool m_modified = false;
    bool m_starting = false;  // inside edit(): the control keeps what it shows
    std::function<void(Field *)> m_reader;
    std::function<void(Field &)> m_writer;
    std::function<void(bool)> m_acceptor;
};

} // namespace lm::widgets
