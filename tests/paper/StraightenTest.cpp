// 拉直页面 on phone photos made here: an exam page seen by a camera from several angles, on a desk,
// with a shadow and JPEG compression; scans and empty desks.
#include "ExamPage.h"
#include "PhotoFixture.h"
#include "paper/PaperSize.h"
#include "paper/PaperTools.h"

#include <gtest/gtest.h>

#include <QLinearGradient>
#include <QPainter>
#include <QtMath>

#include <array>
#include <cmath>

namespace {
// Where a camera looking at an A4 sheet lying in front of it sees the sheet's corners: a pinhole
// camera turned by yaw (left-right), pitch (towards the top of the sheet) and roll (in the photo's
// plane), its lens's centre in the photo's centre, the sheet shifted from the view's middle by
// parts of its size.
struct Camera {
    const char* name;
    double yaw, pitch, roll; // degrees
    QPointF shift;
    const char* paper; // the size the proportions snap to
};

PhotoFixture::Shot shotThrough(const Camera& camera, QSize size) {
    // Not quite the phone lens the warp assumes when it must (0.75 of the long side).
    const double focal = 0.85 * std::max(size.width(), size.height());
    const double distance = focal * ExamPage::A4.height() / (0.72 * size.height());
    const double y = qDegreesToRadians(camera.yaw), p = qDegreesToRadians(camera.pitch),
                 r = qDegreesToRadians(camera.roll);
    PhotoFixture::Shot shot;
    shot.size = size;
    const double w = ExamPage::A4.width() / 2, h = ExamPage::A4.height() / 2;
    const std::array<QPointF, 4> sheet{QPointF(-w, -h), QPointF(w, -h), QPointF(w, h), QPointF(-w, h)};
    for (size_t i = 0; i < 4; ++i) {
        // Yaw about the sheet's vertical axis, pitch about its horizontal one, then roll.
        double x = sheet[i].x() * std::cos(y), v = sheet[i].y(), z = -sheet[i].x() * std::sin(y);
        const double v2 = v * std::cos(p) - z * std::sin(p), z2 = v * std::sin(p) + z * std::cos(p);
        const double x3 = x * std::cos(r) - v2 * std::sin(r), v3 = x * std::sin(r) + v2 * std::cos(r);
        const double depth = distance + z2;
        const double u = size.width() / 2.0 + focal * (x3 + camera.shift.x() * 2 * w) / depth;
        const double t = size.height() / 2.0 + focal * (v3 + camera.shift.y() * 2 * h) / depth;
        shot.corners[i] = QPointF(u / size.width(), t / size.height());
    }
    return shot;
}

// Seen only from the front, the sheet's sides meet at one point: the focal length is lost, a phone's
// is taken, and the proportions are only estimated (4 % off with this camera's lens).
const Camera cameras[] = {
    {"nearly straight", 0.5, 1.0, 1.0, QPointF(0, 0), "A4"},
    {"turned on the desk", 0, 8, 14, QPointF(0.05, 0), "A4"},
    {"from the side", 28, 4, -6, QPointF(-0.1, 0.02), "A4"},
    {"low over the desk, from the front", 0, 38, 0, QPointF(0, 0.02), ""},
    {"low and from the side", 14, 36, -5, QPointF(0.08, 0), "A4"},
};

constexpr QSize PhotoSize(2000, 1500);
constexpr double PageDpi = 150;

// The print of a picture at a given size: true where it is clearly darker than paper.
std::vector<bool> printOf(const QImage& picture, QSize size) {
    const QImage grey = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_Grayscale8);
    std::vector<bool> dark(static_cast<size_t>(size.width() * size.height()));
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            dark[static_cast<size_t>(y * size.width() + x)] = grey.constScanLine(y)[x] < 200;
    return dark;
}

// The part of `from`'s print that has print of `in` within `reach` pixels.
double printCovered(const std::vector<bool>& from, const std::vector<bool>& in, QSize size, int reach) {
    long total = 0, covered = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            if (!from[static_cast<size_t>(y * size.width() + x)])
                continue;
            ++total;
            bool near = false;
            for (int dy = -reach; dy <= reach && !near; ++dy)
                for (int dx = -reach; dx <= reach && !near; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    near = nx >= 0 && ny >= 0 && nx < size.width() && ny < size.height() &&
                           in[static_cast<size_t>(ny * size.width() + nx)];
                }
            covered += near ? 1 : 0;
        }
    return total == 0 ? 0 : static_cast<double>(covered) / static_cast<double>(total);
}

double distance(QPointF a, QPointF b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}
} // namespace

