/*
 * Picks the caption and next skin by whether the current name contains "Dark", matched
 * case-sensitively. "MetropolisDark.skinres" leads to "Metropolis.skinres".
 */
#include "shell/SkinSwitch.h"

namespace {
bool isDark(const QString& skin) {
    return skin.contains(QLatin1String("Dark"));
}
} // namespace

QString SkinSwitch::Caption(const QString& currentSkin) {
    return isDark(currentSkin) ? QStringLiteral("白色皮肤") : QStringLiteral("黑色皮肤");
}

QString SkinSwitch::NextSkin(const QString& currentSkin) {
    return isDark(currentSkin) ? QStringLiteral("Metropolis.skinres")
                               : QStringLiteral("MetropolisDark.skinres");
}
