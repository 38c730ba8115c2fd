#include "server/modules/AccountSetRows.h"

#include "server/engine/RowSetBuilder.h"

namespace lm::server {

namespace {

// Rows are read and written a packet at a time, so that a large table never sits in memory.
constexpr int RowsPerPacket = 500;
constexpr qint64 BytesPerPacket = 4 * 1024 * 1024;

// The name in names spelt as name is without regard to case; empty when there is none.
QString spelling(const QStringList &names, const QString &name)
{
    for (const QString &candidate : names) {
        if (candidate.compare(name, Qt::CaseInsensitive) == 0)
            return candidate;
    }
    return QString();
}

QStringList columnNames(const QList<ColumnInfo> &columns)
{
    QStringList names;
    for (const ColumnInfo &column : columns)
        names << column.name;
    return names;
}

} // namespace

void copyAccountSetRows(SqlConnection &source, SqlConnection &target)
{
    const QStringList sourceTables = source.tableNames();
    for (const QString &table : target.tableNames()) {
        const QString sourceTable = spelling(sourceTables, table);
        if (sourceTable.isEmpty())
            continue;   // a table newer than the source keeps what target had
        const QStringList sourceColumns = columnNames(source.tableColumns(sourceTable));
        QStringList columns;
        for (const QString &column : columnNames(target.tableColumns(table))) {
            if (!spelling(sourceColumns, column).isEmpty())
                columns << column;
        }
        target.execute(QStringLiteral("delete from ") + table);
        if (columns.isEmpty())
            continue;
        const QString list = columns.join(QStringLiteral(", "));
        QStringList placeholders;
        placeholders.fill(QStringLiteral("?"), columns.size());
        const QString insert = QStringLiteral("insert into %1 (%2) values (%3)")
                                   .arg(table, list, placeholders.join(QStringLiteral(", ")));
        const std::unique_ptr<SqlCursor> rows =
            source.openCursor(QStringLiteral("select %1 from %2").arg(list, table), QVariantMap());
        bool more = true;
        while (more) {
            RowSetBuilder packet;
            more = rows->read(packet, RowsPerPacket, BytesPerPacket);
            for (const Row &row : packet.takeRows())
                target.execute(insert, row);
        }
    }
}

} // namespace lm::server
