/*
 * Serves one client's data calls on its chosen account set and on the account directory: fetches,
 * applies, executes, batches, named calls and login. A fetch finds the provider in the module's
 * catalogue, wraps the statement in the module's filter, and reads the first packet through a
 * read-only reader connection. When rows remain, the reader and its open cursor are kept in
 * m_cursors under a handle that fetchMore uses until the last packet, which parks the reader as
 * the single spare. Writes use the account-set connection only after accountSetForWriting has
 * checked its file. A file failure marks that connection and the spare for reopening at next use,
 * and ConnectAct resets login, filters, cursors, connections and column caches before switching
 * account sets.
 */
#include "server/modules/Session.h"

#include "platform/core/Clock.h"
#include "platform/remote/Protocol.h"
#include "server/engine/RowSetBuilder.h"

#include "server/modules/AccountSetCheck.h"
#include "server/modules/AccountSetMessages.h"
#include "server/modules/AccountSetOperations.h"
#include "server/modules/ApplyWriter.h"
#include "server/modules/BillNumbers.h"
#include "server/modules/ProviderCatalogue.h"
#include "server/modules/ProviderConnection.h"
#include "server/modules/SameBytes.h"
#include "server/modules/ServerContext.h"
#include "server/modules/SessionState.h"
#include "server/modules/WireRowReceiver.h"

