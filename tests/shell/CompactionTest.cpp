// "整理数据库": stored pictures move to their smallest exact form, nothing else changes, and the
// notebook survives a kill at any moment.
#include "BackupFixtures.h"
#include "core/ArchiveError.h"
#include "core/CompactPng.h"
#include "core/Consts.h"
#include "core/NotebookCompaction.h"
#include "core/StoredPicture.h"
#include "ui/ShellHelpers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <random>

namespace {

// fillOldStyle takes Kinds[i % 4] for i from 0 to 7, so each kind is stored twice, each time with
// a different seed i.
const PictureKind Kinds[] = {PictureKind::BlackWhite, PictureKind::Grey, PictureKind::FewColours,
                             PictureKind::Photo};

// Questions whose three pictures were stored the old way, of every kind, with some left empty.
void fillOldStyle(TestNotebook& nb, int questions, QSize size = {480, 200}) {
    // All questions go under one JieGou "J1" below the starter FenLei.
    nb.addJieGou("J1", kStarterFenLeiID, "目录");
    QList<QByteArray> stored;
    // The eight encodings are made once and shared: question q takes stored[q % 8] as its question
    // picture.
    for (int i = 0; i < 8; ++i)
        stored << OldStylePng(CapturedPicture(Kinds[i % 4], size.width(), size.height(), i));
    for (int q = 0; q < questions; ++q) {
        const QString id = QStringLiteral("T%1").arg(q, 3, 10, QLatin1Char('0'));
        nb.addTiMu(id, "J1", QStringLiteral("题 %1").arg(q), stored[q % 8]);
        // With 12 questions, q = 0, 3, 6 and 9 skip this step, so there are 12 question pictures
        // plus 8 × 2 others, 28 in all.
        if (q % 3 == 0)
            continue; // no answer, no annex
        // The answer and the annex take the next two pictures of the cycle, so a row's three cells
        // differ.
        nb.con().exec("update TiMu set Pic_DaAn = ?, Pic_Annex = ? where TiMuID = ?",
                      {stored[(q + 1) % 8], stored[(q + 2) % 8], id});
    }
}

// How many cells differ between two contents as TestNotebook::content gives them.
int changedCells(const QStringList& before, const QStringList& after) {
    // Rows and cells are paired by position up to the shorter list; extra rows or cells are not
    // counted. Each rewritten picture changes its own cell, so the count equals the number of
    // pictures rewritten.
    int changed = 0;
    for (qsizetype row = 0; row < qMin(before.size(), after.size()); ++row) {
        const QStringList a = before[row].split('|'), b = after[row].split('|');
        for (qsizetype i = 0; i < qMin(a.size(), b.size()); ++i)
            changed += a[i] != b[i];
    }
    return changed;
}

// A fixed now makes the safety copy's name predictable, e.g. backup/V4数据备份20140630-100000.zip.
NotebookCompaction::Result compact(TestNotebook& nb) {
    NotebookCompaction compaction(nb.con(), nb.path());
    compaction.now = QDateTime(QDate(2014, 6, 30), QTime(10, 0));
    return compaction.Compact();
}

TEST(Compaction, OldPicturesShrinkWithEveryPixelAndEveryOtherValueKept) {
    TestNotebook nb;
    fillOldStyle(nb, 12);
    const QStringList before = nb.contentByPixels();
    const QStringList storedBefore = nb.content();
    const qint64 sizeBefore = QFileInfo(nb.database()).size();

    NotebookCompaction compaction(nb.con(), nb.path());
    compaction.now = QDateTime(QDate(2014, 6, 30), QTime(10, 0));
    QList<int> phases;
    int steps = 0;
    // One phase is reported, carrying PhaseHint and the number of questions, then one step per
    // question: for 12 questions, phases {12} and 12 steps.
    compaction.progress.phase = [&](const QString& hint, int n) {
        EXPECT_EQ(hint, NotebookCompaction::PhaseHint);
        phases << n;
    };
    compaction.progress.step = [&] { ++steps; };
    const NotebookCompaction::Result result = compaction.Compact();

    // Every picture that is not photographic has a smaller form: at least 3 of every 4 of the 28.
    EXPECT_EQ(result.pictures, changedCells(storedBefore, nb.content()));
    EXPECT_GE(result.pictures, 21);
    EXPECT_EQ(phases, QList<int>{12});
    EXPECT_EQ(steps, 12);
    EXPECT_EQ(nb.contentByPixels(), before); // rows, numbers, texts and pixels
    EXPECT_EQ(result.bytesBefore, sizeBefore);
    EXPECT_EQ(result.bytesAfter, QFileInfo(nb.database()).size());
    EXPECT_LT(result.bytesAfter * 4, result.bytesBefore * 3); // photographic pictures stay as they were
    EXPECT_EQ(nb.scalarText("pragma integrity_check"), "ok");
    // No stored picture may remain that does not begin with the first four bytes of the PNG
    // signature; null cells are allowed.
    for (const char* column : {"Pic_TiMu", "Pic_DaAn", "Pic_Annex"})
        EXPECT_EQ(nb.scalarText(QStringLiteral("select count(*) from TiMu where %1 is not null and "
                                               "substr(%1, 1, 4) <> x'89504e47'")
                                    .arg(QLatin1String(column))),
                  "0");

    // The safety copy holds the notebook as it was.
    EXPECT_EQ(compaction.safetyCopy(), nb.file("backup/V4数据备份20140630-100000.zip"));
    // The zip holds exactly one entry, the database file, which is written out and read back
    // below.
    const auto entries = ReadZip(compaction.safetyCopy());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].first, Consts::DatabaseFile);
    QTemporaryDir dir;
    QFile copy(dir.filePath("copy.db"));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(entries[0].second);
    copy.close();
    // The copy is compared by stored bytes, not by pixels, so it must keep the old encodings
    // unchanged.
    EXPECT_EQ(DatabaseContent(copy.fileName()), storedBefore);

    EXPECT_EQ(result.questions, 12);
    EXPECT_EQ(NotebookCompaction::Summary(result),
              QStringLiteral("压缩完成：12 道题目完好，%1 张图片改存为更小的格式；数据库 %2 → %3")
                  .arg(result.pictures)
                  .arg(NotebookCompaction::SizeText(result.bytesBefore),
                       NotebookCompaction::SizeText(result.bytesAfter)));
}

