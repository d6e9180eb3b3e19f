#pragma once

#include "common/CoreTestSupport.h"

#include <QMessageBox>
#include <functional>

// Answers the next modal dialog or message box: runs the action on it once it is open.
void WhenModalOpens(std::function<void(QWidget*)> action, int timeoutMs = 5000);
// Answers the next message box with the button; its text goes to *text when given. Another kind
// of dialog opening instead is closed.
void AnswerBox(QMessageBox::StandardButton button, QString* text = nullptr);
// Presses the button with the given text (or standard role) on the active modal widget.
void ClickButtonWhenModal(const QString& buttonText, int timeoutMs = 5000);
