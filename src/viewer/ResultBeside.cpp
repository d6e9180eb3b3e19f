/*
 * Picks a PNG name beside the original that no file has yet, and writes the picture there through
 * QSaveFile. Each failure becomes an AppError naming the path, thrown before or instead of
 * committing.
 */
#include "viewer/ResultBeside.h"

#include "core/AppError.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

QString ResultBeside::freeName(const QString& original, int pdfPage, const QString& toolWord) {
    const QFileInfo info(original);
    QString stem = info.completeBaseName();
    if (pdfPage >= 0)
        stem += QStringLiteral("-第%1页").arg(pdfPage + 1);
    stem += u'-' + toolWord;
    const QDir folder = info.dir();
    QString name = stem + QStringLiteral(".png");
    // Example: with "名字-拉直.png" present, "(2)", "(3)" and so on are tried until one is free.
    for (int n = 2; folder.exists(name); ++n)
        name = stem + QStringLiteral("(%1).png").arg(n);
    return folder.filePath(name);
}

QString ResultBeside::save(const QImage& picture, const QString& original, int pdfPage,
                           const QString& toolWord) {
    const QString path = freeName(original, pdfPage, toolWord);
    const auto failed = [&path](const QString& why) {
        return AppError(QStringLiteral("无法保存“%1”：%2\n原来的文件没有改动。").arg(path, why));
    };
    if (picture.isNull())
        throw failed(QStringLiteral("没有图片。"));
    // Written under a temporary name and renamed at the end: a full disk or a folder that takes no
    // file leaves nothing half-written.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw failed(file.errorString());
    QImageWriter writer(&file, "png");
    if (!writer.write(picture)) {
        // Drops the temporary file, so nothing is committed.
        file.cancelWriting();
        throw failed(writer.errorString());
    }
    if (!file.commit())
        throw failed(file.errorString());
    return path;
}
