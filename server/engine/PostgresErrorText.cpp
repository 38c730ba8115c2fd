/*
 * Turns a PostgreSQL failure into the text a user reads. Constraint violations (class 23) are
 * worded from the failure's table, columns and check definition; every other state is looked up in
 * kTranslations by state or class and by the message's pattern. The server's own message always
 * follows in full-width brackets, and a state nothing fits gets a general text.
 * isPostgresServerFault and statementTimeoutText are separate helpers that classify a state and
 * word a time limit.
 */
#include "server/engine/PostgresErrorText.h"

#include "server/engine/MessageTranslations.h"

#include <QRegularExpression>

namespace lm {

namespace {

// A failure with this state (five characters, or a class of two), and whose message matches
// the pattern when there is one, reads as text; %1, %2 are the pattern's captures.
using Translation = MessageTranslations<const char *>::Row;

// The first row that fits wins: rows with a pattern come before the general row of their state,
// states before their class. Constraint violations (class 23) are worded in postgresErrorText().
const Translation kTranslations[] = {
    {"22001", nullptr, "数据超长"},
    {"22003", nullptr, "数值超出范围"},
    {"22007", nullptr, "日期格式不对"},
    {"22008", nullptr, "日期超出范围"},
    {"22012", nullptr, "除数不能为零"},
    {"22P02", nullptr, "数据格式不对"},
    {"22", nullptr, "数据不符合要求"},
    {"25006", nullptr, "数据库只能读，不能写入"},
    {"25P02", nullptr, "事务中已有语句出错，请回滚后重试"},
    {"42601", nullptr, "SQL 语句有语法错误"},
    {"42P01", R"re(^relation "(.+)" does not exist$)re", "找不到表 %1"},
    {"42703", R"re(^column "(.+?)"(?: of relation ".+")? does not exist$)re", "找不到字段 %1"},
    {"42703", R"re(^column (\S+) does not exist$)re", "找不到字段 %1"},
    {"42883", R"re(^function (\w+)\(.*\) does not exist$)re", "找不到函数 %1"},
    {"42883", R"re(^operator does not exist)re", "运算符与数据类型不符"},
    {"42702", R"re(^column reference "(.+)" is ambiguous$)re", "字段名 %1 不明确，请指明它所属的表"},
    {"42P07", R"re(^relation "(.+)" already exists$)re", "表 %1 已存在"},
    {"42501", nullptr, "没有执行这个操作的权限"},
    {"42804", nullptr, "数据类型不符"},
    {"42P18", nullptr, "无法确定参数的数据类型"},
    {"42", nullptr, "SQL 语句执行出错"},
    {"40001", nullptr, "数据库正忙，请稍后再试"},
    {"40P01", nullptr, "数据库正忙，请稍后再试"},
    {"55P03", nullptr, "数据库正忙，请稍后再试"},
    {"55006", nullptr, "数据库正被其他连接使用"},
    {"53100", nullptr, "磁盘已满"},
    {"53200", nullptr, "服务器内存不足"},
    {"53300", nullptr, "数据库服务器的连接数已满"},
    {"57014", nullptr, "语句已中断"},
    {"57", nullptr, "与数据库服务器的连接已中断"},
    {"08", nullptr, "与数据库服务器的连接已中断"},
    {"3D000", nullptr, "数据库不存在"},
    {"0A000", nullptr, "数据库不支持这个操作"},
    {"58", nullptr, "数据库服务器出错"},
    {"XX", nullptr, "数据库服务器出错"},
};

QString spelled(const PostgresFailure &failure, const QString &column)
{
    // columnSpellings is keyed by folded names, hence toLower; a name it lacks is shown as given.
    return failure.columnSpellings.value(column.toLower(), column);
}

// The column a check constraint is about: the first of the table's columns it names.
QString checkedColumn(const PostgresFailure &failure)
{
    // Matches whole identifiers, so in "public.lm_is_date(rq)" the words public, lm_is_date and rq
    // are tried in turn and the first that is a column of the table is returned.
    static const QRegularExpression word(QStringLiteral(R"(\b[A-Za-z_][A-Za-z0-9_]*\b)"));
    for (auto it = word.globalMatch(failure.checkDefinition); it.hasNext();) {
        const QString name = it.next().captured(0).toLower();
        if (failure.columnSpellings.contains(name))
            return failure.columnSpellings.value(name);
    }
    return {};
}

// The checks of the schema's storage conventions (server/engine/PostgresSchema.cpp): text width,
// dates and date-times (its functions lm_is_date and lm_is_datetime), Yes/No values.
QString checkText(const PostgresFailure &failure)
{
    // For a definition holding "char_length((bh)::text) <= 4", the schema's width check, the
    // captures are bh and 4.
    static const QRegularExpression width(QStringLiteral(R"(char_length\(\(?(\w+)\)?(?:::\w+)?\) <= (\d+))"));
    static const QRegularExpression yesNo(QStringLiteral(R"(= ANY \(ARRAY\[0, 1|IN \(0, 1)"));
    const QString &definition = failure.checkDefinition;
    const QRegularExpressionMatch match = width.match(definition);
    // Tried first because the width check names its column itself; the other checks need
    // checkedColumn().
    if (match.hasMatch())
        return QStringLiteral("字段 %1 超长，最多 %2 个字符").arg(spelled(failure, match.captured(1)), match.captured(2));
    const QString column = checkedColumn(failure);
    if (!column.isEmpty()) {
        // Tested before lm_is_date because a date-time check calls both functions, so its
        // definition contains both names.
        if (definition.contains(QLatin1String("lm_is_datetime(")))
            return QStringLiteral("字段 %1 不是有效的日期时间，应为 yyyy-mm-dd hh:mm:ss").arg(column);
        if (definition.contains(QLatin1String("lm_is_date(")))
            return QStringLiteral("字段 %1 不是有效的日期，应为 yyyy-mm-dd").arg(column);
        if (yesNo.match(definition).hasMatch())
            return QStringLiteral("字段 %1 只能是 0 或 1").arg(column);
    }
    return QStringLiteral("数据不符合约束条件");
}

QString qualifiedColumns(const PostgresFailure &failure)
{
    QStringList names;
    for (const QString &column : failure.columns)
        names << (failure.table.isEmpty() ? QString() : failure.table + QLatin1Char('.')) + spelled(failure, column);
    return names.join(QStringLiteral(", "));
}

QString constraintText(const PostgresFailure &failure)
{
    const QString &state = failure.sqlState;
    if (state == QLatin1String("23505"))
        return QStringLiteral("字段值重复：") + qualifiedColumns(failure);
    if (state == QLatin1String("23502"))
        return QStringLiteral("字段不能为空：") + qualifiedColumns(failure);
    if (state == QLatin1String("23514"))
        return checkText(failure);
    if (state == QLatin1String("23503"))
        return QStringLiteral("引用的数据不存在，或仍被其他数据引用");
    return QStringLiteral("数据不符合约束条件");
}

} // namespace

QString postgresErrorText(const PostgresFailure &failure)
{
    static const MessageTranslations<const char *> translations(kTranslations);
    QString text;
    // Class 23 never reaches the table, which has no rows for it.
    if (failure.sqlState.startsWith(QLatin1String("23"))) {
        text = constraintText(failure);
    } else {
        // A row fits when its state or class is a prefix of the failure's state: "22" fits 22P05,
        // "42703" only itself.
        text = translations.textOf(failure.message, [&failure](const char *state) {
            return failure.sqlState.startsWith(QLatin1String(state));
        });
    }
    if (text.isEmpty())
        text = QStringLiteral("数据库出错");
    return text + QStringLiteral("（") + failure.message + QStringLiteral("）");
}

bool isPostgresServerFault(const QString &sqlState)
{
    // "57P" leaves out 57014, a statement cancelled at its time limit, which stays the statement's
    // own failure.
    for (const char *state : {"08", "57P", "58", "XX", "3D000", "53300"}) {
        if (sqlState.startsWith(QLatin1String(state)))
            return true;
    }
    return false;
}

QString statementTimeoutText(int milliseconds)
{
    // 120000 gives whole seconds (120); 1500 is given in milliseconds.
    const QString limit = milliseconds % 1000 == 0 ? QStringLiteral("%1 秒").arg(milliseconds / 1000)
                                                   : QStringLiteral("%1 毫秒").arg(milliseconds);
    return QStringLiteral("语句执行超时（超过 %1）").arg(limit);
}

} // namespace lm
