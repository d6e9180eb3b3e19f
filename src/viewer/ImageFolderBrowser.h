#pragma once

#include <QString>
#include <QStringList>

// The thumbnail strip's logic without the widgets: the image files of one folder, the selected one,
// and stepping to the previous and next file.
class ImageFolderBrowser {
public:
    // The folder part of a path, without a trailing separator except for the root ("/").
    static QString FolderOf(const QString& path);
    // Whether the file's suffix names an image format we can read, or PDF (letter case ignored).
    static bool IsImageFile(const QString& fileName);
    // Full names (folder + "/" + name) of every image file in the folder, in name order ignoring
    // letter case; no limit.
    static QStringList ImageFilesIn(const QString& folder);

    // Replaces the files; nothing is selected.
    void fill(const QStringList& files);
    void fillFromFolder(const QString& folder) { fill(ImageFilesIn(folder)); }
    // Selects the file whose full name equals the path exactly (letter case counts); -1 and
    // nothing selected when there is none.
    int selectExact(const QString& path);
    void setSelected(int index); // -1 or out of range: nothing selected

    // Steps when there is a file before / after the selected one; with nothing selected, "next"
    // selects the first and "prior" stays put. True when the selection moved.
    bool prior();
    bool next();

    const QStringList& files() const { return m_files; }
    int selected() const { return m_selected; }
    QString selectedFile() const { return m_selected >= 0 ? m_files.at(m_selected) : QString(); }

private:
    QStringList m_files;
    int m_selected = -1;
};
