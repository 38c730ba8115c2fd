/*
 * Gives the item dataset's fields their captions from a fixed name-to-label table and makes the
 * aHPLBMC and aZKCL fields writable.
 */
#include "client/basedata/items/ItemFields.h"

#include "platform/dataset/ClientDataSet.h"

namespace lm::client {

void prepareItemFields(ClientDataSet &items)
{
    static const std::pair<const char *, const char *> labels[] = {
        {"BH", "货品编号"},     {"BARCODE", "条行码"},    {"PM", "货品名称"},     {"S1", "助记码"},
        {"aHPLBMC", "货品类别"}, {"DW", "计量单位"},      {"GG", "货品规格"},     {"JJ", "采购价格"},
        {"JQJ", "零售价格"},     {"JJJ", "销售价格"},     {"ZT", "正在使用"},     {"IsMaterial", "物料"},
        {"IsProduct", "成品"},   {"SX", "最低库存"},      {"XX", "最高库存"},     {"F1", "预售价格一"},
        {"F2", "预售价格二"},    {"F3", "预售价格三"},
    };
    // A name the dataset lacks is skipped, so datasets holding only some of these columns can
    // share one table.
    for (const auto &[name, label] : labels)
        if (Field *field = items.findField(QLatin1String(name)))
            field->setDisplayLabel(QString::fromUtf8(label));
    for (const char *shownOnly : {"aHPLBMC", "aZKCL"})
        if (Field *field = items.findField(QLatin1String(shownOnly)))
            field->setReadOnly(false);
}

} // namespace lm::client
