#pragma once

#include <QString>

// The four message boxes of the program, modal to its active window.
void ShowError(const QString& text);   // "错误", error icon, OK
void ShowWarning(const QString& text); // "提示", warning icon, OK
void ShowInfo(const QString& text);    // "提示", information icon, OK
bool AskYesNo(const QString& text);    // "提示", warning icon, Yes/No; true for Yes

// Unsaved work about to go: "提示", warning icon, "保存", "不保存" and "取消" (also Esc).
enum class SaveChoice { Save, Discard, Cancel };
SaveChoice askSaveDiscardCancel(const QString& text);

// A question changed both on its page and in the library: "提示", warning icon, "用本页的",
// "用题库中的" and "取消" (also Esc).
enum class VersionChoice { Page, Library, Cancel };
VersionChoice askPageOrLibrary(const QString& text);
