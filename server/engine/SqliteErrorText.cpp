#include "server/engine/SqliteErrorText.h"

#include "server/engine/MessageTranslations.h"

#include <sqlite3.h>

namespace lm {

namespace {

// A failure the engine reports with this code (an extended code, or a primary one standing
// for all its extended codes), and whose message matches the pattern when there is one,
// reads as text; %1, %2 are the pattern's captures.
using Translation = MessageTranslations<int>::Row;

// The first row that fits wins: rows with a pattern come before the general row of their code.
const Translation kTranslations[] = {
    {SQLITE_CONSTRAINT_UNIQUE, "^UNIQUE constraint failed: (.+)$", "字段值重复：%1"},
    {SQLITE_CONSTRAINT_PRIMARYKEY, "^UNIQUE constraint failed: (.+)$", "字段值重复：%1"},
    {SQLITE_CONSTRAINT_ROWID, "^UNIQUE constraint failed: (.+)$", "字段值重复：%1"},
    {SQLITE_CONSTRAINT_NOTNULL, "^NOT NULL constraint failed: (.+)$", "字段不能为空：%1"},
    // The checks of the schema's storage conventions (schema/lmdata_system.sql): text width,
    // dates, date-times and Yes/No values.
    {SQLITE_CONSTRAINT_CHECK, R"(^CHECK constraint failed: length\((\w+)\) <= (\d+)$)",
     "字段 %1 超长，最多 %2 个字符"},
    {SQLITE_CONSTRAINT_CHECK, R"(^CHECK constraint failed: date\((\w+), '\+0 days'\) IS \1$)",
     "字段 %1 不是有效的日期，应为 yyyy-mm-dd"},
    {SQLITE_CONSTRAINT_CHECK,
     R"(^CHECK constraint failed: datetime\((\w+), '\+0 days'\) IS \1 OR date\(\1, '\+0 days'\) IS \1$)",
     "字段 %1 不是有效的日期时间，应为 yyyy-mm-dd hh:mm:ss"},
    {SQLITE_CONSTRAINT_CHECK, R"(^CHECK constraint failed: (\w+) IN \(0, 1, -1\)$)", "字段 %1 只能是 0 或 1"},
    {SQLITE_CONSTRAINT_FOREIGNKEY, nullptr, "引用的数据不存在，或仍被其他数据引用"},
    {SQLITE_CONSTRAINT, nullptr, "数据不符合约束条件"},
    {SQLITE_ERROR, R"(^near ".*": syntax error$)", "SQL 语句有语法错误"},
    {SQLITE_ERROR, "^incomplete input$", "SQL 语句不完整"},
    {SQLITE_ERROR, "^no such table: (.+)$", "找不到表 %1"},
    {SQLITE_ERROR, "^no such column: (.+)$", "找不到字段 %1"},
    {SQLITE_ERROR, "^no such function: (.+)$", "找不到函数 %1"},
    {SQLITE_ERROR, "^ambiguous column name: (.+)$", "字段名 %1 不明确，请指明它所属的表"},
    {SQLITE_ERROR, R"(^table (\S+) has \d+ columns but \d+ values were supplied$)", "值的个数与表 %1 的字段个数不符"},
    {SQLITE_ERROR, R"(^\d+ values for \d+ columns$)", "值的个数与字段个数不符"},
    {SQLITE_ERROR, R"(^wrong number of arguments to function (\w+)\(\)$)", "函数 %1 的参数个数不对"},
    {SQLITE_ERROR, "^table (\\S+) already exists$", "表 %1 已存在"},
    {SQLITE_ERROR, nullptr, "SQL 语句执行出错"},
    {SQLITE_BUSY, nullptr, "数据库正忙，请稍后再试"},
    {SQLITE_LOCKED, nullptr, "数据库正忙，请稍后再试"},
    {SQLITE_FULL, nullptr, "磁盘已满"},
    {SQLITE_CORRUPT, nullptr, "数据库文件已损坏"},
    {SQLITE_NOTADB, nullptr, "文件不是数据库，或已损坏"},
    {SQLITE_READONLY, nullptr, "数据库只能读，不能写入"},
    {SQLITE_TOOBIG, nullptr, "数据过大"},
    {SQLITE_IOERR, nullptr, "读写数据库文件出错"},
    {SQLITE_CANTOPEN, nullptr, "无法打开数据库文件"},
    {SQLITE_PERM, nullptr, "没有访问数据库文件的权限"},
    {SQLITE_NOMEM, nullptr, "服务器内存不足"},
    {SQLITE_MISMATCH, nullptr, "数据类型不符"},
    {SQLITE_RANGE, nullptr, "参数的序号超出范围"},
    {SQLITE_AUTH, nullptr, "不允许执行的语句"},
    {SQLITE_INTERRUPT, nullptr, "语句已中断"},
};

} // namespace

QString sqliteErrorText(int code, const QString &engineMessage)
{
    const int primary = code & 0xff;
    static const MessageTranslations<int> translations(kTranslations);
    QString text = translations.textOf(engineMessage, [&](int key) { return key == code || key == primary; });
    if (text.isEmpty())
        text = QStringLiteral("数据库出错");
    return text + QStringLiteral("（") + engineMessage + QStringLiteral("）");
}

bool isFileFault(int code)
{
    switch (code & 0xff) {
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
    case SQLITE_PERM:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return true;
    default:
        return false;
    }
}

} // namespace lm
