/*
 * Covers the static helpers and the selection state of ImageFolderBrowser. FolderOf and
 * ImageFilesIn work on paths and real folders made in a temporary directory. The instance tests
 * fill a browser with a path list, then check selectExact, setSelected, next and prior against
 * selected() and selectedFile().
 */
#include "viewer/ImageFolderBrowser.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Creates an empty file at the path. A failed ASSERT here leaves only this helper, not the calling
// test, so the test goes on with the file missing.
void touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}
} // namespace

TEST(ImageFolderBrowser, FolderOf) {
    EXPECT_EQ(ImageFolderBrowser::FolderOf(QStringLiteral("/home/a/b.png")), QStringLiteral("/home/a"));
    // The root keeps its slash: "/b.png" gives "/", not an empty string.
    EXPECT_EQ(ImageFolderBrowser::FolderOf(QStringLiteral("/b.png")), QStringLiteral("/"));
    // A bare name with no folder part gives an empty QString, not ".".
    EXPECT_EQ(ImageFolderBrowser::FolderOf(QStringLiteral("b.png")), QString());
}

TEST(ImageFolderBrowser, ListsTheImageFilesOfTheFolderInNameOrder) {
    QTemporaryDir dir;
    // Extensions are matched regardless of letter case, so "c.PNG" and "e.Jpeg" count. "notes.txt"
    // and "noext" are left out. The expected list sorts "A.jpg" before "b.png", so name order
    // ignores case.
    for (const char* name : {"b.png", "A.jpg", "c.PNG", "notes.txt", "d.gif", "noext", "e.Jpeg"})
        touch(dir.filePath(QString::fromLatin1(name)));
    // A directory whose name ends in an image extension must still be skipped, so the listing
    // takes files only.
    QDir(dir.path()).mkdir(QStringLiteral("sub.png")); // a folder is not a picture
    const QString prefix = dir.path() + u'/';
    EXPECT_EQ(ImageFolderBrowser::ImageFilesIn(dir.path()),
              (QStringList{prefix + "A.jpg", prefix + "b.png", prefix + "c.PNG", prefix + "d.gif",
                           prefix + "e.Jpeg"}));
    // A folder that does not exist and an empty path both give an empty list rather than failing.
    EXPECT_TRUE(ImageFolderBrowser::ImageFilesIn(dir.filePath(QStringLiteral("missing"))).isEmpty());
    EXPECT_TRUE(ImageFolderBrowser::ImageFilesIn(QString()).isEmpty());
}

TEST(ImageFolderBrowser, SelectsOnlyTheExactName) {
    ImageFolderBrowser browser;
    browser.fill({"/p/A.png", "/p/b.png", "/p/c.png"});
    // selectExact returns the row of the matching path, here 1 for the second entry.
    EXPECT_EQ(browser.selectExact(QStringLiteral("/p/b.png")), 1);
    EXPECT_EQ(browser.selectedFile(), QStringLiteral("/p/b.png"));
    // A path that differs only in letter case names no thumbnail (the picture itself still shows).
    EXPECT_EQ(browser.selectExact(QStringLiteral("/p/a.png")), -1);
    // A miss also clears any earlier selection: selected() falls to -1 and selectedFile() to an
    // empty string.
    EXPECT_EQ(browser.selected(), -1);
    EXPECT_EQ(browser.selectedFile(), QString());
    EXPECT_EQ(browser.selectExact(QStringLiteral("/P/b.png")), -1);

    browser.selectExact(QStringLiteral("/p/c.png"));
    // Refilling drops the old selection even though "/p/c.png" was selected before.
    browser.fill({"/q/x.png"}); // a new folder starts with nothing selected
    EXPECT_EQ(browser.selected(), -1);
}

TEST(ImageFolderBrowser, StepsStopAtTheEnds) {
    struct Case {
        const char* name;
        int start;
        bool forward;
        bool moved;
        int end;
    };
    // Stepping is asymmetric with nothing selected (-1). next moves to row 0 and reports a move,
    // while prior stays at -1 and reports none. On the first or last row the step returns false
    // and the row is kept.
    const Case cases[] = {
        {"next in the middle", 1, true, true, 2},   {"next on the last", 2, true, false, 2},
        {"prior in the middle", 1, false, true, 0}, {"prior on the first", 0, false, false, 0},
        {"next with none", -1, true, true, 0},      {"prior with none", -1, false, false, -1},
    };
    for (const Case& c : cases) {
        ImageFolderBrowser browser;
        browser.fill({"/p/a.png", "/p/b.png", "/p/c.png"});
        browser.setSelected(c.start);
        EXPECT_EQ(c.forward ? browser.next() : browser.prior(), c.moved) << c.name;
        EXPECT_EQ(browser.selected(), c.end) << c.name;
    }
    // With no files at all, neither direction can move and the selection stays -1.
    ImageFolderBrowser empty;
    EXPECT_FALSE(empty.next());
    EXPECT_FALSE(empty.prior());
    EXPECT_EQ(empty.selected(), -1);
}
