// Saving a question with three full-screen pictures, beside encoding the same pictures as PNG alone:
// what the database write, the flattening and the conversion to the stored form add to the encoding.
#include "BenchNotebook.h"
#include "Compare.h"
#include "ReadyDatabase.h"
#include "capture/TfraCuoTi.h"
#include "data/Consts.h"
#include "data/DataAccess.h"
#include "data/ShellHelpers.h"
#include "data/TdmMain.h"
#include "platform/imaging/ImageView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <memory>

namespace {
std::unique_ptr<BenchNotebook> g_folder;
std::unique_ptr<TdmMain> g_dm;

// A captured screen of an exam paper: paper tone, printed lines, a shaded figure.
QImage screenPicture(int seed) {
    QImage img(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(238, 234, 224));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(QFont(QStringLiteral("宋体"), 20));
    for (int row = 0; row < 24; ++row)
        p.drawText(60, 60 + row * 40,
                   QStringLiteral("%1. 已知函数 f(x) = x² − %2x + 3，求它在区间 [0, %3] 上的最小值与最大值。")
                       .arg(row + 1)
                       .arg((row + seed) % 9 + 1)
                       .arg(row % 5 + 2));
    QLinearGradient g(1300, 200, 1800, 700);
    g.setColorAt(0, QColor(120, 160, 220));
    g.setColorAt(1, QColor(240, 240, 250));
    p.setBrush(g);
    p.setPen(QPen(Qt::black, 2));
    p.drawEllipse(QRect(1300, 200, 500, 500));
    p.end();
    return img;
}

const QList<QImage>& pictures() {
    static const QList<QImage> list = {screenPicture(1), screenPicture(2), screenPicture(3)};
    return list;
}

void prepareNotebook() {
    g_folder = std::make_unique<BenchNotebook>();
    const QString dir = g_folder->path();
    g_dm = std::make_unique<TdmMain>(dir);
}

void BM_SaveQuestion(benchmark::State& state) {
    TfraCuoTi frame;
    frame.setTiMuID(NewID());
    frame.setMuLuID(QStringLiteral("-1"));
    frame.InitLayout();
    const QList<ImageView*> views = frame.imageViews();
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh question each time: insert, as after a capture.
        frame.setTiMuID(NewID());
        frame.setMuLuID(QStringLiteral("-1"));
        for (int i = 0; i < 3; ++i)
            views[i]->image().setImage(pictures()[i]);
        state.ResumeTiming();
        frame.Save(QStringLiteral("bench"));
    }
}

void BM_EncodePicturesAlone(benchmark::State& state) {
    QList<QImage> plain;
    for (const QImage& p : pictures())
        plain << TfraCuoTi::PlainBitmap(p);
    for (auto _ : state)
        for (const QImage& p : plain)
            benchmark::DoNotOptimize(BitmapToStream(p, ImageFormat::Png));
}

BENCHMARK(BM_SaveQuestion)->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_EncodePicturesAlone)->Unit(benchmark::kMillisecond)->Iterations(15);
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    prepareNotebook();
    const int rc = RunComparisons(
        argc, argv,
        {{"question save", "BM_SaveQuestion", "BM_EncodePicturesAlone", "PNG encoding alone", 1.3}});
    g_dm.reset();
    g_folder.reset();
    return rc;
}
