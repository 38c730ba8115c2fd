/*
 * Finds and reports required data fields that were left empty in a window. dataControls collects
 * the window's FieldLink children in creation order. firstNotEntered walks them and returns the
 * first control of the wanted kinds, bound to the given data set, whose field is listed as
 * required and is not entered. checkRequiredFields turns that result into a warning, a focus move
 * and lm::Abort, which guard() ends without any further message.
 */
#include "platform/widgets/RequiredFieldCheck.h"

#include "platform/core/Errors.h"
#include "platform/dataset/Field.h"
#include "platform/widgets/Messages.h"

#include <QWidget>
#include <algorithm>

namespace lm::widgets {

DataControlKinds editWindowRequiredKinds()
{
    return DataControlKind::Edit | DataControlKind::ButtonEdit | DataControlKind::DateEdit
         | DataControlKind::LookupCombo;
}

DataControlKinds documentHeaderRequiredKinds()
{
    return DataControlKind::Edit | DataControlKind::ButtonEdit | DataControlKind::CheckBox
         | DataControlKind::LookupCombo | DataControlKind::ComboBox;
}

QList<FieldLink *> dataControls(const QWidget *window)
{
    QList<FieldLink *> links = window->findChildren<FieldLink *>();
    std::sort(links.begin(), links.end(),
              [](const FieldLink *a, const FieldLink *b) { return a->creationOrder() < b->creationOrder(); });
    return links;
}

bool isNotEntered(const Field &field)
{
    if (field.isText())
        return field.asString().isEmpty();
    if (field.isNumeric())
        return field.asFloat() == 0.0;
    return field.isNull();
}

QString notEnteredMessage(const QString &label)
{
    return QStringLiteral("'") + label + QStringLiteral("'未录入, 请继续录入!");
}

FieldLink *firstNotEntered(const QWidget *window, const ClientDataSet *dataSet,
                           const QString &requiredFields, DataControlKinds kinds)
{
    // Names are matched whole: a field whose name ends another one's ("MC" in "HPLBMC") is
    // not required by it.
    QStringList required;
    for (const QString &name : requiredFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        required.append(name.trimmed());
    for (FieldLink *link : dataControls(window)) {
        const Field *field = link->field();
        // Controls of other kinds, controls without a field and controls bound to another data set
        // are skipped.
        if (!kinds.testFlag(link->kind()) || !field || field->dataSet() != dataSet)
            continue;
        if (required.contains(field->fieldName(), Qt::CaseInsensitive) && isNotEntered(*field))
            return link;
    }
    return nullptr;
}

void checkRequiredFields(const QWidget *window, const ClientDataSet *dataSet,
                         const QString &requiredFields, DataControlKinds kinds, const QString &title)
{
    FieldLink *link = firstNotEntered(window, dataSet, requiredFields, kinds);
    if (!link)
        return;
    messageBox(notEnteredMessage(link->field()->displayLabel()), title.isEmpty() ? applicationTitle() : title,
               MessageIcon::Warning);
    link->focusControl();
    // The box is modal, so the focus moves only once it is closed; the throw then abandons the
    // caller's operation.
    throw Abort();
}

} // namespace lm::widgets
