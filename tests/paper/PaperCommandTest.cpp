// quirectl straighten and remove-ink as a user runs them, on a photo and pictures made here.
#include "ExamPage.h"
#include "PhotoFixture.h"
#include "common/CoreTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Returns an empty array when the file cannot be opened, so a missing file reads the same before
// and after a command; the refusal test relies on this for "missing.jpg".
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only when the file opens and every byte is written, so a short write counts as a failure
// and trips the ASSERT around it.
bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Each test gets a fresh temporary folder, and path() names a file inside it, so files from one
// test never reach another.
class PaperCommands : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};
} // namespace

TEST_F(PaperCommands, StraightenWritesTheSheetBesideThePhoto) {
    // The page is rendered and then laid onto a desk with the default shot; photo.corners holds,
    // in photo pixels, where each page corner landed.
    const PhotoFixture::Photo photo = PhotoFixture::take(ExamPage::render(ExamPage::A4, 120));
    ASSERT_TRUE(photo.picture.save(path("photo.jpg"), "JPG", 90));
    // The photo's bytes are kept here so that the last check can prove straighten only reads its
    // input.
    const QByteArray original = bytesOf(path("photo.jpg"));

    const CtlRun run = RunQuireCtl({"straighten", path("photo.jpg"), path("page.png")});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("已拉直页面（A4 纸）"))) << run.out.toStdString();
    const QImage page(path("page.png"));
    ASSERT_FALSE(page.isNull());
    // The photo's sheet, not the photo: upright, about as high as the sheet was in the photo.
    EXPECT_GT(page.height(), page.width());
    // Corners 1 and 2 are where the page's top-right and bottom-right corners landed, so their
    // difference is the sheet's height along its right edge. For example, y values of 100 and 900
    // call for an output about 800 pixels high, within 10 % of its own height.
    EXPECT_NEAR(page.height(), photo.corners[2].y() - photo.corners[1].y(), 0.1 * page.height());
    EXPECT_EQ(bytesOf(path("photo.jpg")), original);
}

TEST_F(PaperCommands, AScanIsWrittenAsItIsAndInkCommandKeepsTheSize) {
    // The scan is already flat and upright, so nothing should be found to straighten; converting
    // it to RGB32 lets it be compared with the reloaded output in the same format.
    const QImage scan = ExamPage::render(ExamPage::A4, 80).convertToFormat(QImage::Format_RGB32);
    ASSERT_TRUE(scan.save(path("scan.png")));
    CtlRun run = RunQuireCtl({"straighten", path("scan.png"), path("straight.png")});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("原样"))) << run.out.toStdString();
    // PNG keeps pixels exactly, so a scan written "as it is" must come back equal pixel for pixel.
    EXPECT_EQ(QImage(path("straight.png")).convertToFormat(QImage::Format_RGB32), scan);

    // The output is a JPEG, which changes pixels, so only its size is compared with the scan.
    run = RunQuireCtl({"remove-ink", path("scan.png"), path("clean.jpg")});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(QImage(path("clean.jpg")).size(), scan.size());
}

