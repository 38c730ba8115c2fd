/*
 * Turns dataset fields into the tab-separated text lmreport prints. printReportRows looks up each
 * report column's field by name once, writes the titles, then fetches every row and formats each
 * cell through reportCell. reportCell tests for null before numeric, so a null amount prints empty
 * rather than 0.00.
 */
#include "tools/lmreport/ReportText.h"

#include "platform/core/DateText.h"
#include "platform/core/FloatFormat.h"
#include "platform/dataset/ClientDataSet.h"
#include "tools/lmsql/TextOutput.h"

namespace lm::tools {

QString reportCell(const Field &field)
{
    if (field.isNull())
        return {};
    if (field.isNumeric())
        return formatFixed(field.asFloat(), 2);
    if (field.dataType() == FieldType::Date)
        return formatDate(field.asDate());
    return cellText(field.asString());
}

void printReportRows(QTextStream &out, ClientDataSet &rows, const QList<client::reports::ReportColumn> &columns)
{
    QStringList line;
    QList<const Field *> fields;
    for (const client::reports::ReportColumn &column : columns) {
        line << column.title;
        fields << rows.fieldByName(column.field);
    }
    out << line.join(QLatin1Char('\t')) << '\n';
    rows.fetchAll();
    for (rows.first(); !rows.eof(); rows.next()) {
        line.clear();
        for (const Field *field : std::as_const(fields))
            line << reportCell(*field);
        out << line.join(QLatin1Char('\t')) << '\n';
    }
}

} // namespace lm::tools
