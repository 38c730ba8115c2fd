#include "server/modules/Session.h"

#include "platform/core/Clock.h"
#include "server/engine/RowSetBuilder.h"

#include "server/modules/ApplyWriter.h"
#include "server/modules/ProviderCatalogue.h"
#include "server/modules/ProviderConnection.h"
#include "server/modules/ServerContext.h"
#include "server/modules/SessionState.h"
#include "server/modules/WireRowReceiver.h"

#include <QFileInfo>

namespace lm::server {

using namespace lm::remote;

namespace {

int moduleIndex(Module module)
{
    return module == Module::Datas ? 0 : 1;
}

const ProviderCatalogue &catalogueOf(Module module)
{
    return module == Module::Datas ? datasCatalogue() : datasBbCatalogue();
}

// A query as the inside of another one: without the trailing ';' the original text may have.
// The caller puts it on lines of its own, so that a trailing "--" comment ends there.
QString asSubquery(const QString &sql)
{
    QString text = sql.trimmed();
    while (text.endsWith(QLatin1Char(';')))
        text = text.chopped(1).trimmed();
    return text;
}

} // namespace

Session::Session(SessionState &state)
    : m_state(state)
{
}

Session::~Session()
{
    if (!m_state.accountCode.isEmpty())
        m_state.context.usage().release(m_state.accountCode);
}

// Every row in one packet: the result is complete, and no cursor is left open.
FetchPacket Session::fetch(const FetchRequest &request)
{
    RowSetBuilder builder;
    FetchPacket packet;
    packet.rows.columns = fetchInto(request, builder);
    packet.rows.rows = builder.takeRows();
    return packet;
}

QByteArray Session::fetchEncoded(const FetchRequest &request)
{
    WireRowReceiver rows;
    const QList<ColumnInfo> columns = fetchInto(request, rows);
    return rows.finish(columns, 0);
}

FetchPacket Session::fetchMore(qint64, int)
{
    throw DataError(QStringLiteral("查询游标已关闭，请重新打开数据集"));
}

void Session::closeCursor(qint64)
{
    // Every fetch is complete in its first packet: there is no cursor to close.
}

QList<ColumnInfo> Session::fetchInto(const FetchRequest &request, RowReceiver &rows)
{
    const Provider &provider = providerOf(request.module, request.provider);
    const bool ownText = !request.commandText.trimmed().isEmpty();
    const QString sql = ownText ? request.commandText : provider.defaultQuery;
    if (sql.isEmpty())
        throw DataError(QStringLiteral("提供者 %1 没有默认查询，需要命令文本").arg(provider.name));
    QVariantMap params = ownText ? QVariantMap() : provider.defaultParams;
    params.insert(request.params);

    ProviderConnection connection = connectionFor(provider);
    const QStringList required = ownText && !provider.defaultQuery.isEmpty() ? defaultColumns(connection, provider)
                                                                             : QStringList();
    // The log shows the text as the client sent it; the filter is this module's own business.
    connection.admit(sql);
    const QString filter = m_filters[moduleIndex(request.module)].value(provider.dataset.toLower());
    QList<ColumnInfo> columns = connection.db().query(
        filter.isEmpty() ? sql : QStringLiteral("select * from (\n%1\n) as filtered where (\n%2\n)").arg(asSubquery(sql), filter),
        params, rows);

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
    markReadOnly(connection, provider, columns);
    return columns;
}

ApplyResult Session::apply(const Delta &delta)
{
    const Provider &provider = providerOf(delta.module, delta.provider);
    ProviderConnection connection = connectionFor(provider);
    ApplyWriter writer(connection, provider);
    ApplyResult result;
    {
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
    }
    writer.readCurrentValues(delta, result);
    return result;
}

qint64 Session::execute(const ExecuteRequest &request)
{
    const Provider &provider = providerOf(request.module, request.provider);
    if (request.commandText.trimmed().isEmpty())
        throw DataError(QStringLiteral("提供者 %1 没有要执行的命令文本").arg(provider.name));
    ProviderConnection connection = connectionFor(provider);
    return connection.execute(request.commandText, request.params);
}

BatchResult Session::batch(const QList<BatchStep> &steps)
{
    BatchResult result;
    if (steps.isEmpty()) {
        result.committed = true;
        return result;
    }
    ProviderConnection connection(accountSet(), &m_state.context.log());
    const auto accountSetProvider = [this](Module module, const QString &name) -> const Provider & {
        const Provider &provider = providerOf(module, name);
        if (provider.onDirectory)
            throw DataError(QStringLiteral("提供者 %1 不能用于批处理").arg(provider.name));
        return provider;
    };

    QList<const Provider *> applied;   // the provider of each apply step
    try {
        Transaction transaction(connection.db());
        for (const BatchStep &step : steps) {
            if (step.kind == BatchStep::Apply) {
                const Provider &provider = accountSetProvider(step.delta.module, step.delta.provider);
                applied << &provider;
                result.applies << ApplyWriter(connection, provider).write(step.delta);
                if (!result.applies.last().refused.isEmpty())
                    throw DataError(result.applies.last().refused.first().message);
            } else {
                const ExecuteRequest &request = step.execute;
                accountSetProvider(request.module, request.provider);
                const qint64 rows = connection.execute(request.commandText, request.params);
                result.rowsAffected << rows;
                if (step.requireRows && rows == 0)
                    throw DataError(QStringLiteral("语句没有修改任何记录：%1").arg(request.commandText));
            }
        }
        transaction.commit();
        result.committed = true;
    } catch (const DataError &e) {
        result.error = e.message();
    }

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
        // Only refused rows are read again; the writer is not needed otherwise (after a
        // committed batch that dropped its table, it could not even be made).
        if (!applyResult.refused.isEmpty())
            ApplyWriter(connection, *applied[applyStep]).readCurrentValues(step.delta, applyResult);
        ++applyStep;
    }
    return result;
}

