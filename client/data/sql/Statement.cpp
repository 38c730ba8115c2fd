#include "client/data/sql/Statement.h"

namespace lm::client::sql {

namespace {

// Filled while the statements are constructed, before main runs.
QList<const RegisteredStatement *> &registry()
{
    static QList<const RegisteredStatement *> statements;
    return statements;
}

} // namespace

RegisteredStatement::RegisteredStatement(const StatementInfo &info)
    : m_info(info)
{
    registry().append(this);
}

const QList<const RegisteredStatement *> &RegisteredStatement::all()
{
    return registry();
}

} // namespace lm::client::sql
