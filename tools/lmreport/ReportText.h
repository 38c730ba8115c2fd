#pragma once

#include "client/reports/rpt/ReportBook.h"

#include <QTextStream>

namespace lm {
class ClientDataSet;
class Field;
} // namespace lm

namespace lm::tools {

// A report cell as lmreport prints it: amounts with two decimals and no thousands separators
// (1234.50), dates yyyy-mm-dd, text as lmsql writes it (tabs and line breaks escaped); empty
// for null.
QString reportCell(const Field &field);

// A header line with the columns' titles, then one tab-separated line per row of the dataset
// (every row, read from the first).
void printReportRows(QTextStream &out, ClientDataSet &rows, const QList<client::reports::ReportColumn> &columns);

} // namespace lm::tools
