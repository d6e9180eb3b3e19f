// Saving a document of 100 exported questions (text and one picture each) in our formats, beside
// Qt's own OpenDocument writer, which also packs the pictures as PNG into a zip.
#include "Compare.h"
#include "platform/docx/TextDocumentToDocx.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"
#include "platform/richtext/RvfFormat.h"

#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QUrl>
#include <memory>

namespace {

// Builds the 100-question document on the first call and returns the same one afterwards; main
// calls it before the benchmarks, so building it is never timed.
const QTextDocument& exportDocument() {
    static const std::unique_ptr<QTextDocument> doc = [] {
        auto d = std::make_unique<QTextDocument>();
        QTextCursor c(d.get());
        QTextCharFormat value;
        value.setFontFamilies({QStringLiteral("宋体")});
        value.setFontPointSize(12);
        QTextCharFormat heading = value;
        heading.setFontFamilies({QStringLiteral("黑体")});
        heading.setForeground(Qt::red);
        QTextBlockFormat block;
        // Every block gets 150 percent line height, since each insertBlock below passes this same
        // format.
        block.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
        c.setBlockFormat(block);
        // Each question adds three blocks (heading line, text line, picture line) to the first, so
        // the finished document has 1 + 3 × 100 = 301 blocks.
        for (int i = 1; i <= 100; ++i) {
            c.insertText(QStringLiteral("%1.(编号：%2)").arg(i).arg(1000 + i), value);
            c.insertText(QStringLiteral("层级："), heading);
            c.insertText(QStringLiteral("2；"), value);
            c.insertText(QStringLiteral("    错误原因："), heading);
            c.insertText(QStringLiteral("计算错误；"), value);
            c.insertBlock(block, value);
            c.insertText(QStringLiteral("已知函数 f(x) = x² - 2ax + 3，求 f(x) 在区间 [0, 2] 上的最小值。"),
                         value);
            c.insertBlock(block, value);
            QImage picture(700, 180, QImage::Format_RGB32);
            picture.fill(Qt::white);
            QPainter p(&picture);
            p.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("第%1题 题目图片").arg(i));
            p.end();
            // The picture is stored as a resource under a name such as "Q7@0" and the image format
            // refers to it only by that name, so every writer must look it up in the document's
            // resources.
            const QString name = QStringLiteral("Q%1@0").arg(i);
            d->addResource(QTextDocument::ImageResource, QUrl(name), picture);
            QTextImageFormat image;
            image.setName(name);
            c.insertImage(image);
            c.insertBlock(block, value);
        }
        return d;
    }();
    return *doc;
}

// Only the result's size goes to DoNotOptimize, enough to keep the save from being removed.
void BM_OursRvfSave(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(RvfFormat::save(exportDocument()).size());
}
BENCHMARK(BM_OursRvfSave)->Unit(benchmark::kMillisecond);

void BM_OursRtfWrite(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(RtfWriter::write(exportDocument()).size());
}
BENCHMARK(BM_OursRtfWrite)->Unit(benchmark::kMillisecond);

void BM_OursDocx(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(TextDocumentToDocx::convert(exportDocument()).toBytes().size());
}
BENCHMARK(BM_OursDocx)->Unit(benchmark::kMillisecond);

void BM_QtOdfWrite(benchmark::State& state) {
    for (auto _ : state) {
        // Buffer and writer are made anew each iteration, so every write starts from an empty byte
        // array and the writer's setup is timed too.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        QTextDocumentWriter writer(&buffer, "ODF");
        writer.write(&exportDocument());
        benchmark::DoNotOptimize(bytes.size());
    }
}
BENCHMARK(BM_QtOdfWrite)->Unit(benchmark::kMillisecond);

// Opening has no peer in Qt; measured for the record.
void BM_OursRvfOpen(benchmark::State& state) {
    // The file is saved once before the loop, so only loading is timed.
    const QByteArray bytes = RvfFormat::save(exportDocument());
    for (auto _ : state) {
        // A new document each iteration, so every load fills an empty one.
        QTextDocument loaded;
        RvfFormat::load(bytes, &loaded);
        benchmark::DoNotOptimize(loaded.blockCount());
    }
}
BENCHMARK(BM_OursRvfOpen)->Unit(benchmark::kMillisecond);

void BM_OursRtfRead(benchmark::State& state) {
    // The RTF is written once outside the loop by our own writer, so reading is measured on its
    // output.
    const QByteArray bytes = RtfWriter::write(exportDocument());
    for (auto _ : state) {
        QTextDocument loaded;
        RtfReader::read(bytes, &loaded);
        benchmark::DoNotOptimize(loaded.blockCount());
    }
}
BENCHMARK(BM_OursRtfRead)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    exportDocument();
    // All three comparisons share the ODF writer as peer and a 1.5 target; the two opening
    // benchmarks run but get no comparison line.
    return RunComparisons(
        argc, argv,
        {{"rvf save 100 questions", "BM_OursRvfSave", "BM_QtOdfWrite", "Qt ODF writer", 1.5},
         {"rtf write 100 questions", "BM_OursRtfWrite", "BM_QtOdfWrite", "Qt ODF writer", 1.5},
         {"docx build 100 questions", "BM_OursDocx", "BM_QtOdfWrite", "Qt ODF writer", 1.5}});
}
