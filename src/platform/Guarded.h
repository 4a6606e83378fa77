#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <type_traits>
#include <utility>

namespace nuvra::platform {

// A callable tied to the life of `receiver`: while the receiver exists, calling it calls `callable`;
// once the receiver is destroyed, it does nothing and returns a value-initialised result (nothing,
// false, an empty optional). Whatever keeps a callback longer than its caller (a sheet parented to
// the window, a request, a timer, a dialog's closure) is handed one of these, so the closure may
// capture `this` of the receiver without a guard of its own:
//
//     sheet->completionHandler = platform::guarded(this, [this](const std::optional<QUrl>& file) {
//         if (file)
//             exportFile(*file);
//     });
//
// Call it on the receiver's thread (the check is a QPointer's); to hop there first, see
// api::inContext.
template <typename Callable>
class Guarded {
public:
    Guarded(const QObject* receiver, Callable callable) : receiver_(receiver), callable_(std::move(callable)) {}

    template <typename... Arguments>
    auto operator()(Arguments&&... arguments) -> std::invoke_result_t<Callable&, Arguments...> {
        return call(callable_, std::forward<Arguments>(arguments)...);
    }

    template <typename... Arguments>
    auto operator()(Arguments&&... arguments) const -> std::invoke_result_t<const Callable&, Arguments...> {
        return call(callable_, std::forward<Arguments>(arguments)...);
    }

    // Whether the receiver still exists.
    explicit operator bool() const { return !receiver_.isNull(); }

private:
    template <typename Target, typename... Arguments>
    auto call(Target& target, Arguments&&... arguments) const -> std::invoke_result_t<Target&, Arguments...> {
        using Result = std::invoke_result_t<Target&, Arguments...>;
        if (receiver_.isNull()) {
            if constexpr (std::is_void_v<Result>)
                return;
            else
                return Result{};
        }
        return std::invoke(target, std::forward<Arguments>(arguments)...);
    }

    QPointer<const QObject> receiver_;
    Callable callable_;
};

template <typename Callable>
Guarded<std::decay_t<Callable>> guarded(const QObject* receiver, Callable&& callable) {
    return {receiver, std::forward<Callable>(callable)};
}

} // namespace nuvra::platform
