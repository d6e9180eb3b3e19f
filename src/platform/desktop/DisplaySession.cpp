#include "platform/desktop/DisplaySession.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <unistd.h>

namespace {
// Socket paths are short and the value may be an absolute path: letters, digits and '-' are kept
// (anything else becomes '-'); a long value is replaced by its hash.
QString plain(const QString& value) {
    static const QRegularExpression odd(QStringLiteral("[^A-Za-z0-9-]"));
    QString kept = value;
    kept.replace(odd, QStringLiteral("-"));
    if (!kept.isEmpty() && kept.size() <= 32)
        return kept;
    return QString::fromLatin1(
        QCryptographicHash::hash(value.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
}
} // namespace

QString DisplaySession::tag(const QProcessEnvironment& env) {
    const QString wayland = env.value(QStringLiteral("WAYLAND_DISPLAY"));
    if (!wayland.isEmpty())
        return QStringLiteral("wl-") + plain(wayland);
    QString x11 = env.value(QStringLiteral("DISPLAY"));
    if (!x11.isEmpty()) {
        // ":0" and ":0.0" are the same display; only the screen differs.
        static const QRegularExpression screen(QStringLiteral("(:\\d+)\\.\\d+$"));
        x11.replace(screen, QStringLiteral("\\1"));
        if (x11.startsWith(u':'))
            x11.remove(0, 1);
        return QStringLiteral("x11-") + plain(x11);
    }
    return QStringLiteral("nodisplay");
}

QString DisplaySession::localName(const QString& prefix, const QProcessEnvironment& env) {
    return QStringLiteral("%1-%2-%3").arg(prefix).arg(getuid()).arg(tag(env));
}
