/*
 * Keeps the single rights holder in a function-local static; createRights replaces any earlier
 * holder, and destroyRights frees it.
 */
#include "client/security/rights/TGlobal.h"

namespace lm::rights {

TGlobal &TGlobal::instance()
{
    static TGlobal global;
    return global;
}

TSystemFunctionRight &TGlobal::createRights(client::TData &data)
{
    m_rights = std::make_unique<TSystemFunctionRight>(data);
    return *m_rights;
}

void TGlobal::destroyRights()
{
    m_rights.reset();
}

} // namespace lm::rights