// A small notebook reads in KB: "0.0 MB" looked like an emptied notebook.
TEST(Compaction, TheSummarySaysWhatWasKeptAndSmallSizesInKilobytes) {
    // Sizes below 1048576 bytes read in whole KB, and 1 byte already reads 1 KB; from there on MB
    // with one decimal, so 1468006 bytes, about 1.39999 MB, reads 1.4 MB.
    const struct {
        qint64 bytes;
        const char* text;
    } sizes[] = {{0, "0 KB"},          {1, "1 KB"},         {102400, "100 KB"},
                 {1048575, "1024 KB"}, {1048576, "1.0 MB"}, {1468006, "1.4 MB"}};
    for (const auto& s : sizes)
        EXPECT_EQ(NotebookCompaction::SizeText(s.bytes), QString::fromUtf8(s.text)) << s.bytes;

    TestNotebook nb;
    // These rows have nothing to shrink, so the summary below expects 0 pictures.
    for (const char* id : {"T1", "T2", "T3", "T4", "T5", "T6", "T7"})
        nb.addTiMu(id, kStarterMuLuID, "已经是最小的题");
    const NotebookCompaction::Result result = compact(nb);
    EXPECT_EQ(result.questions, 7);
    EXPECT_EQ(NotebookCompaction::Summary(result),
              QStringLiteral("压缩完成：7 道题目完好，0 张图片改存为更小的格式；数据库 %1 → %2")
                  .arg(NotebookCompaction::SizeText(result.bytesBefore),
                       NotebookCompaction::SizeText(result.bytesAfter)));
    // A fresh notebook is well under 1 MB, so the after-size is given in KB.
    EXPECT_TRUE(NotebookCompaction::Summary(result).endsWith(" KB"));
}

TEST(Compaction, ASecondRunChangesNothing) {
    TestNotebook nb;
    fillOldStyle(nb, 6);
    // Without a first run that changed something, the check of the second run would prove nothing.
    ASSERT_GT(compact(nb).pictures, 0);
    const QByteArray file = ReadFile(nb.database());
    const NotebookCompaction::Result again = compact(nb);
    EXPECT_EQ(again.pictures, 0);
    EXPECT_EQ(again.bytesBefore, again.bytesAfter);
    // Byte for byte the same file: a run with nothing to do writes nothing, not even a vacuum.
    EXPECT_EQ(ReadFile(nb.database()), file); // not even rewritten
}

