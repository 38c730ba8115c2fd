#pragma once

#include <QString>

namespace lm::server {

// The one rule the server applies on its own: an UPDATE without any SET never runs. The test
// is deliberately crude (first six characters upper-cased, "SET" anywhere in the text), so a
// quoted "set" lets such a statement through and any text starting "update" is caught.
bool commandRefused(const QString &commandText);

} // namespace lm::server
