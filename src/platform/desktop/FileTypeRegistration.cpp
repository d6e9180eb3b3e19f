/*
 * Writes a per-user shared-mime-info package and a hidden .desktop entry for one document type,
 * then runs the refresh tool only for whichever of the two files actually changed.
 * RegisterFileType builds both texts from FileTypeInfo and MimeTypeFor; writeIfChanged compares
 * each against the file on disk and replaces it atomically through QSaveFile.
 */
#include "platform/desktop/FileTypeRegistration.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <stdexcept>

namespace {
// Writes the file only when its text differs; true when it changed.
bool writeIfChanged(const QString& fileName, const QByteArray& content) {
    QFile current(fileName);
    // A missing or unreadable file fails the open and falls through to writing; only a
    // byte-for-byte identical file is skipped.
    if (current.open(QIODevice::ReadOnly) && current.readAll() == content)
        return false;
    current.close();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(QFileInfo(fileName).absolutePath()))
        throw std::runtime_error(("无法创建文件夹 " + QFileInfo(fileName).absolutePath()).toStdString());
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
    // write leaves the old file in place.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        throw std::runtime_error(("无法写入 " + fileName + "：" + file.errorString()).toStdString());
    return true;
}

void runIfPresent(const QString& tool, const QStringList& args) {
    const QString path = QStandardPaths::findExecutable(tool);
    if (path.isEmpty())
        return;
    QProcess p;
    p.start(path, args);
    // At most ten seconds; the exit code is not checked, and a tool still running when p leaves
    // scope is killed by QProcess's destructor.
    p.waitForFinished(10000);
}

// Only &, < and > are escaped, which is enough for the description's use as element text.
QString xmlEscape(QString s) {
    return s.replace(u'&', QStringLiteral("&amp;"))
        .replace(u'<', QStringLiteral("&lt;"))
        .replace(u'>', QStringLiteral("&gt;"));
}
} // namespace

// "Mindora_Quire.rvf" becomes "mindora_quire.rvf", then "mindora-quire-rvf", giving
// "application/x-mindora-quire-rvf".
QString MimeTypeFor(const QString& typeName) {
    QString name = typeName.toLower();
    name.replace(u'.', u'-').replace(u'_', u'-');
    return QStringLiteral("application/x-") + name;
}

void RegisterFileType(const FileTypeInfo& info, const QString& dataHome) {
    // An empty dataHome means the user's standard data folder, usually ~/.local/share.
    const QString home =
        dataHome.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) : dataHome;
    if (home.isEmpty())
        throw std::runtime_error("找不到用户数据文件夹");
    const QString mime = MimeTypeFor(info.typeName);
    // The extension carries its dot, so ".rvf" gives the glob "*.rvf".
    const QString pattern = u'*' + info.extension.toLower();
    const QByteArray mimeXml =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                       "  <mime-type type=\"%1\">\n"
                       "    <comment>%2</comment>\n"
                       "    <glob pattern=\"%3\"/>\n"
                       "  </mime-type>\n"
                       "</mime-info>\n")
            .arg(mime, xmlEscape(info.description), pattern)
            .toUtf8();
    // Only dots are replaced here, so "Mindora_Quire.rvf" gives "mindora_quire-rvf.desktop".
    const QString desktopName = info.typeName.toLower().replace(u'.', u'-') + QStringLiteral(".desktop");
    // The quoted program and the quoted document, as the open command of the type.
    const QByteArray desktop = QStringLiteral("[Desktop Entry]\n"
                                              "Type=Application\n"
                                              "Name=%1\n"
                                              "Exec=\"%2\" %f\n"
                                              "MimeType=%3;\n"
                                              "NoDisplay=true\n")
                                   .arg(info.description, info.executable, mime)
                                   .toUtf8();
    // Both files are written before either tool runs; the package keeps the type name's dots, as
    // in "mindora_quire.rvf.xml".
    const bool mimeChanged = writeIfChanged(
        home + QStringLiteral("/mime/packages/") + info.typeName.toLower() + QStringLiteral(".xml"), mimeXml);
    const bool desktopChanged =
        writeIfChanged(home + QStringLiteral("/applications/") + desktopName, desktop);
    if (mimeChanged)
        runIfPresent(QStringLiteral("update-mime-database"), {home + QStringLiteral("/mime")});
    if (desktopChanged)
        runIfPresent(QStringLiteral("update-desktop-database"), {home + QStringLiteral("/applications")});
}
