#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <stdexcept>
#include <type_traits>
#include <utility>

// An expected failure of the program's own logic, with a message for the user.
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// The general error display: the message of the error in a "错误" box; the program keeps running.
QString ExceptionMessage(std::exception_ptr error);
void ShowCurrentException();
void ShowErrorText(const QString& message);

// Runs one action of the user: an error inside it (database, file, archive, document…) ends the
// action and is shown as its message; it never reaches Qt's event loop.
template <class Action>
void RunAction(Action&& action) noexcept {
    try {
        std::forward<Action>(action)();
    } catch (...) {
        ShowCurrentException();
    }
}

// A slot that runs the function as one action (see RunAction): the signal's arguments are passed
// when the function takes them. For connect(sender, &Sender::signal, context, Guarded(...)).
template <class Function>
auto Guarded(Function function) {
    return [function = std::move(function)](auto&&... args) {
        RunAction([&] {
            if constexpr (std::is_invocable_v<const Function&, decltype(args)...>)
                std::invoke(function, std::forward<decltype(args)>(args)...);
            else
                std::invoke(function);
        });
    };
}

// The same for a member function of the context object.
template <class Object, class Member>
auto Guarded(Object* object, Member member) {
    return [object, member](auto&&... args) {
        RunAction([&] {
            if constexpr (std::is_invocable_v<Member, Object*, decltype(args)...>)
                std::invoke(member, object, std::forward<decltype(args)>(args)...);
            else
                std::invoke(member, object);
        });
    };
}
