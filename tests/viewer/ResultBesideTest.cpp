/*
 * Covers how ResultBeside names and writes a processed picture next to its source file. freeName
 * builds the name from the original's base name, an optional page number and a word, and adds a
 * counter when that name is taken. save writes a PNG under such a name and returns the path. On a
 * folder that cannot take the file, save throws an AppError naming the intended path.
 */
#include "viewer/ResultBeside.h"

#include "ViewerFixtures.h"
#include "core/AppError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(ResultBeside, NamesTheResultBesideTheOriginalAndNeverOverAFile) {
    QTemporaryDir folder;
    const auto in = [&folder](const char* name) { return folder.filePath(QString::fromUtf8(name)); };
    const auto touch = [&in](const char* name) {
        QFile file(in(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    };
    // The cases run in order against one folder, and every file touched stays. The "(3)" case only
    // works because the plain name and "(2)" already exist from the rows before it.
    const struct {
        const char* original;
        int page;
        const char* word;
        const char* taken; // made before the name is asked for, or nullptr
        const char* expected;
    } cases[] = {
        {"名字.jpg", -1, "拉直", nullptr, "名字-拉直.png"},
        {"名字.jpg", -1, "去除笔迹", nullptr, "名字-去除笔迹.png"},
        {"paper.pdf", 2, "拉直", nullptr, "paper-第3页-拉直.png"},
        {"a.b.jpeg", -1, "拉直", nullptr, "a.b-拉直.png"},
        {"noext", -1, "拉直", nullptr, "noext-拉直.png"},
        {"名字.png", -1, "拉直", "名字-拉直.png", "名字-拉直(2).png"},
        {"名字.png", -1, "拉直", "名字-拉直(2).png", "名字-拉直(3).png"},
        {"paper.pdf", 0, "去除笔迹", "paper-第1页-去除笔迹.png", "paper-第1页-去除笔迹(2).png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        if (c.taken)
            touch(c.taken);
        // Only the last suffix is dropped ("a.b.jpeg" gives "a.b"), and the result is always
        // ".png". page -1 adds no page part. A zero-based page adds one more: page 2 gives "第3页"
        // and page 0 gives "第1页".
        EXPECT_EQ(ResultBeside::freeName(in(c.original), c.page, QString::fromUtf8(c.word)), in(c.expected));
    }
}

TEST(ResultBeside, SavesAPngAndLeavesNothingWhenTheFolderTakesNoFile) {
    QTemporaryDir folder;
    const QString original = WritePicture(folder.filePath("photo.jpg"), {40, 30}, Qt::red);
    const QImage result = MarkedPicture({20, 10}, Qt::blue);
    const QString saved = ResultBeside::save(result, original, -1, QStringLiteral("拉直"));
    EXPECT_EQ(saved, folder.filePath("photo-拉直.png"));
    EXPECT_EQ(QImage(saved).convertToFormat(QImage::Format_ARGB32), result);
    // The first result now occupies "photo-拉直.png", so the same request gets the "(2)" name.
    EXPECT_EQ(ResultBeside::save(result, original, -1, QStringLiteral("拉直")),
              folder.filePath("photo-拉直(2).png"));

    // The folder is gone (a stick pulled out): a message naming the file, nothing written anywhere.
    const QString gone = folder.filePath("gone/photo.jpg");
    try {
        ResultBeside::save(result, gone, -1, QStringLiteral("拉直"));
        ADD_FAILURE() << "saved into a missing folder";
    } catch (const AppError& error) {
        // The message has to carry both the failure text and the path it meant to write,
        // "gone/photo-拉直.png".
        EXPECT_TRUE(error.message().contains(QStringLiteral("无法保存"))) << error.what();
        EXPECT_TRUE(error.message().contains(QStringLiteral("gone/photo-拉直.png"))) << error.what();
    }
    // Three files must remain: photo.jpg and the two results. QDir::Hidden is included so a
    // leftover hidden temporary file from the failed save would also be counted.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}
