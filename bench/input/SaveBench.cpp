// Saving a question with three full-screen pictures, beside encoding the same pictures as PNG alone:
// what the database write, the flattening and the conversion to the stored form add to the encoding.
// Then the same for bleached pictures, the encoding beside the former one (32-bit RGB at zlib
// level 1 for every picture), and the bytes a stored question takes in both.
#include "BenchNotebook.h"
#include "Compare.h"
#include "ReadyDatabase.h"
#include "capture/TfraCuoTi.h"
#include "core/CompactPng.h"
#include "core/Consts.h"
#include "core/DataAccess.h"
#include "platform/imageview/ImageView.h"
#include "platform/imaging/ImageProcessing.h"
#include "ui/ShellHelpers.h"
#include "ui/TdmMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>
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

// The same captures after the bleach tool (its default window and offset).
const QList<QImage>& bleachedPictures() {
    static const QList<QImage> list = [] {
        QList<QImage> out;
        for (const QImage& p : pictures())
            out << ImageProcessing::Bleach(p, 30, 20);
        return out;
    }();
    return list;
}

// The pictures flattened onto white, as a save stores them.
QList<QImage> plain(const QList<QImage>& list) {
    QList<QImage> out;
    for (const QImage& p : list)
        out << TfraCuoTi::PlainBitmap(p);
    return out;
}

// How every picture was stored before the smallest exact forms.
QByteArray formerEncoding(const QImage& plainPicture) {
    return CompactPng::write(plainPicture.convertToFormat(QImage::Format_RGB32), 1);
}

void prepareNotebook() {
    g_folder = std::make_unique<BenchNotebook>();
    const QString dir = g_folder->path();
    g_dm = std::make_unique<TdmMain>(dir);
}

void saveQuestions(benchmark::State& state, const QList<QImage>& list) {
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
            views[i]->image().setImage(list[i]);
        state.ResumeTiming();
        frame.Save(QStringLiteral("bench"));
    }
}

void encodeAlone(benchmark::State& state, const QList<QImage>& list, QByteArray (*encode)(const QImage&)) {
    const QList<QImage> flat = plain(list);
    for (auto _ : state)
        for (const QImage& p : flat)
            benchmark::DoNotOptimize(encode(p));
}

QByteArray storedEncoding(const QImage& p) {
    return BitmapToStream(p, ImageFormat::Png);
}

void BM_SaveQuestion(benchmark::State& state) {
    saveQuestions(state, pictures());
}
void BM_EncodePicturesAlone(benchmark::State& state) {
    encodeAlone(state, pictures(), storedEncoding);
}
void BM_EncodeAsBefore(benchmark::State& state) {
    encodeAlone(state, pictures(), formerEncoding);
}
void BM_SaveBleachedQuestion(benchmark::State& state) {
    saveQuestions(state, bleachedPictures());
}
void BM_EncodeBleachedAlone(benchmark::State& state) {
    encodeAlone(state, bleachedPictures(), storedEncoding);
}
void BM_EncodeBleachedAsBefore(benchmark::State& state) {
    encodeAlone(state, bleachedPictures(), formerEncoding);
}

BENCHMARK(BM_SaveQuestion)->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_EncodePicturesAlone)->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_EncodeAsBefore)->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_SaveBleachedQuestion)->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_EncodeBleachedAlone)->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_EncodeBleachedAsBefore)->Unit(benchmark::kMillisecond)->Iterations(15);

// Bytes of the three pictures of one question as stored now and as stored before, in the same
// line form as the timings.
void printQuestionBytes(const char* name, const QList<QImage>& list) {
    qint64 now = 0, before = 0;
    for (const QImage& p : plain(list)) {
        now += storedEncoding(p).size();
        before += formerEncoding(p).size();
    }
    std::printf("%s: ours %lld bytes, former encoding %lld bytes, ratio %.3f\n", name, (long long)now,
                (long long)before, double(now) / double(before));
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    prepareNotebook();
    const int rc = RunComparisons(
        argc, argv,
        {{"question save", "BM_SaveQuestion", "BM_EncodePicturesAlone", "PNG encoding alone", 1.3},
         // Saving a bleached question whole is quicker than its pictures' former encoding alone.
         {"bleached question save", "BM_SaveBleachedQuestion", "BM_EncodeBleachedAsBefore",
          "former encoding alone", 1.0},
         {"picture encoding", "BM_EncodePicturesAlone", "BM_EncodeAsBefore", "former encoding", 0},
         {"bleached picture encoding", "BM_EncodeBleachedAlone", "BM_EncodeBleachedAsBefore",
          "former encoding", 0}});
    printQuestionBytes("question bytes", pictures());
    printQuestionBytes("bleached question bytes", bleachedPictures());
    g_dm.reset();
    g_folder.reset();
    return rc;
}
