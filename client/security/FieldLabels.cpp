/*
 * Sets field captions by name, in the order the pairs are given.
 */
#include "client/security/FieldLabels.h"

#include "platform/dataset/ClientDataSet.h"

namespace lm::client {

void setFieldLabels(ClientDataSet &dataSet, const QList<QPair<QString, QString>> &labels)
{
    for (const auto &[name, label] : labels) {
        // A name given twice ends up with its last caption.
        if (Field *field = dataSet.findField(name))
            field->setDisplayLabel(label);
    }
}

} // namespace lm::client