// Corners within 1 % of the sheet's width in the photo (the mean of its top and bottom sides),
// the page's print where the source page has it, and the sheet's proportions kept.
TEST(Straighten, FindsTheSheetAndWarpsItToTheSourcePage) {
    const QImage source = ExamPage::render(ExamPage::A4, PageDpi);
    const QSize compared(600, qRound(600 * ExamPage::A4.height() / ExamPage::A4.width()));
    const std::vector<bool> sourcePrint = printOf(source, compared);
    for (const Camera& camera : cameras) {
        SCOPED_TRACE(camera.name);
        const PhotoFixture::Photo photo = PhotoFixture::take(source, shotThrough(camera, PhotoSize));
        const PageCorners corners = PaperTools::findPage(photo.picture);
        EXPECT_TRUE(corners.found);
        const double width =
            (distance(photo.corners[0], photo.corners[1]) + distance(photo.corners[3], photo.corners[2])) / 2;
        for (size_t i = 0; i < 4; ++i)
            EXPECT_LE(distance(corners.points[i], photo.corners[i]), 0.01 * width)
                << "corner " << i << " found at " << corners.points[i].x() << ", " << corners.points[i].y()
                << " instead of " << photo.corners[i].x() << ", " << photo.corners[i].y();

        const PaperTools::Straightened straightened = PaperTools::straightenFound(photo.picture);
        const double proportions = double(straightened.page.height()) / straightened.page.width();
        EXPECT_NEAR(proportions / (ExamPage::A4.height() / ExamPage::A4.width()), 1.0, 0.06)
            << straightened.page.width() << " x " << straightened.page.height();
        const std::vector<bool> print = printOf(straightened.page, compared);
        // Within 2 pixels of 600 (a third of a percent): shifted by 1 % the print meets only half.
        EXPECT_GE(printCovered(sourcePrint, print, compared, 2), 0.95) << "print lost";
        EXPECT_GE(printCovered(print, sourcePrint, compared, 2), 0.95) << "print where the page has none";
        EXPECT_EQ(straightened.paperName, QString::fromLatin1(camera.paper));
    }
}

// A sheet that goes on beyond the photo's top: its visible part, the photo's border for its top.
TEST(Straighten, TakesTheVisiblePartOfASheetCutByTheBorder) {
    const QImage source = ExamPage::render(ExamPage::A4, PageDpi);
    PhotoFixture::Shot shot;
    shot.size = PhotoSize;
    shot.corners = {QPointF(0.25, -0.15), QPointF(0.78, -0.12), QPointF(0.8, 0.9), QPointF(0.2, 0.88)};
    const PhotoFixture::Photo photo = PhotoFixture::take(source, shot);
    const PageCorners corners = PaperTools::findPage(photo.picture);
    ASSERT_TRUE(corners.found);
    const double width = distance(photo.corners[3], photo.corners[2]);
    for (size_t i : {2, 3})
        EXPECT_LE(distance(corners.points[i], photo.corners[i]), 0.01 * width) << "corner " << i;
    for (size_t i : {0, 1}) {
        EXPECT_LE(std::abs(corners.points[i].y()), 0.01 * width) << "corner " << i;
        // On the sheet's side, where it leaves the photo.
        const QPointF top = photo.corners[i], bottom = photo.corners[3 - i];
        const double along = (0 - top.y()) / (bottom.y() - top.y());
        EXPECT_NEAR(corners.points[i].x(), top.x() + along * (bottom.x() - top.x()), 0.01 * width)
            << "corner " << i;
    }
}

