/*
 * Turns query results into tab-separated text with one row per line. cellText renders a single
 * value and escapes whatever could break the line, printRows writes a header and then each row
 * through cellText, and returnsRows decides from a statement's first keyword whether it should be
 * fetched as rows or executed.
 */
#include "tools/lmsql/TextOutput.h"

#include <QRegularExpression>

#include <charconv>

namespace lm::tools {

namespace {
// The shortest decimal text that reads back as the same double, always in plain notation:
// 100000 rather than 1e+05, 0.0001 rather than 1e-04.
QString plainNumber(double value)
{
    // Fixed format without a precision gives the shortest digits that read back as the same
    // double. 400 characters hold the longest such text; the smallest subnormal, written as
    // 0.000…5, needs about 327.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}
} // namespace

QString cellText(const QVariant &value)
{
    // Invalid and null values both become an empty cell, so a null prints the same as an empty
    // string.
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
        // 100000.0 gives "100000" and 0.1 gives "0.1", as the lmsql login test expects.
        return plainNumber(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::QByteArray:
        // toHex writes lowercase hex, so the bytes 0x01 0xAB become x'01ab'.
        return QStringLiteral("x'") + QString::fromLatin1(value.toByteArray().toHex()) + QLatin1Char('\'');
    case QMetaType::QVariantList: {
        QStringList items;
        // Nested values go through cellText again, and the item texts are joined with commas.
        for (const QVariant &item : value.toList())
            items.append(cellText(item));
        return items.join(QLatin1Char(','));
    }
    default:
        break;
    }
    QString text = value.toString();
    // The backslash is escaped first, so that the escapes added after it stay distinct from the
    // text: a literal backslash followed by t prints as \\t, while a real tab prints as \t.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    text.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return text;
}

// The header is written even when there are no rows. Each row prints as many cells as it holds,
// whatever the column count.
void printRows(QTextStream &out, const RowSet &rows)
{
    QStringList names;
    for (const ColumnInfo &column : rows.columns)
        names.append(column.name);
    out << names.join(QLatin1Char('\t')) << '\n';
    // The same QString is cleared and reused so its buffer carries over from row to row.
    QString line;
    for (const Row &row : rows.rows) {
        line.clear();
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0)
                line += QLatin1Char('\t');
            line += cellText(row.at(i));
        }
        out << line << '\n';
    }
}

bool returnsRows(const QString &sql)
{
    static const QRegularExpression leading(QStringLiteral(R"(^(?:\s+|--[^\n]*(?:\n|$)|/\*.*?\*/)*(\w+))"),
                                            QRegularExpression::DotMatchesEverythingOption);
    const QString word = leading.match(sql).captured(1).toLower();
    static const QStringList queries{QStringLiteral("select"), QStringLiteral("with"), QStringLiteral("values"),
                                     QStringLiteral("pragma"), QStringLiteral("explain")};
    return queries.contains(word);
}

} // namespace lm::tools
