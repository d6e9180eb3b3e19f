/*
 * Keeps the image files of one folder, filtered by suffix and sorted by name, and a selected index
 * into that list. The static helpers work on paths alone. fill and the selection methods share
 * m_files and m_selected, and every refill clears the selection. prior and next move the index
 * only within the list's bounds.
 */
#include "viewer/ImageFolderBrowser.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QSet>

// Only '/' is looked for. Example: "/a/b.png" gives "/a", "/x.png" gives "/", and "x.png" gives an
// empty string.
QString ImageFolderBrowser::FolderOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return QString();
    if (slash == 0)
        return QStringLiteral("/");
    return path.left(slash);
}

bool ImageFolderBrowser::IsImageFile(const QString& fileName) {
    // Built once, on the first call, from the reader's formats. They are lowercased so that the
    // suffix test ignores letter case.
    static const QSet<QString> suffixes = [] {
        QSet<QString> set;
        for (const QByteArray& format : QImageReader::supportedImageFormats())
            set.insert(QString::fromLatin1(format).toLower());
        set.insert(QStringLiteral("pdf")); // exam papers: shown page by page
        return set;
    }();
    return suffixes.contains(QFileInfo(fileName).suffix().toLower());
}

QStringList ImageFolderBrowser::ImageFilesIn(const QString& folder) {
    if (folder.isEmpty())
        return {};
    const QDir dir(folder);
    // The check avoids a doubled separator when the folder is the root "/".
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    QStringList files;
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase))
        if (IsImageFile(name))
            files.append(prefix + name);
    return files;
}

void ImageFolderBrowser::fill(const QStringList& files) {
    m_files = files;
    m_selected = -1;
}

int ImageFolderBrowser::selectExact(const QString& path) {
    m_selected = int(m_files.indexOf(path)); // QString == is case-sensitive
    return m_selected;
}

void ImageFolderBrowser::setSelected(int index) {
    m_selected = (index >= 0 && index < m_files.size()) ? index : -1;
}

bool ImageFolderBrowser::prior() {
    if (m_selected <= 0)
        return false;
    --m_selected;
    return true;
}

bool ImageFolderBrowser::next() {
    if (m_selected >= int(m_files.size()) - 1)
        return false;
    ++m_selected;
    return true;
}
