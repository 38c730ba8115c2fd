#pragma once

#include <functional>
#include <type_traits>
#include <utility>

namespace lm::widgets {

// Runs the body of a slot or event handler. No exception may unwind through Qt's frames:
// lm::Abort ends the action silently; lm::DataError and any other exception are shown with
// their own text, as the application's default error display. Returns true when the body ran
// to its end.
bool guard(const std::function<void()> &body);

// Wraps a callable so that every call runs inside guard(); for connect(). Like a slot, the
// callable may take fewer arguments than the signal carries (none at all).
template<typename F>
auto guarded(F f)
{
    return [f = std::move(f)](auto &&...args) {
        guard([&] {
            if constexpr (std::is_invocable_v<const F &, decltype(args)...>)
                f(std::forward<decltype(args)>(args)...);
            else
                f();
        });
    };
}

} // namespace lm::widgets
