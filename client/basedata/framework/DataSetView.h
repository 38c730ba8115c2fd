#pragma once

#include <QString>

namespace lm {
class ClientDataSet;
}

namespace lm::client {

// How a dataset orders and filters its rows. A window that sorts or filters a dataset of the
// data module takes its view when it starts using the dataset and puts it back when it gives
// the dataset up, so the next window meets the dataset as it was (and reads it in packets).
struct DataSetView
{
    QString indexFieldNames;
    QString indexName;
    bool filtered = false;

    static DataSetView of(const ClientDataSet &dataSet);
    // Best done while the dataset is closed: an order or a filter applied to an open dataset
    // reads all its rows.
    void restoreTo(ClientDataSet &dataSet) const;
};

} // namespace lm::client
