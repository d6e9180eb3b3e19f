/*
 * Reads the two test variables afresh on every call; nothing is cached.
 */
#include "shell/CaptureTestHook.h"

#include <QSaveFile>
#include <QStringList>

QRect CaptureTestHook::selection() {
    const QStringList parts = qEnvironmentVariable("QUIRE_TEST_CAPTURE_SELECTION").split(u',');
    // "10, 20, 300, 200" gives QRect(10,20,300,200). A wrong part count or any non-integer part
    // gives an invalid rectangle.
    if (parts.size() != 4)
        return {};
    int v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return {};
    }
    return QRect(v[0], v[1], v[2], v[3]);
}

void CaptureTestHook::handOver(const QImage& picture) {
    const QString path = qEnvironmentVariable("QUIRE_TEST_CAPTURE_OUT");
    if (path.isEmpty())
        return;
    QSaveFile out(path);
    // QSaveFile replaces the named file only on commit, so a failed open or save leaves no partial
    // PNG.
    if (out.open(QIODevice::WriteOnly) && picture.save(&out, "PNG"))
        out.commit();
}
