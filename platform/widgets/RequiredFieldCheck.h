#pragma once

#include "platform/widgets/FieldLink.h"

#include <QList>

class QWidget;

namespace lm {
class ClientDataSet;
class Field;
} // namespace lm

namespace lm::widgets {

// The kinds the edit window checks: edit boxes, date and button edits included, and lookup combos.
DataControlKinds editWindowRequiredKinds();
// The kinds the document header checks: edits, button edits ("combo dialog"), check boxes,
// lookup combos and fixed-list combo boxes; not date edits.
DataControlKinds documentHeaderRequiredKinds();

// The data controls of a window, in the order they were created.
QList<FieldLink *> dataControls(const QWidget *window);

// A required field counts as not entered when a text is empty, a number is 0, or a date
// (or any other value) is null.
bool isNotEntered(const Field &field);

// "'" + label + "'未录入, 请继续录入!"
QString notEnteredMessage(const QString &label);

// The first control, in creation order, of one of `kinds` whose field belongs to `dataSet`, is
// named in `requiredFields` ("BH;MC", without regard to case) and is not entered; nullptr when
// every such field is entered.
FieldLink *firstNotEntered(const QWidget *window, const ClientDataSet *dataSet,
                           const QString &requiredFields, DataControlKinds kinds);

// Checks as firstNotEntered does. For a field not entered: shows notEnteredMessage with its
// display label (warning icon; an empty title is the application's title), gives its control the
// focus and abandons the operation silently (throws lm::Abort).
void checkRequiredFields(const QWidget *window, const ClientDataSet *dataSet,
                         const QString &requiredFields, DataControlKinds kinds,
                         const QString &title = {});

} // namespace lm::widgets