TEST(Compaction, OtherEncodingsAndUnreadableBytes) {
    TestNotebook nb;
    nb.addJieGou("J1", kStarterFenLeiID, "目录");
    // One black-and-white picture is stored twice, once as BMP and once as a new PNG.
    const QImage bw = CapturedPicture(PictureKind::BlackWhite, 300, 100, 1);
    const QByteArray bmp = BitmapToStream(bw, ImageFormat::Bmp);
    nb.addTiMu("TBmp", "J1", "旧格式", bmp);
    nb.addTiMu("TJunk", "J1", "坏数据", QByteArray("not a picture at all"));
    nb.addTiMu("TNew", "J1", "新存的", BitmapToStream(bw, ImageFormat::Png));
    // A scan at 300 dpi: Word documents size it from the resolution in its header.
    QImage scan = CapturedPicture(PictureKind::Grey, 300, 100, 2);
    // 11811 dots per metre is the 300 dpi of the comment above (11811 / 39.37 ≈ 300).
    scan.setDotsPerMeterX(11811);
    scan.setDotsPerMeterY(11811);
    nb.addTiMu("TScan", "J1", "扫描", OldStylePng(scan));
    // Four colours in four pixels: a palette would cost more than it saves.
    QImage tiny(2, 2, QImage::Format_RGB32);
    tiny.setPixel(0, 0, qRgb(200, 0, 0));
    tiny.setPixel(1, 0, qRgb(0, 200, 0));
    tiny.setPixel(0, 1, qRgb(0, 0, 200));
    tiny.setPixel(1, 1, qRgb(200, 200, 0));
    const QByteArray tinyPng = OldStylePng(tiny);
    // This is a precondition: the palette form at level 9 is larger than the old PNG, so
    // compaction must keep tinyPng as it is.
    ASSERT_GT(CompactPng::write(CompactPng::smallestForm(tiny), 9).size(), tinyPng.size());
    nb.addTiMu("TTiny", "J1", "小图", tinyPng);
    const QStringList before = nb.contentByPixels();
    // TNew is already compact, TJunk cannot be read and TTiny would grow, so none of the three is
    // rewritten.
    EXPECT_EQ(compact(nb).pictures, 2); // the BMP and the scan
    EXPECT_EQ(nb.contentByPixels(), before);
    const auto stored = [&nb](const char* id) {
        return nb.con()
            .scalar("select Pic_TiMu from TiMu where TiMuID = ?", {QString::fromLatin1(id)})
            .toByteArray();
    };
    // The BMP becomes a 1-bit PNG; the scan becomes a grey PNG and keeps its resolution header.
    EXPECT_EQ(CompactPng::bitDepth(stored("TBmp")), 1);
    EXPECT_EQ(CompactPng::colourType(stored("TScan")), CompactPng::Grey);
    EXPECT_EQ(StoredPicture(stored("TScan")).dotsPerMeter(), QSize(11811, 11811));
    EXPECT_EQ(nb.scalarText("select Pic_TiMu from TiMu where TiMuID='TJunk'"), "not a picture at all");
    // The picture that would have grown keeps its exact bytes.
    EXPECT_EQ(stored("TTiny"), tinyPng);
}

TEST(Compaction, WithoutTheBackupFolderNothingChanges) {
    TestNotebook nb;
    fillOldStyle(nb, 4);
    // Without the backup folder no safety copy can be written; Compact must throw ArchiveError
    // before any row changes.
    QDir(nb.file("backup")).removeRecursively();
    const QStringList before = nb.content();
    EXPECT_THROW(compact(nb), ArchiveError);
    EXPECT_EQ(nb.content(), before);
}

