#pragma once

// What the main window and the modules need of the global hotkeys: switching them all off before a
// modal dialog and on again afterwards.
class HotkeyControl {
public:
    virtual ~HotkeyControl() = default;
    virtual void MyHotKeysRegister() = 0;
    virtual void MyHotKeysUnRegister() = 0;
};