// The shadow is gone from the straightened page: its paper is evenly white from the lit corner to
// the shaded one (about a sixth darker in the photo), and pen ink keeps its colour for 去除笔迹.
TEST(Straighten, EvensOutTheShadowAndKeepsTheInksColours) {
    QImage source = ExamPage::render(ExamPage::A4, PageDpi);
    const struct {
        QColor ink;
        QPointF from, to; // parts of the page
        int hue;
    } strokes[] = {{QColor(215, 35, 35), QPointF(0.55, 0.86), QPointF(0.85, 0.86), 0},
                   {QColor(30, 60, 190), QPointF(0.15, 0.86), QPointF(0.45, 0.86), 225}};
    {
        QPainter painter(&source); // a teacher's red and a pupil's blue pen, in the shaded part
        for (const auto& stroke : strokes) {
            painter.setPen(QPen(stroke.ink, 24, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(QPointF(stroke.from.x() * source.width(), stroke.from.y() * source.height()),
                             QPointF(stroke.to.x() * source.width(), stroke.to.y() * source.height()));
        }
    }
    const PhotoFixture::Photo photo = PhotoFixture::take(source, shotThrough(cameras[1], PhotoSize));
    const QImage page = PaperTools::straightenFound(photo.picture).page;
    ASSERT_FALSE(page.isNull());
    const auto at = [&page](QPointF part) {
        return page.pixelColor(qRound(part.x() * (page.width() - 1)), qRound(part.y() * (page.height() - 1)));
    };
    // Blank paper in the top margin and below the answer box, left and right.
    for (const QPointF part :
         {QPointF(0.05, 0.03), QPointF(0.95, 0.03), QPointF(0.1, 0.95), QPointF(0.9, 0.95)}) {
        const QColor paper = at(part);
        EXPECT_GE(qMin(qMin(paper.red(), paper.green()), paper.blue()), 235)
            << part.x() << ", " << part.y() << ": " << paper.name().toStdString();
    }
    for (const auto& stroke : strokes) {
        const QColor ink = at((stroke.from + stroke.to) / 2);
        const int hueOff = qAbs(ink.hsvHue() - stroke.hue);
        EXPECT_LE(qMin(hueOff, 360 - hueOff), 20) << ink.name().toStdString();
        EXPECT_GE(ink.hsvSaturation(), 140) << ink.name().toStdString();
    }
}

// Pictures with no sheet standing out against a desk: a scan or a close-up (the page is the whole
// picture) comes back as it was; a photo of the desk alone gives the picture's corners, where the
// handles start.
TEST(Straighten, LeavesScansAndPicturesWithoutAPageAlone) {
    QImage greyScan = ExamPage::render(ExamPage::A4, 100);
    {
        QPainter painter(&greyScan); // a scanner's slightly grey paper
        painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        painter.fillRect(greyScan.rect(), QColor(238, 236, 230));
    }
    // A page photographed from close by, filling the photo, half in the shade: the light's edge is
    // no sheet's edge.
    QImage closeUp = ExamPage::render(ExamPage::A4, 100);
    {
        QPainter painter(&closeUp);
        painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        QLinearGradient shade(QPointF(0, 0), QPointF(0, closeUp.height()));
        shade.setColorAt(0.3, Qt::white);
        shade.setColorAt(0.7, QColor(110, 110, 110));
        painter.fillRect(closeUp.rect(), shade);
    }
    const struct {
        const char* name;
        QImage picture;
    } cases[] = {{"scan", ExamPage::render(ExamPage::A4, 100)},
                 {"grey scan", greyScan},
                 {"close-up in the shade", closeUp},
                 {"empty desk", PhotoFixture::emptyDesk()},
                 {"empty desk in the dark", PhotoFixture::emptyDesk({QSize(1200, 1600), {}, 0.8, 60, 3})}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PageCorners corners = PaperTools::findPage(c.picture);
        EXPECT_FALSE(corners.found);
        EXPECT_EQ(corners.points, PageCorners::pictureCorners(c.picture.size()).points);
        const PaperTools::Straightened straightened = PaperTools::straightenFound(c.picture);
        EXPECT_EQ(straightened.page, c.picture);
        EXPECT_TRUE(straightened.paperName.isEmpty());
        // The pupil applies the tool without moving the handles: the whole picture, upright.
        EXPECT_FALSE(PaperTools::straighten(c.picture, corners).page.isNull());
    }
}

// Handles dragged across each other, or onto one spot, enclose no sheet.
TEST(Straighten, RefusesCornersThatEncloseNoSheet) {
    const QImage desk = PhotoFixture::emptyDesk();
    const PageCorners crossed{{QPointF(100, 100), QPointF(900, 900), QPointF(900, 100), QPointF(100, 900)},
                              true};
    const PageCorners together{{QPointF(500, 500), QPointF(501, 500), QPointF(501, 501), QPointF(500, 501)},
                               true};
    for (const PageCorners& corners : {crossed, together}) {
        try {
            PaperTools::straighten(desk, corners);
            ADD_FAILURE() << "straightened";
        } catch (const PaperTools::Refused& refused) {
            EXPECT_TRUE(QString::fromUtf8(refused.what()).contains(QStringLiteral("四个角")))
                << refused.what();
        }
    }
}

TEST(PaperSize, NamesTheStandardSizeOfTheProportions) {
    const struct {
        double proportions;
        const char* name; // nullptr: none
    } cases[] = {{297.0 / 210, "A4"}, {210.0 / 297, "A4"},     {250.0 / 176, "B5"},
                 {260.0 / 184, "A4"}, {368.0 / 260, "A4"},     {420.0 / 297, "A4"},
                 {1.38, "A4"},        {1.37, nullptr},         {1.5, nullptr},
                 {1.0, nullptr},      {std::nan(""), nullptr}, {0.0, nullptr}};
    for (const auto& c : cases) {
        const auto size = PaperSize::nearest(c.proportions);
        if (c.name == nullptr) {
            EXPECT_FALSE(size) << c.proportions << " named " << size->name.toStdString();
        } else {
            ASSERT_TRUE(size) << c.proportions;
            EXPECT_EQ(size->name, QString::fromLatin1(c.name)) << c.proportions;
        }
    }
    EXPECT_EQ(PaperSize::all().size(), 5);
}
