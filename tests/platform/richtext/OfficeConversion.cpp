/*
 * Drives LibreOffice and pdfimages as outside processes for the interop tests. Convert runs
 * soffice headless with a throwaway profile directory and waits up to four minutes. It then builds
 * the output path from the input's base name and the extension part of the target filter. ToText
 * uses Convert and reads the UTF-8 result back, and PdfImageCount parses the listing that
 * pdfimages prints. The tests call Available first, because the other functions start the named
 * executables from the PATH.
 */
#include "OfficeConversion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace OfficeConversion {

bool Available() {
    // Both tools must be found on the PATH; if either one is missing, the interop tests skip.
    return !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty();
}

QString Convert(const QString& input, const QString& target, const QString& outDir, QString* log) {
    // The private profile directory is removed when this function returns, so the run neither uses
    // nor changes the user's own LibreOffice profile.
    QTemporaryDir profile(QDir::tempPath() + QStringLiteral("/quire-soffice-XXXXXX"));
    QProcess soffice;
    // With the channels merged, readAll returns stdout and stderr together for the log.
    soffice.setProcessChannelMode(QProcess::MergedChannels);
    // UserInstallation takes a file URL, hence QUrl::fromLocalFile rather than the plain path.
    soffice.start(QStringLiteral("soffice"),
                  {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
                   QStringLiteral("--headless"), QStringLiteral("--norestore"),
                   QStringLiteral("--convert-to"), target, QStringLiteral("--outdir"), outDir, input});
    // 240000 ms is four minutes; the result is false on a timeout or if the process never started.
    const bool finished = soffice.waitForFinished(240000);
    // The log is filled whether or not the conversion succeeded.
    if (log)
        *log = QString::fromLocal8Bit(soffice.readAll());
    if (!finished) {
        // The wait after kill lets the process end before the profile directory is deleted.
        soffice.kill();
        soffice.waitForFinished();
        return {};
    }
    // "txt:Text (encoded):UTF8" gives "txt"; "pdf" has no colon, so section returns the whole
    // string.
    const QString extension = target.section(QLatin1Char(':'), 0, 0);
    // For example, input dir/题目.rtf with target "pdf" gives outDir/题目.pdf; completeBaseName keeps
    // everything before the last dot.
    const QString output =
        QDir(outDir).filePath(QFileInfo(input).completeBaseName() + QLatin1Char('.') + extension);
    // Success is judged only by the file existing; the exit code is not checked.
    return QFileInfo::exists(output) ? output : QString();
}

QString ToText(const QString& input, const QString& outDir, QString* log) {
    const QString path = Convert(input, QStringLiteral("txt:Text (encoded):UTF8"), outDir, log);
    QFile file(path);
    // An empty path means Convert failed.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    // A leading byte order mark is stripped so that searches and comparisons see only the document
    // text.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

int PdfImageCount(const QString& pdf) {
    QProcess tool;
    tool.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    // Returns -1 on a timeout, a failed start or a nonzero exit.
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0)
        return -1;
    // Two heading lines, then one line per picture.
    const QStringList lines =
        QString::fromUtf8(tool.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    int count = 0;
    // The type column says "image"; soft masks of pictures with alpha are listed as "smask".
    for (const QString& line : lines.mid(2))
        if (line.simplified().section(QLatin1Char(' '), 2, 2) == QLatin1String("image"))
            ++count;
    return count;
}

} // namespace OfficeConversion
