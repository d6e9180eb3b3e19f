// quirectl's image commands on real PNG files, through the program's own command dispatcher.
#include "PrintedPage.h"
#include "cli/CliCommand.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Holds what one in-process run of the command dispatcher returns: the exit code plus everything
// written to standard output and standard error.
struct Result {
    int code = -1;
    QString out;
    QString err;
};

// Binds text streams to the two strings and runs RunQuireCtl in this process. The flushes move
// buffered text into r.out and r.err before the result is returned.
Result quirectl(const QStringList& args) {
    Result r;
    QTextStream out(&r.out);
    QTextStream err(&r.err);
    r.code = RunQuireCtl(args, out, err);
    out.flush();
    err.flush();
    return r;
}

class ImageCommands : public ::testing::Test {
protected:
    // Writes a 90 × 70 mid-grey page with a 40 × 4 black bar at (10, 10) and one black pixel at
    // (80, 60). The tests below read this page back as their input.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QImage page(90, 70, QImage::Format_RGB32);
        page.fill(QColor(150, 150, 150));
        QPainter p(&page);
        p.fillRect(10, 10, 40, 4, Qt::black);
        p.end();
        page.setPixel(80, 60, qRgb(0, 0, 0)); // a speck
        ASSERT_TRUE(page.save(in));
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
    // in uses dir, which works because members are initialised in declaration order and dir comes
    // first.
    const QString in = dir.filePath(QStringLiteral("in.png"));
};

} // namespace

TEST_F(ImageCommands, BleachWritesABlackAndWhitePng) {
    const Result r = quirectl({QStringLiteral("bleach"), in, path("out.png")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The default window 30 and offset 20 are reported on standard output.
    EXPECT_TRUE(r.out.contains(QStringLiteral("window 30, offset 20")));
    const QImage out(path("out.png"));
    ASSERT_EQ(out.size(), QSize(90, 70));
    // Grey paper becomes white, the bar stays black, and the lone speck at (80, 60) is removed.
    EXPECT_EQ(QColor(out.pixel(30, 40)), QColor(Qt::white));
    EXPECT_EQ(QColor(out.pixel(30, 11)), QColor(Qt::black));
    EXPECT_EQ(QColor(out.pixel(80, 60)), QColor(Qt::white));
}

TEST_F(ImageCommands, BleachTakesWindowAndOffset) {
    // A huge offset leaves every pixel white.
    const Result r = quirectl({QStringLiteral("bleach"), QStringLiteral("--win"), QStringLiteral("10"),
                               QStringLiteral("--offset"), QStringLiteral("300"), in, path("w.png")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The output is converted to grey so that each pixel compares against white whatever format
    // was saved.
    const QImage out = QImage(path("w.png")).convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            ASSERT_EQ(out.pixelColor(x, y), QColor(Qt::white));
}

// "bold" on a bleached picture of printed text: the dark pixels clearly grow, the size stays.
TEST_F(ImageCommands, BoldThickensABleachedTextPicture) {
    const QImage printed =
        PrintedPage(QSize(300, 80), 14, QStringLiteral("下列说法正确的是 A. 1+1=2 B. 2x-3=5"));
    ASSERT_TRUE(printed.save(path("printed.png")));
    ASSERT_EQ(quirectl({QStringLiteral("bleach"), path("printed.png"), path("bleached.png")}).code, 0);
    const Result r = quirectl({QStringLiteral("bold"), path("bleached.png"), path("bold.png")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QImage bleached(path("bleached.png"));
    const QImage bold(path("bold.png"));
    EXPECT_EQ(bold.size(), bleached.size());
    // With at least 150 dark pixels after bleaching, the 1.5 times growth check below means
    // something.
    ASSERT_GT(DarkPixels(bleached), 150);
    EXPECT_GT(DarkPixels(bold), DarkPixels(bleached) * 3 / 2);
}

TEST_F(ImageCommands, BoldAndResize) {
    Result r = quirectl({QStringLiteral("bold"), in, path("b.png")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(QImage(path("b.png")).size(), QSize(90, 70));
    // resize scales both sides by PERCENT: 50 gives 45 × 35 and 150 gives 135 × 105.
    r = quirectl({QStringLiteral("resize"), in, path("r.png"), QStringLiteral("50")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(QImage(path("r.png")).size(), QSize(45, 35));
    r = quirectl({QStringLiteral("resize"), in, path("r2.png"), QStringLiteral("150")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(QImage(path("r2.png")).size(), QSize(135, 105));
}

TEST_F(ImageCommands, BadInputFailsWithAClearMessage) {
    QFile junk(path("junk.png"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();
    struct Case {
        QStringList args;
        int code;
        const char* message;
    };
    // Exit code 1 marks file problems (missing, unreadable or unwritable) and 2 marks argument
    // problems. Each message must name the problem.
    const Case cases[] = {
        {{QStringLiteral("bleach"), path("missing.png"), path("o.png")}, 1, "no such file"},
        {{QStringLiteral("bold"), path("junk.png"), path("o.png")}, 1, "cannot read image"},
        {{QStringLiteral("resize"), in, path("o.png"), QStringLiteral("abc")}, 2, "PERCENT must be"},
        {{QStringLiteral("resize"), in, path("o.png"), QStringLiteral("-5")}, 2, "PERCENT must be"},
        {{QStringLiteral("bleach"), QStringLiteral("--win"), QStringLiteral("x"), in, path("o.png")},
         2,
         "--win"},
        {{QStringLiteral("bleach"), in}, 2, "usage"},
        {{QStringLiteral("bleach"), in, path("no-such-dir/o.png")}, 1, "cannot write"},
    };
    for (const Case& c : cases) {
        const Result r = quirectl(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromLatin1(c.message))) << r.err.toStdString();
    }
    // No failing case leaves an output file behind, including the one whose target directory does
    // not exist.
    EXPECT_FALSE(QFile::exists(path("o.png")));
}
