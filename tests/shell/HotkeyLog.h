#pragma once

#include "shell/HotkeyControl.h"

#include <QStringList>

// Records what the window asks of the global hotkeys.
class HotkeyLog : public HotkeyControl {
public:
    void MyHotKeysRegister() override { calls << "register"; }
    void MyHotKeysUnRegister() override { calls << "unregister"; }
    QStringList calls;
};
