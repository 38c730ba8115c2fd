#pragma once

#include "client/security/rights/TSystemFunctionRight.h"

#include <memory>

namespace lm::rights {

// The process-wide owner of the rights holder. The main window creates the holder when it is
// created and destroys it with itself; windows reach it through rights().
class TGlobal
{
public:
    static TGlobal &instance();

    // Creates the holder (replacing one that exists) and returns it.
    TSystemFunctionRight &createRights(client::TData &data);
    void destroyRights();
    // The holder, or nullptr while no main window exists.
    TSystemFunctionRight *rights() const { return m_rights.get(); }

private:
    std::unique_ptr<TSystemFunctionRight> m_rights;
};

} // namespace lm::rights
