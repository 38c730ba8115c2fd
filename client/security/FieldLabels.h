#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace lm {
class ClientDataSet;
}

namespace lm::client {

// Gives the open dataset's fields the captions its windows show (grid titles, required-field
// messages). Fields the dataset does not have are skipped.
void setFieldLabels(ClientDataSet &dataSet, const QList<QPair<QString, QString>> &labels);

} // namespace lm::client
