#pragma once

#include "core/AppError.h"

#include <QString>
#include <exception>
#include <functional>
#include <stdexcept>
#include <tuple>
#include <type_traits>
#include <utility>

// The general error display: the message of the error in a "错误" box; the program keeps running.
QString ExceptionMessage(std::exception_ptr error);
void ShowCurrentException();
void ShowErrorText(const QString& message);

// Runs one action of the user: an error inside it (database, file, archive, document…) ends the
// action and is shown as its message; it never reaches Qt's event loop. True when it ran to its end.
template <class Action> bool RunAction(Action&& action) noexcept {
    try {
        std::forward<Action>(action)();
        return true;
    } catch (...) {
        ShowCurrentException();
        return false;
    }
}

namespace guarded_detail {
template <class F, class Args, std::size_t... I> constexpr bool invocableWith(std::index_sequence<I...>) {
    return std::is_invocable_v<F, std::tuple_element_t<I, Args>...>;
}

template <class F, class Args, std::size_t... I> void callWith(F& f, Args& args, std::index_sequence<I...>) {
    std::invoke(f, std::get<I>(args)...);
}

// Calls f with as many of the leading arguments as it takes, as Qt does for a slot.
template <std::size_t N, class F, class Args> void callWithLeading(F& f, Args& args) {
    if constexpr (invocableWith<F&, Args>(std::make_index_sequence<N>{}))
        callWith(f, args, std::make_index_sequence<N>{});
    else if constexpr (N > 0)
        callWithLeading<N - 1>(f, args);
    else
        static_assert(N > 0, "the function takes no leading arguments of the signal");
}
} // namespace guarded_detail

// A slot that runs the function as one action (see RunAction); it gets as many of the signal's
// arguments as it takes. For connect(sender, &Sender::signal, context, Guarded(...)).
template <class Function> auto Guarded(Function function) {
    return [function = std::move(function)](auto&&... args) {
        RunAction([&] {
            auto all = std::forward_as_tuple(std::forward<decltype(args)>(args)...);
            guarded_detail::callWithLeading<sizeof...(args)>(function, all);
        });
    };
}

// The same for a member function of the context object.
template <class Object, class Member> auto Guarded(Object* object, Member member) {
    return Guarded(std::bind_front(member, object));
}
