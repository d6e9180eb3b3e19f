#pragma once

#include <QPixmap>
#include <QString>
#include <functional>

// The tile screen's pictures kept on disk between runs: drawing them (shapes and shaped Chinese
// text) takes a good part of the start, reading them back a small one. A picture is drawn again when
// the program, its size or its content changes, or when its file cannot be read.
class TileArtCache {
public:
    // folder: where the pictures are kept (the user's cache folder when empty); stamp: what makes
    // earlier pictures stale (by default the program file's time, so that a new build draws anew).
    explicit TileArtCache(QString folder = {}, QString stamp = {});

    // The picture named by key (which must name everything it shows), read back or drawn and kept.
    QPixmap picture(const QString& key, const std::function<QPixmap()>& draw) const;

private:
    QString fileFor(const QString& key) const;

    QString m_folder;
    QString m_stamp;
};