QVariant Session::call(Module module, const QString &method, const QVariantList &args)
{
    const auto is = [&method](const char *name) { return method.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    if (is("SetFilter")) {
        setFilter(module, args);
        return QVariant();
    }
    if (module == Module::Datas) {
        if (is("GetAccounts"))
            return getAccounts();
        if (is("ConnectAct"))
            return connectAct(args);
        if (is("GetServerDate"))
            return Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
        if (is("GetServerDateTime"))
            return Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    throw DataError(QStringLiteral("%1 没有方法 %2")
                        .arg(module == Module::Datas ? QStringLiteral("IDatas") : QStringLiteral("IDatasBb"), method));
}

LoginResult Session::login(const QString &userCode, const QString &password)
{
    // The user code compares as the column does (without regard to case).
    RowSet user = accountSet().query(QStringLiteral("select * from AppUser where uCode = ?"), QVariantList{userCode});
    LoginResult result;
    if (user.rows.isEmpty()) {
        result.outcome = LoginResult::NoSuchUser;
        return result;
    }
    const int passwordColumn = user.columnIndex(QStringLiteral("uPassword"));
    user.rows = {user.rows.constFirst()};
    // A user without a password (null) logs in with an empty one.
    if (user.rows[0].value(passwordColumn).toString() != password) {
        result.outcome = LoginResult::WrongPassword;
        return result;
    }
    user.columns.removeAt(passwordColumn);
    user.rows[0].removeAt(passwordColumn);
    result.outcome = LoginResult::LoggedIn;
    result.user = std::move(user);
    m_state.userCode = result.user.rows[0].value(result.user.columnIndex(QStringLiteral("uCode"))).toString();
    return result;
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
        return ProviderConnection(m_state.directory(), nullptr);
    return ProviderConnection(accountSet(), &m_state.context.log());
}

SqlConnection &Session::accountSet()
{
    if (m_state.accountCode.isEmpty())
        throw DataError(QStringLiteral("尚未连接帐套"));
    if (!m_accountSet) {
        const QString path = m_state.context.paths().accountSetDatabase(m_state.accountCode);
        if (!QFileInfo::exists(path))
            throw DataError(QStringLiteral("帐套<%1>的数据库不存在").arg(m_state.accountCode));
        m_accountSet = openSqlite(path);
    }
    return *m_accountSet;
}

QStringList Session::defaultColumns(ProviderConnection &connection, const Provider &provider)
{
    const QString key = provider.name.toLower();
    const auto it = m_defaultColumns.constFind(key);
    if (it != m_defaultColumns.constEnd())
        return it.value();
    const RowSet probe = connection.query(
        QStringLiteral("select * from (\n%1\n) as probe limit 0").arg(asSubquery(provider.defaultQuery)),
        provider.defaultParams);
    QStringList columns;
    for (const ColumnInfo &column : probe.columns)
        columns << column.name;
    m_defaultColumns.insert(key, columns);
    return columns;
}

void Session::markReadOnly(ProviderConnection &connection, const Provider &provider, QList<ColumnInfo> &columns)
{
    const QList<ColumnInfo> tableColumns =
        provider.writeTable.isEmpty() ? QList<ColumnInfo>() : connection.db().tableColumns(provider.writeTable);
    for (ColumnInfo &column : columns) {
        column.readOnly = std::none_of(tableColumns.begin(), tableColumns.end(), [&column](const ColumnInfo &own) {
            return own.name.compare(column.name, Qt::CaseInsensitive) == 0;
        });
    }
}

int Session::connectAct(const QVariantList &args)
{
    const QString code = args.value(1).toString();
    // The name comes from the network and becomes a folder name: one plain folder, or nothing.
    if (!AccountSetPaths::isPlainFolderName(code))
        return -1;
    if (!m_state.accountCode.isEmpty())
        m_state.context.usage().release(m_state.accountCode);
    m_accountSet.reset();
    m_defaultColumns.clear();
    m_state.accountCode = code;
    m_state.userCode.clear();
    m_state.context.usage().acquire(code);
    return 0;
}

int Session::getAccounts()
{
    try {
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
    if (text.isEmpty())
        filters.remove(provider->dataset.toLower());
    else
        filters.insert(provider->dataset.toLower(), text);
}

} // namespace lm::server
