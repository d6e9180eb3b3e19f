#pragma once

#include <QString>

// The skin switch on the tile screen: its caption always names the skin that the next click
// selects (a dark skin switches to the light one, any other skin to the dark one).
namespace SkinSwitch {
QString Caption(const QString& currentSkin);
QString NextSkin(const QString& currentSkin);
} // namespace SkinSwitch
