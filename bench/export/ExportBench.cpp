// The two exports at the sizes a pupil reaches: the workspace filled with 400 questions beside 40
// (the work must grow in proportion), and a Word document of 400 questions with a 1200 × 800
// picture each beside PNG-encoding those 400 pictures alone (what writing them anew would cost; the
// stored PNGs go into the document as they are).
#include "BenchNotebook.h"
#include "Compare.h"
#include "ReadyDatabase.h"
#include "core/Consts.h"
#include "core/DataAccess.h"
#include "core/WordDocument.h"
#include "export/TfraRTFDoc.h"
#include "ui/ShellHelpers.h"
#include "ui/TdmMain.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <memory>

namespace {
// main destroys g_dm before g_folder, the reverse of their creation in prepareNotebook.
std::unique_ptr<BenchNotebook> g_folder;
std::unique_ptr<TdmMain> g_dm;
QStringList g_workspace400, g_workspace40, g_word400;
// The 400 large pictures are kept, so the encoding benchmark encodes exactly the images stored for
// the Word questions.
QList<QImage> g_wordPictures;

// A question as captured: printed lines on paper tone.
QImage questionPicture(int width, int height, int seed) {
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(QColor(250, 248, 242));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(QFont(QStringLiteral("宋体"), 18));
    // Rows start at y = 40 and step 36 pixels while y < height − 20: a 220-pixel picture gets five
    // rows (40 to 184), an 800-pixel one 21.
    for (int y = 40, row = 0; y < height - 20; y += 36, ++row)
        p.drawText(30, y,
                   QStringLiteral("%1. 已知函数 f(x) = x² − %2x + %3，求它在区间 [0, 2] 上的最值。")
                       .arg(row + 1)
                       .arg((row + seed) % 9 + 1)
                       .arg(seed % 7));
    p.setPen(QPen(Qt::darkBlue, 3));
    p.drawEllipse(QPoint(width - 150, height / 2), 90 + seed % 30, 90);
    return img;
}

QString addQuestion(const QImage& picture, int n) {
    // The new id also fills PosID, and ChuCuo cycles through 0 to 4 with n.
    const QString id = NewID();
    ExecSQL(QStringLiteral("insert into TiMu (TiMuID, JieGouID, PosID, ChuCuo, TiXing, BeiZhu, Description, "
                           "NeiRong_TiMu, NeiRong_DaAn, Pic_TiMu) values (?,?,?,?,?,?,?,?,?,?)"),
            {id, QStringLiteral("-1"), id, n % 5, QStringLiteral("选择"), QStringLiteral("计算错误"),
             QStringLiteral("函数 定义域"),
             QStringLiteral("第%1题：已知函数 f(x) = x² − 2ax + 3，求最小值。").arg(n),
             QStringLiteral("当 a ≤ 0 时最小值为 3。"), BitmapToStream(picture, ImageFormat::Png)});
    return id;
}

void prepareNotebook() {
    g_folder = std::make_unique<BenchNotebook>();
    const QString dir = g_folder->path();
    g_dm = std::make_unique<TdmMain>(dir);
    g_dm->setSaveOnDestroy(false);
    // All 800 inserts share one transaction, committed once at the end.
    ExecSQL(QStringLiteral("begin"));
    for (int i = 0; i < 400; ++i)
        g_workspace400 << addQuestion(questionPicture(600, 220, i), i);
    // The first 40 ids of the 400, so both fills load the same kind of rows and differ only in
    // count.
    g_workspace40 = g_workspace400.mid(0, 40);
    for (int i = 0; i < 400; ++i) {
        g_wordPictures << questionPicture(1200, 800, i);
        g_word400 << addQuestion(g_wordPictures.last(), i);
    }
    ExecSQL(QStringLiteral("commit"));
}

// Both exports use this one option set, so the workspace and the Word document take the same parts
// of each question.
const TExportOptions kOptions{oTiMu_Txt, oTiMu_Img, oDaAn_Txt, oCengJi, oTiXing, oYuanYin, oKey};

// The view is laid out, sized and shown once outside the loop; each iteration reloads the ids into
// the same view, so only LoadTiMu is timed.
void fill(benchmark::State& state, const QStringList& ids) {
    TfraRTFDoc doc;
    doc.InitLayout();
    doc.resize(1000, 800);
    doc.show();
    for (auto _ : state)
        doc.LoadTiMu(ids, kOptions);
}

void BM_FillWorkspace400(benchmark::State& state) {
    fill(state, g_workspace400);
}
void BM_FillWorkspace40(benchmark::State& state) {
    fill(state, g_workspace40);
}

void BM_WordExport400(benchmark::State& state) {
    // Today's date is passed to each build; only the size of the resulting bytes is kept.
    for (auto _ : state)
        benchmark::DoNotOptimize(
            WordDocument::BuildDocument(g_word400, kOptions, QDate::currentDate()).toBytes().size());
}

// The same encoder the document uses for its pictures.
void BM_EncodePictures400(benchmark::State& state) {
    // Each iteration encodes all 400 pictures, each into a fresh buffer.
    for (auto _ : state)
        for (const QImage& picture : g_wordPictures) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            picture.save(&buffer, "PNG");
            benchmark::DoNotOptimize(png.size());
        }
}

// Fixed iteration counts: the 40-question fill runs ten times as often as the 400-question one.
BENCHMARK(BM_FillWorkspace400)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FillWorkspace40)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(BM_WordExport400)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EncodePictures400)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    prepareNotebook();
    const int rc = RunComparisons(
        argc, argv,
        {{"workspace fill 400 questions", "BM_FillWorkspace400", "BM_FillWorkspace40", "40 questions", 12},
         {"Word export 400 questions", "BM_WordExport400", "BM_EncodePictures400", "PNG encoding alone",
          1.5}});
    g_dm.reset();
    g_folder.reset();
    return rc;
}
