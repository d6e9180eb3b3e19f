// quirectl ocr as a user runs it, on PNG files drawn here.
#include "TextPicture.h"
#include "common/TestSupport.h"

#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Each variable is set only when its argument is non-empty, so an empty argument leaves the value
// the test process inherits. The "ocr" subcommand is always put first.
CtlRun quirectl(const QStringList& args, const QString& tessdata = {}, const QString& models = {}) {
    QMap<QString, QString> env;
    if (!tessdata.isEmpty())
        env.insert("TESSDATA_PREFIX", tessdata);
    if (!models.isEmpty())
        env.insert("QUIRE_PPOCR_MODELS", models);
    return RunQuireCtl(QStringList{"ocr"} + args, env);
}

// Both pictures are written when each test starts. The dir member is declared before the file
// paths, so it exists when their initialisers call filePath.
class QuireCtlOcr : public ::testing::Test {
protected:
    QuireCtlOcr() {
        TextPicture(kChineseLines).save(chinese);
        TextPicture(kEnglishLines).save(english);
    }
    QTemporaryDir dir;
    QString chinese = dir.filePath("chinese.png");
    QString english = dir.filePath("english.png");
};
} // namespace

TEST_F(QuireCtlOcr, PrintsTheTextInEitherForm) {
    CtlRun r = quirectl({chinese, "--keep-format"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // With --keep-format, the lines are joined by CRLF and followed by one final newline.
    EXPECT_EQ(r.out, kChineseLines.join("\r\n") + '\n');

    // The engine that read the picture is named on stderr, not stdout.
    EXPECT_TRUE(r.err.contains("read by PP-OCRv4")) << r.err.toStdString();

    // This strips CR and drops empty lines, so both output forms compare as plain lists of lines.
    const auto lines = [](const CtlRun& run) {
        return QString(run.out).remove('\r').split('\n', Qt::SkipEmptyParts);
    };
    r = quirectl({chinese});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(lines(r), kChineseLines);

    r = quirectl({english, "--lang", "eng", "--keep-format"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(lines(r), kEnglishLines);
}

TEST_F(QuireCtlOcr, EitherEngineCanBeChosenAndTesseractStandsIn) {
    // The empty temporary folder stands for a models folder without any models.
    const QTemporaryDir noModels;
    const struct {
        QStringList args;
        QString models;
        QString engine;
    } cases[] = {
        {{chinese, "--engine", "tesseract"}, {}, "Tesseract"},
        {{chinese, "--engine", "ppocr"}, {}, "PP-OCRv4"},
        {{chinese}, noModels.path(), "Tesseract"}, // models missing: the fallback reads
    };
    // The first two cases choose an engine explicitly. The third case chooses none and points the
    // models at the empty folder, and then Tesseract reads.
    for (const auto& c : cases) {
        const CtlRun r = quirectl(c.args, {}, c.models);
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_EQ(QString(r.out).remove('\r').split('\n', Qt::SkipEmptyParts), kChineseLines);
        EXPECT_TRUE(r.err.contains("read by " + c.engine)) << r.err.toStdString();
    }
    // When PP-OCR is named explicitly and its models are missing, the run fails with code 1
    // instead of falling back to Tesseract.
    const CtlRun r = quirectl({chinese, "--engine", "ppocr"}, {}, noModels.path());
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("PP-OCR models cannot be loaded")) << r.err.toStdString();
}

// Two screen captures of a 4K screen joined: wider and taller than PP-OCR's detector takes in one
// go, with text at the top, where its bands overlap, and at the bottom.
TEST_F(QuireCtlOcr, AJoinOfTwoWideScreenCapturesIsReadWhole) {
    // The picture is 3840 × 4320 pixels: two 3840 × 2160 captures stacked.
    QImage joined(3840, 4320, QImage::Format_RGB32);
    joined.fill(Qt::white);
    QPainter painter(&joined);
    const QImage lines = TextPicture(kChineseLines);
    // The same lines are placed three times from top to bottom, so the expected output is three
    // copies in that order.
    for (QPoint at : {QPoint(100, 80), QPoint(2600, 2600), QPoint(1200, 4150)})
        painter.drawImage(at, lines);
    painter.end();
    const QString file = dir.filePath("joined.png");
    ASSERT_TRUE(joined.save(file));
    const CtlRun r = quirectl({file, "--engine", "ppocr"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(QString(r.out).remove('\r').split('\n', Qt::SkipEmptyParts),
              kChineseLines + kChineseLines + kChineseLines);
}

// Bad arguments exit with code 2 and print usage or name the bad value. A file that cannot be read
// exits with code 1.
TEST_F(QuireCtlOcr, ReportsWhatWentWrong) {
    struct Case {
        QStringList args;
        int code;
        QString err;
    } cases[] = {
        {{}, 2, "usage: quirectl ocr"},
        {{chinese, "--lang", "fra"}, 2, "unknown language fra"},
        {{chinese, "--colour"}, 2, "usage: quirectl ocr"},
        {{chinese, "--engine", "ocrad"}, 2, "unknown engine ocrad"},
        {{dir.filePath("missing.png")}, 1, "cannot read"},
    };
    for (const Case& c : cases) {
        const CtlRun r = quirectl(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.err)) << r.err.toStdString();
    }
    // A blank white picture has no text, so the run exits with code 1 and the recognition error
    // message.
    QImage blank(300, 100, QImage::Format_RGB32);
    blank.fill(Qt::white);
    blank.save(dir.filePath("blank.png"));
    CtlRun r = quirectl({dir.filePath("blank.png")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("识别发生错误，请调整识别区域大小!")) << r.err.toStdString();

    QTemporaryDir empty;
    // An empty folder given as TESSDATA_PREFIX, with Tesseract chosen, exits with code 1 and asks
    // for the language data to be installed.
    r = quirectl({chinese, "--engine", "tesseract"}, empty.path());
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("请下载安装文字识别补丁！")) << r.err.toStdString();
}
