#pragma once

#include "platform/core/DataTypes.h"

#include <QList>
#include <QString>

// The filter a window sets on a dataset of the server (the module method SetFilter): a
// condition on the columns of the dataset's rows, which the server applies to every fetch of
// that dataset until the filter is cleared.
namespace lm::client::sql {

// One condition of the filter dialog: the column, its type, the operator (0 等于, 1 不等于,
// 2 大于, 3 大于或等于, 4 小于, 5 小于或等于, 6 始于, 7 并非起始于, 8 止于, 9 并非结束于, 10 包含,
// 11 不包含) and the value as typed; `orLink` joins it to the conditions before it with "or"
// instead of "and". `displayFormat` is the pattern the window shows the column with
// ("#,0.00"): a number may be typed as it shows.
struct FilterCondition
{
    bool orLink = false;
    QString column;
    FieldType type = FieldType::String;
    int op = 0;
    QString value;
    QString displayFormat;
};

// The conditions joined left to right (A, and B, or C is (A and B) or C). Text compares as
// text (a missing value as empty text), numbers as numbers, dates as 'yyyy-mm-dd', Yes/No as
// 1/0. A number may carry the thousands separators its display format writes ("1,500.00"
// under "#,0.00"), placed between groups of three digits as the format places them; no other
// separator is taken. A value its column cannot take raises DataError; no conditions give an
// empty filter.
QString datasetFilter(const QList<FilterCondition> &conditions);

} // namespace lm::client::sql
