#pragma once

#include <QString>

// The four message boxes of the program, modal to its active window.
void ShowError(const QString& text);   // "错误", error icon, OK
void ShowWarning(const QString& text); // "提示", warning icon, OK
void ShowInfo(const QString& text);    // "提示", information icon, OK
bool AskYesNo(const QString& text);    // "提示", warning icon, Yes/No; true for Yes
