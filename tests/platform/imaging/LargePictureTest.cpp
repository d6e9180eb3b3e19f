// Pictures as large as the input module can join, read back by the programs.
#include "common/CoreTestSupport.h"
#include "common/JoinedCaptures.h"
#include "platform/imaging/PictureLimits.h"

#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(PictureLimits, CoverTheLargestJoinOfCapturePages) {
    // Every capture page joined into one picture fits, five of them already do not by default.
    EXPECT_GE(qint64(PictureLimits::AllocationLimitMiB) << 20,
              qint64(PictureLimits::CapturePagesMost) * 3840 * 2160 * 4);
    EXPECT_GT(3840LL * 2160 * 5 * 4, qint64(QImageReader::allocationLimit()) << 20);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("joined.png"));
    ASSERT_TRUE(JoinedCaptures(5).save(file, "PNG", 100));
    EXPECT_TRUE(QImageReader(file).read().isNull()); // Qt's own limit refuses it
    const int before = QImageReader::allocationLimit();
    PictureLimits::AllowJoinedPictures();
    const QImage back = QImageReader(file).read();
    QImageReader::setAllocationLimit(before);
    EXPECT_EQ(back.size(), QSize(3840, 10800));
    EXPECT_EQ(back.pixelColor(3000, 2160 * 4 + 1500), QColor(40, 40, 160));

    // quirectl reads it too.
    const CtlRun run = RunQuireCtl(
        {QStringLiteral("resize"), file, dir.filePath(QStringLiteral("small.png")), QStringLiteral("10")});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(QImage(dir.filePath(QStringLiteral("small.png"))).size(), QSize(384, 1080));
}