// Pictures the commands cannot use: a clear message, a failing exit status, the original's bytes
// as they were and no OUT left behind.
TEST_F(PaperCommands, RefuseWhatTheyCannotUseAndLeaveTheOriginal) {
    // The grey picture exists only to yield real JPEG bytes, from which the corrupt and cut-short
    // files below are made.
    QByteArray jpeg;
    {
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        picture.save(path("whole.jpg"), "JPG");
        jpeg = bytesOf(path("whole.jpg"));
    }
    QImage dot(1, 1, QImage::Format_RGB32);
    dot.fill(Qt::white);
    // 30000 × 20 is refused as too big and 1 × 1 as too small; both messages quote the exact size.
    QImage wide(30000, 20, QImage::Format_RGB32);
    wide.fill(Qt::white);
    QImage plain(64, 48, QImage::Format_RGB32);
    plain.fill(Qt::white);
    ASSERT_TRUE(plain.save(path("plain.png")));
    ASSERT_TRUE(dot.save(path("dot.png")));
    ASSERT_TRUE(wide.save(path("wide.png")));
    // The first 20 bytes of a real JPEG, followed by 3000 bytes of one repeated value: the file
    // starts like a JPEG but cannot be decoded, and it must get a different message from the
    // cut-short copy.
    ASSERT_TRUE(writeBytes(path("corrupt.jpg"), jpeg.left(20) + QByteArray(3000, '\x55')));
    ASSERT_TRUE(writeBytes(path("cut.jpg"), jpeg.left(jpeg.size() / 2))); // a copy cut short
    ASSERT_TRUE(writeBytes(path("text.jpg"), "not a picture at all"));
    ASSERT_TRUE(writeBytes(path("empty.png"), {}));
    // This names dot.png by way of "./" and "sub/..". The sub folder is made next so the path
    // resolves, which checks that OUT is compared with IN as a file and not as text.
    const QString sameThroughFolder = dir.path() + "/./sub/../dot.png";
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));

    // Exit status 1 means the picture or OUT could not be used, and 2 means a usage error: OUT is
    // IN, or OUT is missing, as at the end of the loop.
    const struct {
        const char* in;
        QString out;
        int code;
        const char* says;
    } cases[] = {
        {"missing.jpg", path("out.png"), 1, "找不到图片文件"},
        {"corrupt.jpg", path("out.png"), 1, "无法读取图片"},
        {"cut.jpg", path("out.png"), 1, "文件不完整"},
        {"text.jpg", path("out.png"), 1, "无法读取图片"},
        {"empty.png", path("out.png"), 1, "无法读取图片"},
        {"dot.png", path("out.png"), 1, "图片太小（1 × 1 像素）"},
        {"wide.png", path("out.png"), 1, "图片太大（30000 × 20 像素）"},
        {"plain.png", path("no folder/out.png"), 1, "无法写入"},
        {"plain.png", path("out.xyz"), 1, "不支持的图片格式"},
        {"dot.png", path("dot.png"), 2, "OUT 不能是 IN 本身"},
        {"dot.png", sameThroughFolder, 2, "OUT 不能是 IN 本身"},
    };
    for (const char* command : {"straighten", "remove-ink"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(command) + " " + c.in + " " + c.out.toStdString());
            // Every IN is a name inside the temporary folder; for "missing.jpg" there is no file,
            // so before is empty.
            const QString in = path(QString::fromLatin1(c.in));
            const QByteArray before = bytesOf(in);
            const CtlRun run = RunQuireCtl({command, in, c.out});
            EXPECT_EQ(run.code, c.code);
            EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.says))) << run.err.toStdString();
            // Every error line starts with the program and command name, for example "quirectl
            // remove-ink: ".
            EXPECT_TRUE(run.err.contains(QStringLiteral("quirectl %1: ").arg(command)))
                << run.err.toStdString();
            // For the cases where OUT is IN, this is what proves dot.png was not overwritten.
            EXPECT_EQ(bytesOf(in), before);
            // Many cases share out.png as OUT, so a file left by one case would make later cases
            // look like they wrote it.
            EXPECT_FALSE(QFile::exists(path("out.png")));
            // When OUT is IN the file exists anyway, so only the unchanged bytes above can be
            // checked.
            if (c.code != 2) { // OUT is not IN itself
                EXPECT_FALSE(QFile::exists(c.out)) << "OUT written";
            }
        }
        // IN without OUT is a usage error: status 2 and the command's usage line.
        const CtlRun run = RunQuireCtl({command, path("dot.png")});
        EXPECT_EQ(run.code, 2);
        EXPECT_TRUE(run.err.contains(QStringLiteral("用法：quirectl %1 IN OUT").arg(command)))
            << run.err.toStdString();
    }
}

// --help must succeed and show both commands with their arguments.
TEST_F(PaperCommands, HelpNamesThem) {
    const CtlRun run = RunQuireCtl({"--help"});
    EXPECT_EQ(run.code, 0);
    EXPECT_TRUE(run.out.contains("straighten IN OUT")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("remove-ink IN OUT")) << run.out.toStdString();
}
