/*
 * Turns a caught or pending exception into text, logs it as a Qt warning, and then shows it in the
 * error box.
 */
#include "ui/ErrorDisplay.h"

#include "ui/MessageBoxes.h"

#include <QtGlobal>

QString ExceptionMessage(std::exception_ptr error) {
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("未知错误");
    }
    // A null exception pointer gives an empty message.
    return {};
}

void ShowCurrentException() {
    ShowErrorText(ExceptionMessage(std::current_exception()));
}

void ShowErrorText(const QString& message) {
    qWarning("%s", qUtf8Printable(message));
    ShowError(message);
}
