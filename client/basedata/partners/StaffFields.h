#pragma once

#include <QList>
#include <QString>

namespace lm::client {

// The staff fields the edit window shows, in its order, and their captions, which the list's
// titles and the messages about missing values use too.
struct StaffField
{
    enum Control { Text, Date, Choice, CodeList, Department, Check, Memo };

    const char *field;
    const char *label;
    Control control = Text;
    // Choice: the entries, separated by ";". CodeList: the drop-down's name, which names its
    // code list (LoadCodeListFor).
    const char *list = nullptr;
};

const QList<StaffField> &staffFields();

// The caption of a staff field ("aBMMC", the department's name, included); the field's name
// when it has none.
QString staffFieldLabel(const QString &field);

} // namespace lm::client
