/*
 * Holds the fixed texts clients show for account-set operations, and small functions that fill in
 * codes, sizes or problem lists. Constants are inline, so every file that includes this shares one
 * object for each. The functions use QString::arg for placeholders, and plain concatenation where
 * a caller's text is appended whole.
 */
#pragma once

#include <QString>
#include <QStringList>

// The texts clients show for account-set operations.
namespace lm::server::AccountSetMessages {

inline const QString CodeEmpty = QStringLiteral("帐套代码不能为空");
inline const QString NameEmpty = QStringLiteral("帐套名称不能为空");
inline const QString CodeNotFolderName = QStringLiteral("帐套代码只能是一个目录名称");
inline const QString CreateFailed = QStringLiteral("新建帐套出错！");
inline const QString DeleteFailed = QStringLiteral("删除帐套出错！");
inline const QString DeleteInUse = QStringLiteral("删除帐套出错，帐套正在使用！");
inline const QString RestoreFailed = QStringLiteral("帐套恢复出错！");
inline const QString BackupFailed = QStringLiteral("备份数据出错！");
inline const QString AdministratorPasswordNeeded = QStringLiteral("需要服务器管理员密码");
inline const QString BackupNeedsLogin = QStringLiteral("请先登录该帐套再备份");
inline const QString DatabaseMoved = QStringLiteral("帐套数据库文件已被移动或删除");
inline const QString DatabaseTruncated = QStringLiteral("帐套数据库文件已损坏：文件被截短");
inline const QString NotAnAccountSetFile = QStringLiteral("所选文件不是帐套数据库");
inline const QString NoAdministratorPassword =
    QStringLiteral("未设置服务器管理员密码：能连接本服务器的人都可以建立、改名、删除和恢复帐套");

inline QString codeExists(const QString &code)
{
    // The code is put in with arg. A code that itself holds %1 is not substituted again, since
    // this text has no second marker.
    return QStringLiteral("帐套代码<%1>已存在！").arg(code);
}

inline QString unknownCode(const QString &code)
{
    return QStringLiteral("帐套<%1>不存在！").arg(code);
}

inline QString uploadTooLarge(const QString &limit)
{
    return QStringLiteral("上传的备份文件超过了 %1 的上限").arg(limit);
}

inline QString diskSpaceLow(const QString &needed, const QString &available)
{
    // The two-argument arg fills both markers in one pass, so a "%2" inside needed is left as
    // written.
    return QStringLiteral("服务器磁盘空间不足：需要 %1，可用 %2").arg(needed, available);
}

inline QString damagedDatabase(const QString &problems)
{
    // Concatenated rather than passed to arg, so a problem text holding % markers stays as the
    // engine gave it.
    return QStringLiteral("帐套数据库已损坏：") + problems;
}

inline QString damagedTemplate(const QString &problems)
{
    return QStringLiteral("模板数据库已损坏：") + problems;
}

inline QString damagedBackupFile(const QString &problems)
{
    return QStringLiteral("备份文件已损坏：") + problems;
}

inline QString missingTables(const QStringList &tables)
{
    // e.g. {"AppMenu", "MaxBillNo"} gives the prefix followed by AppMenu、MaxBillNo.
    return QStringLiteral("缺少表 ") + tables.join(QStringLiteral("、"));
}

inline QString databaseMissing(const QString &code)
{
    return QStringLiteral("帐套<%1>的数据库不存在").arg(code);
}

inline QString notAnAccountSetDatabase(const QString &code, const QStringList &missing)
{
    // Nests missingTables inside the parentheses, e.g. code 01 with one missing AppUser names both
    // the code and the table.
    return QStringLiteral("帐套<%1>的数据库不是帐套数据库（%2）").arg(code, missingTables(missing));
}

// A failure whose cause the user should see below the operation's own text.
inline QString withCause(const QString &message, const QString &cause)
{
    // An empty cause leaves the message as it is, so an empty result from integrityProblems for a
    // sound file adds nothing. Otherwise the cause follows on a new line.
    return cause.isEmpty() ? message : message + QLatin1Char('\n') + cause;
}

} // namespace lm::server::AccountSetMessages