namespace lm::server {

using namespace lm::remote;

namespace {

// The user list a session may read before login: who may log in, without passwords. The
// server's own statement, whatever a client sends.
const QString kUserListProvider = QStringLiteral("pAppUser");
const QString kUserList = QStringLiteral("select uCode, uName, gName from AppUser order by uCode");

// Picks the slot in m_filters: 0 for Datas and 1 for any other module, so DatasBb filters never
// apply to Datas datasets.
int moduleIndex(Module module)
{
    return module == Module::Datas ? 0 : 1;
}

const ProviderCatalogue &catalogueOf(Module module)
{
    return module == Module::Datas ? datasCatalogue() : datasBbCatalogue();
}

// A query as the inside of another one: its text without a trailing ';'. The caller puts it
// on lines of its own, so that a trailing "--" comment ends there.
QString asSubquery(const QString &sql)
{
    QString text = sql.trimmed();
    // Strips each trailing ';' and any spaces between them, e.g. "select 1; ;" becomes "select 1;"
    // and then "select 1".
    while (text.endsWith(QLatin1Char(';')))
        text = text.chopped(1).trimmed();
    return text;
}

// Rows in one packet: as many as asked, within the server's cap (-1 or 0: the cap).
int packetRows(int packetSize)
{
    // For example, 50 gives min(50, MaxPacketRows), while 0 or -5 gives MaxPacketRows itself.
    return packetSize > 0 ? qMin(packetSize, MaxPacketRows) : MaxPacketRows;
}

} // namespace

Session::Session(SessionState &state)
    : m_state(state)
{
}

Session::~Session()
{
    // Cursors go first so that their readers are released while the session still holds its
    // account set; then the usage claim taken by connectAct is given back.
    m_cursors.clear();
    if (!m_state.accountCode.isEmpty())
        m_state.context.usage().release(m_state.accountCode);
}

FetchPacket Session::fetch(const FetchRequest &request)
{
    // The same first packet as fetchEncoded, except that rows are collected into a RowSet instead
    // of being encoded for the wire.
    RowSetBuilder builder;
    FetchPacket packet;
    packet.rows.columns = fetchFirst(request, builder, packet.cursor);
    packet.rows.rows = builder.takeRows();
    return packet;
}

QByteArray Session::fetchEncoded(const FetchRequest &request)
{
    WireRowReceiver rows;
    qint64 cursor = 0;
    const QList<ColumnInfo> columns = fetchFirst(request, rows, cursor);
    // The encoded packet carries the columns and the cursor handle, which stays 0 when the first
    // packet already held every row.
    return rows.finish(columns, cursor);
}

FetchPacket Session::fetchMore(qint64 cursor, int packetSize)
{
    RowSetBuilder builder;
    FetchPacket packet;
    // The handle is copied in because fetchNext sets it to 0 after the last packet, and the client
    // reads that 0 as "no more".
    packet.cursor = cursor;
    packet.rows.columns = fetchNext(packet.cursor, packetSize, builder);
    packet.rows.rows = builder.takeRows();
    return packet;
}

QByteArray Session::fetchMoreEncoded(qint64 cursor, int packetSize)
{
    WireRowReceiver rows;
    const QList<ColumnInfo> columns = fetchNext(cursor, packetSize, rows);
    return rows.finish(columns, cursor);
}

void Session::closeCursor(qint64 cursor)
{
    m_state.require(SessionCall::CloseCursor);
    m_cursors.closeIdle();
    // The closed cursor's reader becomes the spare, replacing any earlier spare; a null result
    // leaves the current spare as it is.
    if (std::unique_ptr<SqlConnection> reader = m_cursors.close(cursor))
        keepReader(std::move(reader));
}

QList<ColumnInfo> Session::fetchFirst(const FetchRequest &request, RowReceiver &rows, qint64 &cursor)
{
    // Idle cursors are closed on every new fetch, so abandoned fetches don't keep readers open
    // indefinitely.
    m_cursors.closeIdle();
    cursor = 0;
    const Provider &provider = providerOf(request.module, request.provider);
    const bool ownText = !request.commandText.trimmed().isEmpty();
    // Before login, only pAppUser without client text is served, and then with kUserList rather
    // than the provider's query; every other request falls through to require(Fetch), which
    // refuses it.
    if (m_state.stage() != SessionStage::LoggedIn && !ownText
        && provider.name.compare(kUserListProvider, Qt::CaseInsensitive) == 0)
        return fetchUserList(provider, rows);
    m_state.require(SessionCall::Fetch);

    const QString sql = ownText ? request.commandText : provider.defaultQuery;
    if (sql.isEmpty())
        throw DataError(QStringLiteral("提供者 %1 没有默认查询，需要命令文本").arg(provider.name));
    // Without client text, the provider's default params are the base and the request's params
    // override them by key, e.g. {a:1,b:2} plus {b:3} gives {a:1,b:3}; with client text only the
    // request's params are used.
    QVariantMap params = ownText ? QVariantMap() : provider.defaultParams;
    params.insert(request.params);

    ProviderConnection connection = connectionFor(provider);
    // Client text for a provider that has a default query must still return every column of that
    // query; the check runs after the first packet is read.
    const QStringList required = ownText && !provider.defaultQuery.isEmpty() ? defaultColumns(connection, provider)
                                                                             : QStringList();
    // The log shows the text as the client sent it; the filter is this module's own business.
    connection.admit(sql);
    const QString filter = m_filters[moduleIndex(request.module)].value(provider.dataset.toLower());
    const QString text =
        filter.isEmpty() ? sql : QStringLiteral("select * from (\n%1\n) as filtered where (\n%2\n)").arg(asSubquery(sql), filter);

    std::unique_ptr<SqlConnection> reader = takeReader(provider);
    std::unique_ptr<SqlCursor> open;
    // The cursor is opened and its first packet read as a client statement; read stops at the row
    // cap or MaxPacketBytes and returns whether rows remain.
    const bool more = connection.asClient(text, [&] {
        open = reader->openCursor(text, params);
        return open->read(rows, packetRows(request.packetSize), MaxPacketBytes);
    });
    QList<ColumnInfo> columns = open->columns();

    // The columns are wrapped in an empty RowSet only to use its columnIndex lookup.
    const RowSet described{columns, {}};
    QStringList missing;
    for (const QString &column : required) {
        if (described.columnIndex(column) < 0)
            missing << column;
    }
    if (!missing.isEmpty()) {
        throw DataError(QStringLiteral("提供者 %1 的命令文本缺少字段：%2")
                            .arg(provider.name, missing.join(QStringLiteral(", "))));
    }
    // Columns returned by client-written queries are remembered per provider, so that queryColumns
    // lets a later apply through the same provider carry them.
    if (ownText) {
        QStringList &fetched = m_fetchedColumns[provider.name.toLower()];
        for (const ColumnInfo &column : std::as_const(columns)) {
            if (!fetched.contains(column.name, Qt::CaseInsensitive))
                fetched << column.name;
        }
    }
    markReadOnly(provider, columns);
    if (more) {
        // The read-only flags are stored with the cursor, so fetchNext can reuse them without
        // looking at the write table again.
        QList<bool> readOnly;
        for (const ColumnInfo &column : std::as_const(columns))
            readOnly << column.readOnly;
        cursor = m_cursors.keep({std::move(reader), std::move(open), std::move(readOnly)});
    } else {
        // No rows remain: the cursor is dropped and its reader becomes the spare for the next
        // fetch.
        open.reset();
        keepReader(std::move(reader));
    }
    return columns;
}

QList<ColumnInfo> Session::fetchNext(qint64 &cursor, int packetSize, RowReceiver &rows)
{
    m_state.require(SessionCall::FetchMore);
    m_cursors.closeIdle();
    FetchCursors::Fetch &fetch = m_cursors.use(cursor);
    bool more = false;
    try {
        more = fetch.cursor->read(rows, packetRows(packetSize), MaxPacketBytes);
    } catch (const DataError &) {
        m_cursors.close(cursor);   // a failed cursor is spent
        throw;
    }
    // The cursor's own columns, with the flags the first packet found: looking at the table
    // again would touch the session's account-set connection on every packet.
    QList<ColumnInfo> columns = fetch.cursor->columns();
    for (qsizetype i = 0; i < columns.size(); ++i)
        columns[i].readOnly = fetch.readOnly.value(i, true);
    if (!more) {
        // After the last packet the reader becomes the spare and the handle is set to 0 for the
        // caller.
        keepReader(m_cursors.close(cursor));
        cursor = 0;
    }
    return columns;
}

QList<ColumnInfo> Session::fetchUserList(const Provider &provider, RowReceiver &rows)
{
    m_state.require(SessionCall::UserList);
    // Runs on the session's account-set connection, so accountSet() refuses it when no account set
    // has been chosen.
    QList<ColumnInfo> columns = accountSet().query(kUserList, QVariantMap(), rows);
    markReadOnly(provider, columns);
    return columns;
}

std::unique_ptr<SqlConnection> Session::takeReader(const Provider &provider)
{
    const QString path = provider.onDirectory ? m_state.directory().path() : accountSet().path();
    // The spare is reused only when it is on the same database path; otherwise a new read-only
    // reader is opened, and the spare stays until keepReader replaces it.
    if (m_spareReader && m_spareReader->path() == path)
        return std::move(m_spareReader);
    OpenOptions options;
    options.readOnly = true;
    const Databases &databases = m_state.context.databases();
    std::unique_ptr<SqlConnection> reader = provider.onDirectory ? databases.openDirectory(options)
                                                                 : databases.openAccountSet(m_state.accountCode, options);
    // Statements on this reader run as the client's, under the server's statement timeout.
    reader->setStatementOwner(StatementOwner::Client);
    reader->setStatementTimeout(m_state.context.limits().statementTimeoutMs);
    return reader;
}

void Session::keepReader(std::unique_ptr<SqlConnection> reader)
{
    // Only one spare is kept: a non-null reader replaces and drops any earlier one, and null
    // leaves it untouched.
    if (reader)
        m_spareReader = std::move(reader);
}

ApplyResult Session::apply(const Delta &delta)
{
    m_state.require(SessionCall::Apply);
    const Provider &provider = providerOf(delta.module, delta.provider);
    ProviderConnection connection = writerFor(provider);
    // The writer accepts the columns of the provider's default query and of its earlier client
    // fetches.
    ApplyWriter writer(connection, provider, queryColumns(connection, provider));
    ApplyResult result;
    try {
        Transaction transaction(connection.db());
        result = writer.write(delta);
        // Over the limit nothing is written, so the client can send the same changes again.
        if (delta.maxErrors < 0 || result.refused.size() <= delta.maxErrors) {
            transaction.commit();
            result.committed = true;
        } else {
            for (Row &row : result.written)
                row.clear();
        }
    } catch (const DataError &e) {
        noteFailure(e);
        throw;
    }
    // Refusals are logged only after the transaction has ended, whether or not it committed.
    for (const RefusedRow &refused : std::as_const(result.refused))
        m_state.logFailure(QStringLiteral("apply %1").arg(provider.name), refused.message);
    // Runs after the transaction, so what it reads into result is what the database holds once the
    // outcome is settled.
    writer.readCurrentValues(delta, result);
    return result;
}

qint64 Session::execute(const ExecuteRequest &request)
{
    m_state.require(SessionCall::Execute);
    const Provider &provider = providerOf(request.module, request.provider);
    // Empty text is refused before any connection or file check is made.
    if (request.commandText.trimmed().isEmpty())
        throw DataError(QStringLiteral("提供者 %1 没有要执行的命令文本").arg(provider.name));
    ProviderConnection connection = writerFor(provider);
    try {
        return connection.execute(request.commandText, request.params);
    } catch (const DataError &e) {
        noteFailure(e);
        throw;
    }
}

BatchResult Session::batch(const QList<BatchStep> &steps)
{
    m_state.require(SessionCall::Batch);
    BatchResult result;
    if (steps.isEmpty()) {
        // An empty batch is reported as committed without touching any database.
        result.committed = true;
        return result;
    }
    // One account-set connection, checked once for its file, serves every step, so all steps share
    // the single transaction below.
    ProviderConnection connection(accountSetForWriting(), m_state.context.log(), true);
    // Rejects directory providers, because the batch runs only on the account-set connection.
    const auto accountSetProvider = [this](Module module, const QString &name) -> const Provider & {
        const Provider &provider = providerOf(module, name);
        if (provider.onDirectory)
            throw DataError(QStringLiteral("提供者 %1 不能用于批处理").arg(provider.name));
        return provider;
    };

    QList<const Provider *> applied;   // the provider of each apply step
    try {
        // The client's statements cannot end this transaction (the sandbox refuses it): the
        // batch is written whole or not at all.
        Transaction transaction(connection.db());
        for (const BatchStep &step : steps) {
            if (step.kind == BatchStep::Apply) {
                const Provider &provider = accountSetProvider(step.delta.module, step.delta.provider);
                applied << &provider;
                result.applies << ApplyWriter(connection, provider, queryColumns(connection, provider)).write(step.delta);
                // The first refused row of any apply stops the whole batch; the catch below turns
                // it into result.error.
                if (!result.applies.last().refused.isEmpty())
                    throw DataError(result.applies.last().refused.first().message);
            } else {
                const ExecuteRequest &request = step.execute;
                // Only checks that the provider exists and is not on the directory; the statement
                // itself is the client's text.
                accountSetProvider(request.module, request.provider);
                const qint64 rows = connection.execute(request.commandText, request.params);
                result.rowsAffected << rows;
                // With requireRows, for example, an update matching no record fails the whole
                // batch.
                if (step.requireRows && rows == 0)
                    throw DataError(QStringLiteral("语句没有修改任何记录：%1").arg(request.commandText));
            }
        }
        transaction.commit();
        result.committed = true;
    } catch (const DataError &e) {
        // The error does not propagate: the batch returns with committed false and the message in
        // result.error.
        noteFailure(e);
        result.error = e.message();
        m_state.logFailure(QStringLiteral("batch"), result.error);
    }

    // For example, with steps [apply A, execute, apply B] failing at the execute, applies holds
    // only A; this loop marks A uncommitted, clears its written rows, and appends an empty result
    // for B sized to B's changes.
    int applyStep = 0;
    for (const BatchStep &step : steps) {
        if (step.kind != BatchStep::Apply)
            continue;
        if (applyStep == result.applies.size()) {
            // Not reached before the batch stopped: listed all the same, so indexes match the steps.
            ApplyResult skipped;
            skipped.written = QList<Row>(step.delta.changes.size());
            result.applies << skipped;
            ++applyStep;
            continue;
        }
        ApplyResult &applyResult = result.applies[applyStep];
        applyResult.committed = result.committed;
        if (!result.committed) {
            for (Row &row : applyResult.written)
                row.clear();
        }
        // Current values are read only for applies that had refusals; padded entries have already
        // continued above, so applied[applyStep] is the provider of a step that ran.
        if (!applyResult.refused.isEmpty()) {
            const Provider &provider = *applied[applyStep];
            ApplyWriter(connection, provider, queryColumns(connection, provider)).readCurrentValues(step.delta, applyResult);
        }
        ++applyStep;
    }
    return result;
}

QVariant Session::call(Module module, const QString &method, const QVariantList &args)
{
    // Method names match without regard to case; SetFilter works in both modules, the others only
    // in Datas, and any other name throws with the interface's name.
    const auto is = [&method](const char *name) { return method.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    if (is("SetFilter")) {
        m_state.require(SessionCall::SetFilter);
        setFilter(module, args);
        return QVariant();
    }
    if (module == Module::Datas) {
        if (is("GetAccounts")) {
            m_state.require(SessionCall::GetAccounts);
            return getAccounts();
        }
        if (is("ConnectAct")) {
            m_state.require(SessionCall::ConnectAct);
            return connectAct(args);
        }
        if (is("GetServerDate")) {
            m_state.require(SessionCall::ServerClock);
            return Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
        }
        if (is("GetServerDateTime")) {
            m_state.require(SessionCall::ServerClock);
            return Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        }
        if (is("NextBillNo")) {
            // NextBillNo is gated as an Execute, so it needs a login, and it writes through the
            // checked account-set connection; missing arguments become empty strings.
            m_state.require(SessionCall::Execute);
            ProviderConnection connection(accountSetForWriting(), m_state.context.log(), true);
            try {
                return issueBillNo(connection, args.value(0).toString(), args.value(1).toString(), args.value(2).toString());
            } catch (const DataError &e) {
                noteFailure(e);
                throw;
            }
        }
    }
    throw DataError(QStringLiteral("%1 没有方法 %2")
                        .arg(module == Module::Datas ? QStringLiteral("IDatas") : QStringLiteral("IDatasBb"), method));
}

LoginResult Session::login(const QString &userCode, const QString &password)
{
    m_state.require(SessionCall::Login);
    // A new attempt ends the login before it, whatever its outcome.
    endLogin();
    // The server's own statement: it reads the password. The user code compares as the
    // column does (without regard to case).
    RowSet user = accountSet().query(QStringLiteral("select * from AppUser where uCode = ?"), QVariantList{userCode});
    LoginResult result;
    if (user.rows.isEmpty()) {
        result.outcome = LoginResult::NoSuchUser;
        loginFailed(userCode, QStringLiteral("用户代码不存在"));
        return result;
    }
    const int passwordColumn = user.columnIndex(QStringLiteral("uPassword"));
    // A set whose user table lacks the column (a foreign or damaged file restored) lets nobody in.
    if (passwordColumn < 0)
        throw DataError(QStringLiteral("帐套的用户表缺少字段 uPassword，无法登录"));
    // Only the first matching user is kept, so the columns and row below refer to that one row.
    user.rows = {user.rows.constFirst()};
    // A user without a password (null) logs in with an empty one.
    if (!sameBytes(user.rows[0].value(passwordColumn).toString().toUtf8(), password.toUtf8())) {
        result.outcome = LoginResult::WrongPassword;
        loginFailed(userCode, QStringLiteral("密码错误"));
        return result;
    }
    // The password column is removed from both the column list and the row before the result goes
    // back to the client.
    user.columns.removeAt(passwordColumn);
    user.rows[0].removeAt(passwordColumn);
    result.outcome = LoginResult::LoggedIn;
    result.user = std::move(user);
    // The stored uCode is used rather than the typed one, e.g. typed "sys" and stored "SYS" gives
    // "SYS"; setting it moves the stage to LoggedIn.
    m_state.userCode = result.user.rows[0].value(result.user.columnIndex(QStringLiteral("uCode"))).toString();
    m_state.context.log().addStatement(QStringLiteral("登录：帐套 %1，用户 %2，来自 %3")
                                           .arg(m_state.accountCode, m_state.userCode, m_state.peer));
    return result;
}

// Logged with the client's address; each failure makes the next answer slower, and the last
// one allowed ends the connection.
void Session::loginFailed(const QString &userCode, const QString &outcome)
{
    // Counts in loginFailures; this may throw SessionClosed instead of returning.
    m_state.passwordFailed(m_state.loginFailures,
                           QStringLiteral("登录失败：帐套 %1，用户 %2，%3").arg(m_state.accountCode, userCode, outcome),
                           QStringLiteral("登录失败次数过多，连接已关闭"));
}

void Session::endLogin()
{
    // Clearing userCode drops the stage back to AccountSetChosen; the account set, its connections
    // and the column caches are left for connectAct to change.
    m_state.userCode.clear();
    m_cursors.clear();
    // Filters belong to the windows of the login that set them.
    for (QHash<QString, QString> &filters : m_filters)
        filters.clear();
}

const Provider &Session::providerOf(Module module, const QString &name) const
{
    const Provider *provider = catalogueOf(module).find(name);
    if (!provider)
        throw DataError(QStringLiteral("找不到提供者 %1").arg(name));
    return *provider;
}

ProviderConnection Session::connectionFor(const Provider &provider)
{
    if (provider.onDirectory)
        return ProviderConnection(m_state.directory(), m_state.context.log(), false);
    return ProviderConnection(accountSet(), m_state.context.log(), true);
}

ProviderConnection Session::writerFor(const Provider &provider)
{
    // The list of account sets changes only through the server's own account-set operations,
    // which ask for the administrator's password; no client statement writes it.
    if (provider.onDirectory)
        throw DataError(QStringLiteral("提供者 %1 是只读的：帐套目录只能通过帐套管理修改").arg(provider.name));
    return ProviderConnection(accountSetForWriting(), m_state.context.log(), true);
}

SqlConnection &Session::accountSet()
{
    if (m_state.accountCode.isEmpty())
        throw DataError(QStringLiteral("请先选择帐套"));
    // A pending reopen drops the connection and the spare reader before the account set is opened
    // again below.
    if (m_reopenAccountSet)
        dropAccountSet();
    if (!m_accountSet) {
        std::unique_ptr<SqlConnection> db = m_state.context.databases().openAccountSet(m_state.accountCode);
        // An empty file opens as an empty database: every statement would then fail with
        // "no such table".
        const QStringList missing = missingAccountSetTables(*db);
        // On a throw m_accountSet stays empty, so the next call tries to open the account set
        // again.
        if (!missing.isEmpty())
            throw DataError(AccountSetMessages::notAnAccountSetDatabase(m_state.accountCode, missing));
        db->setStatementTimeout(m_state.context.limits().statementTimeoutMs);
        m_accountSet = std::move(db);
    }
    return *m_accountSet;
}

SqlConnection &Session::accountSetForWriting()
{
    SqlConnection &db = accountSet();
    switch (db.fileState()) {
    case SqlConnection::FileState::Sound:
        return db;
    case SqlConnection::FileState::Moved:
        // The next call opens what the path names now, if anything.
        m_reopenAccountSet = true;
        throw DataError(AccountSetMessages::DatabaseMoved);
    case SqlConnection::FileState::Shrunk:
        // Kept: a new connection would take the shorter file for the whole one. Every write
        // of this session is refused until the file is replaced.
        throw DataError(AccountSetMessages::DatabaseTruncated);
    }
    return db;
}

void Session::noteFailure(const DataError &error)
{
    // Only a SqlError marked as a file fault sets the flag; a refused or invalid statement leaves
    // the connections open.
    const auto *sql = dynamic_cast<const SqlError *>(&error);
    if (sql && sql->fileFault())
        m_reopenAccountSet = true;
}

void Session::dropAccountSet()
{
    m_reopenAccountSet = false;
    // The spare reader goes too, since it may sit on the same file; readers held by open cursors
    // are not touched.
    m_spareReader.reset();
    m_accountSet.reset();
}

QStringList Session::defaultColumns(ProviderConnection &connection, const Provider &provider)
{
    // Cached per provider for the current account set; connectAct clears the cache.
    const QString key = provider.name.toLower();
    const auto it = m_defaultColumns.constFind(key);
    if (it != m_defaultColumns.constEnd())
        return it.value();
    // The provider's own query, run as the server's: only its description is read.
    const RowSet probe = connection.db().query(
        QStringLiteral("select * from (\n%1\n) as probe limit 0").arg(asSubquery(provider.defaultQuery)),
        provider.defaultParams);
    QStringList columns;
    for (const ColumnInfo &column : probe.columns)
        columns << column.name;
    m_defaultColumns.insert(key, columns);
    return columns;
}

QStringList Session::queryColumns(ProviderConnection &connection, const Provider &provider)
{
    // Default and fetched columns are simply concatenated, e.g. [a,b] and [b,c] give [a,b,b,c].
    QStringList columns = provider.defaultQuery.isEmpty() ? QStringList() : defaultColumns(connection, provider);
    columns += m_fetchedColumns.value(provider.name.toLower());
    return columns;
}

void Session::markReadOnly(const Provider &provider, QList<ColumnInfo> &columns)
{
    const QList<ColumnInfo> tableColumns =
        provider.writeTable.isEmpty() ? QList<ColumnInfo>() : connectionFor(provider).db().tableColumns(provider.writeTable);
    for (ColumnInfo &column : columns) {
        column.readOnly = std::none_of(tableColumns.begin(), tableColumns.end(), [&column](const ColumnInfo &own) {
            return own.name.compare(column.name, Qt::CaseInsensitive) == 0;
        });
    }
}

int Session::connectAct(const QVariantList &args)
{
    // The code is the second argument; the first is not read.
    const QString code = args.value(1).toString();
    // The name comes from the network and becomes a folder name: one plain folder, or nothing.
    if (!AccountSetPaths::isPlainFolderName(code))
        return -1;
    // The directory's spelling names the folder; an unlisted code names nothing.
    const QString listed = m_state.accountSetOperations().listedCode(code);
    if (listed.isEmpty())
        return -1;
    // The login is ended and the old claim released before the connections and caches are dropped;
    // the new code is claimed only at the end.
    endLogin();
    if (!m_state.accountCode.isEmpty())
        m_state.context.usage().release(m_state.accountCode);
    dropAccountSet();
    m_defaultColumns.clear();
    m_fetchedColumns.clear();
    m_state.accountCode = listed;
    m_state.context.usage().acquire(listed);
    return 0;
}

int Session::getAccounts()
{
    try {
        // Answers -1 when the directory is empty or cannot be queried, and 0 otherwise.
        return m_state.directory().query(QStringLiteral("select * from Act_LMSys")).rows.isEmpty() ? -1 : 0;
    } catch (const DataError &) {
        return -1;
    }
}

void Session::setFilter(Module module, const QVariantList &args)
{
    // Sent either as the two elements or as one variant array holding them.
    const QVariantList filter = args.size() == 1 && args[0].typeId() == QMetaType::QVariantList ? args[0].toList() : args;
    const QString dataset = filter.value(0).toString();
    const QString text = filter.value(1).toString();
    const Provider *provider = catalogueOf(module).findDataset(dataset);
    if (!provider)
        throw DataError(QStringLiteral("找不到数据集 %1").arg(dataset));
    QHash<QString, QString> &filters = m_filters[moduleIndex(module)];
    // The filter is keyed by the provider's own dataset spelling in lower case; empty text removes
    // the filter.
    if (text.isEmpty())
        filters.remove(provider->dataset.toLower());
    else
        filters.insert(provider->dataset.toLower(), text);
}

} // namespace lm::server
