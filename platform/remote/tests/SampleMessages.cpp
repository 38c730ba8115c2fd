/*
 * Builds the sample values shared by the protocol tests and the fuzz seeds. Each function builds a
 * new value on every call, so a test can call the same function twice and compare what the client
 * sent with what the service recorded. rowSet() pairs the twelve values of mixedRow() with twelve
 * column descriptions, and fetchPacket(), batchSteps() and batchResult() are assembled from the
 * smaller samples, so changing one sample also changes every expected value built on it.
 */
#include "SampleMessages.h"

#include <limits>

namespace lm::remote::samples {

Row mixedRow()
{
    // Twelve values, one per column of rowSet(): a null, both booleans, the two qint64 extremes,
    // zero, two doubles, text with an apostrophe and non-Latin characters, an empty string, bytes
    // holding a zero and 0xff, and a date carried as text.
    return {QVariant(), true, false, std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min(),
            qint64(0), 1234.5, -0.25, QStringLiteral("岚木 O'Neil"), QString(),
            QByteArray("\x00\x01\xff", 3), QStringLiteral("2008-08-30")};
}

RowSet rowSet()
{
    RowSet set;
    const FieldType types[] = {FieldType::Unknown, FieldType::Boolean, FieldType::Boolean, FieldType::LargeInt,
                               FieldType::LargeInt, FieldType::Integer, FieldType::Float, FieldType::Float,
                               FieldType::String, FieldType::Memo, FieldType::Blob, FieldType::Date};
    // The bound 12 must match the length of types and of mixedRow(). Index 8 is the only column
    // with a declared type and a size (20), even indexes are nullable, and index 9 is the only
    // read-only column.
    for (int i = 0; i < 12; ++i) {
        ColumnInfo column;
        column.name = QStringLiteral("C%1").arg(i);
        column.type = types[i];
        column.declaredType = i == 8 ? QStringLiteral("VARCHAR(20)") : QString();
        column.size = i == 8 ? 20 : 0;
        column.nullable = i % 2 == 0;
        column.readOnly = i == 9;
        set.columns.append(column);
    }
    // Row(12) is a row of twelve default-constructed QVariants, placed between two mixed rows.
    set.rows = {mixedRow(), Row(12), mixedRow()};
    return set;
}

FetchPacket fetchPacket()
{
    return {rowSet(), 7};
}

FetchRequest fetchRequest()
{
    FetchRequest request;
    request.module = Module::DatasBb;
    request.provider = QStringLiteral("pXjyhMx");
    request.commandText = QStringLiteral("select * from ZH where MC = :MC");
    // Z is bound to a default QVariant, so a null parameter is carried alongside text and an
    // integer.
    request.params = {{QStringLiteral("MC"), QStringLiteral("现金")}, {QStringLiteral("N"), qint64(3)},
                      {QStringLiteral("Z"), QVariant()}};
    request.packetSize = 100;
    return request;
}

ExecuteRequest executeRequest()
{
    ExecuteRequest request;
    request.provider = QStringLiteral("pTmp");
    request.commandText = QStringLiteral("update ZH set MC = :MC where ID = :ID");
    request.params = {{QStringLiteral("MC"), QStringLiteral("银行")}, {QStringLiteral("ID"), qint64(7)}};
    return request;
}

Delta delta()
{
    Delta delta;
    delta.module = Module::Datas;
    delta.provider = QStringLiteral("pFykz");
    delta.columns = {QStringLiteral("ZBID"), QStringLiteral("HH"), QStringLiteral("JE")};
    RowChange insert;
    insert.kind = ChangeKind::Insert;
    insert.newValues = {qint64(1), qint64(1), 10.5};
    RowChange modify;
    modify.kind = ChangeKind::Modify;
    modify.oldValues = {qint64(1), qint64(2), QVariant()};
    modify.newValues = {qint64(1), qint64(2), 3.0};
    // One flag per column: only JE differs between oldValues and newValues, and only its flag is
    // set.
    modify.changed = {false, false, true};
    RowChange remove;
    remove.kind = ChangeKind::Delete;
    remove.oldValues = {qint64(1), qint64(3), 0.0};
    delta.changes = {insert, modify, remove};
    delta.maxErrors = -1;
    return delta;
}

ApplyResult applyResult()
{
    ApplyResult result;
    result.committed = true;
    result.columns = {QStringLiteral("ZBID"), QStringLiteral("HH"), QStringLiteral("JE")};
    // One written row per change, in order; the third change is a delete and its entry is empty.
    result.written = {{qint64(1), qint64(1), 10.5}, {qint64(1), qint64(2), 3.0}, {}};
    RefusedRow refused;
    // currentValues shares its first two values with the modify at index 1 of delta(), but its
    // last value differs from both that change's old and new values.
    refused.change = 1;
    refused.message = QStringLiteral("字段值重复：FYKZ.ZBID, FYKZ.HH（UNIQUE constraint failed: FYKZ.ZBID, FYKZ.HH）");
    refused.currentValues = {qint64(1), qint64(2), 4.0};
    result.refused = {refused};
    return result;
}

QList<BatchStep> batchSteps()
{
    BatchStep apply;
    apply.kind = BatchStep::Apply;
    apply.delta = delta();
    BatchStep execute;
    execute.kind = BatchStep::Execute;
    execute.execute = executeRequest();
    execute.requireRows = true;
    return {apply, execute};
}

BatchResult batchResult()
{
    BatchResult result;
    result.committed = false;
    result.applies = {applyResult()};
    // Two counts for the two steps of batchSteps(); the 42 matches what RecordingService::execute
    // returns.
    result.rowsAffected = {0, 42};
    result.error = QStringLiteral("语句没有改变任何行");
    return result;
}

QVariantList callArgs()
{
    // Mixes an empty string, text, a nested list and a nested map, so arguments are carried at
    // more than one level of nesting.
    return {QString(), QStringLiteral("001"), QVariantList{QStringLiteral("adoXjyhMx"), QStringLiteral("ZHID = 1")},
            QVariantMap{{QStringLiteral("k"), true}}};
}

QList<AccountSetInfo> accountSets()
{
    // The second entry leaves its third field empty and uses an apostrophe in its first.
    return {{QStringLiteral("001"), QStringLiteral("演示帐套"), QStringLiteral("岚木公司")},
            {QStringLiteral("O'Neil"), QStringLiteral("第二"), QString()}};
}

LoginResult loginResult()
{
    LoginResult result;
    result.outcome = LoginResult::LoggedIn;
    // Only the names of the three columns are set; the one user row fills them in order.
    result.user.columns = QList<ColumnInfo>(3);
    result.user.columns[0].name = QStringLiteral("ID");
    result.user.columns[1].name = QStringLiteral("uCode");
    result.user.columns[2].name = QStringLiteral("uName");
    result.user.rows = {{qint64(1), QStringLiteral("SYS"), QStringLiteral("系统管理员")}};
    return result;
}

} // namespace lm::remote::samples
