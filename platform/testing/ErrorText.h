#pragma once

#include "platform/core/Errors.h"

#include <QString>

namespace lm::testing {

// The message of the Error the action throws ("(empty message)" when it has none), or an empty
// string when the action throws nothing. Any other exception passes through and fails the test.
template<typename Error = DataError, typename Action>
QString errorOf(Action &&action)
{
    try {
        action();
    } catch (const Error &e) {
        return e.message().isEmpty() ? QStringLiteral("(empty message)") : e.message();
    }
    return QString();
}

} // namespace lm::testing