TEST(CompactCtl, PrintsProgressAndTheSummary) {
    TestNotebook nb;
    fillOldStyle(nb, 5);
    const QStringList before = nb.contentByPixels();
    const QStringList storedBefore = nb.content();
    const CtlRun r = RunQuireCtl({"compact", nb.path()});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // stdout starts with PhaseHint, a space and the question count, prints an "i/n" line per step
    // ending in 5/5, and ends with the summary.
    EXPECT_TRUE(r.out.startsWith(NotebookCompaction::PhaseHint + " 5\n")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("\n5/5\n")) << r.out.toStdString();
    // Sizes may read "123 KB" or "1.4 MB"; the picture count is taken from the notebook after the
    // run.
    const QRegularExpression summary(
        QStringLiteral("\n压缩完成：5 道题目完好，%1 张图片改存为更小的格式；数据库 \\d+(\\.\\d)? [KM]B → "
                       "\\d+(\\.\\d)? [KM]B\n$")
            .arg(changedCells(storedBefore, nb.content())));
    EXPECT_TRUE(summary.match(r.out).hasMatch()) << r.out.toStdString();
    EXPECT_EQ(nb.contentByPixels(), before);

    // With no folder argument, quirectl reports a usage error (2). A folder without the database
    // gives 1, and the error names the database file.
    EXPECT_EQ(RunQuireCtl({"compact"}).code, 2);
    QTemporaryDir empty;
    const CtlRun missing = RunQuireCtl({"compact", empty.path()});
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(missing.err.contains(Consts::DatabaseFile)) << missing.err.toStdString();
}

// A program folder holding a copy of the notebook's database and an empty "backup/".
QString folderWithCopy(const QTemporaryDir& dir, const QString& name, const QString& database) {
    const QString folder = dir.filePath(name);
    QDir().mkpath(folder + "/backup");
    QFile::copy(database, folder + '/' + Consts::DatabaseFile);
    return folder;
}

// Sixty questions at 640×240 make the run long enough for kills to land inside it.
TEST(CompactCtl, AKillAtAnyMomentLeavesAWorkingNotebook) {
    TestNotebook nb;
    fillOldStyle(nb, 60, {640, 240});
    const QStringList before = nb.contentByPixels();
    QTemporaryDir dir;
    const QString quirectl = OutputDir() + "/quirectl";

    // How long a whole run takes here, so that the kills land anywhere in it.
    QElapsedTimer timer;
    timer.start();
    const QString whole = folderWithCopy(dir, "whole", nb.database());
    ASSERT_EQ(RunQuireCtl({"compact", whole}).code, 0);
    const int wholeMs = int(timer.elapsed());
    const qint64 compactSize = QFileInfo(whole + '/' + Consts::DatabaseFile).size();

    // The seed is random for each test run; SCOPED_TRACE prints it with each failure so that the
    // run can be repeated.
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    // One kill at a random moment in each fifth of the run: the safety copy, the rows, the vacuum.
    constexpr int Kills = 5;
    for (int kill = 0; kill < Kills; ++kill) {
        // Kill k lands uniformly within its fifth of the run: with wholeMs = 2000, kill 2 comes
        // between 800 and 1200 ms.
        const int atMs =
            std::uniform_int_distribution<int>(wholeMs * kill / Kills, wholeMs * (kill + 1) / Kills)(random);
        SCOPED_TRACE(QStringLiteral("seed %1, kill %2 after %3 of %4 ms")
                         .arg(seed)
                         .arg(kill)
                         .arg(atMs)
                         .arg(wholeMs)
                         .toStdString());
        // Every kill works on its own fresh copy of the uncompacted database, never on a copy left
        // by an earlier kill.
        const QString folder = folderWithCopy(dir, QStringLiteral("kill%1").arg(kill), nb.database());
        QProcess run;
        run.start(quirectl, {"compact", folder});
        ASSERT_TRUE(run.waitForStarted());
        QThread::msleep(atMs);
        run.kill(); // SIGKILL: no chance to tidy up
        run.waitForFinished();

        const QString database = folder + '/' + Consts::DatabaseFile;
        Connection con(QStringLiteral("after kill"));
        con.connect(database, Consts::databaseKey());
        EXPECT_EQ(con.scalar("pragma integrity_check").toString(), "ok");
        con.disconnect();
        // Whether the run was cut short or had already finished, every row, text and pixel must be
        // as before.
        EXPECT_EQ(DatabaseContentByPixels(database), before);
        // And the next run finishes the work.
        EXPECT_EQ(RunQuireCtl({"compact", folder}).code, 0);
        EXPECT_EQ(DatabaseContentByPixels(database), before);
        // The resumed run must reach the same file size as an uninterrupted run.
        EXPECT_EQ(QFileInfo(database).size(), compactSize);
    }
}

} // namespace
