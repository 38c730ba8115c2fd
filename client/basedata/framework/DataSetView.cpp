/*
 * Captures a dataset's order and filter state and later puts it back on the same or another
 * dataset.
 */
#include "client/basedata/framework/DataSetView.h"

#include "platform/dataset/ClientDataSet.h"

namespace lm::client {

DataSetView DataSetView::of(const ClientDataSet &dataSet)
{
    return {dataSet.indexFieldNames(), dataSet.indexName(), dataSet.isFiltered()};
}

void DataSetView::restoreTo(ClientDataSet &dataSet) const
{
    // A named index the dataset lacks falls back to the field-name order captured alongside it.
    if (indexName.isEmpty() || !dataSet.hasIndex(indexName))
        dataSet.setIndexFieldNames(indexFieldNames);
    else
        dataSet.setIndexName(indexName);
    // The filter flag is set last, after the order.
    dataSet.setFiltered(filtered);
}

} // namespace lm::client
