// 去除笔迹 on rendered exam pages with red and blue pen marks: the ink goes, the print stays, and the
// recognition reads the cleaned page about as well as the page before it was marked.
#include "ExamLines.h"
#include "ExamPage.h"
#include "InkFixture.h"
#include "PhotoFixture.h"
#include "paper/PaperTools.h"
#include "platform/imaging/ImageProcessing.h"
#include "recognition/OcrEngine.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {
// 150 DPI keeps the pages small enough for a unit test; the benchmark works at 300.
constexpr double kDpi = 150;

// 漂白 as the bleach tool does it by default (window 30, offset 20).
QImage bleached(const QImage& picture) {
    return ImageProcessing::Bleach(picture, 30, 20);
}

const QImage& cleanPage() {
    static const QImage page = ExamPage::render(ExamPage::A4, kDpi);
    return page;
}

// A pixel that reads as red, blue or green ink: one channel well above both others, which are
// close to each other (a brown desk, red well above a green above blue, is not red ink).
bool stands(int one, int other, int third) {
    const int above = one - std::max(other, third);
    return above >= 40 && 2 * std::abs(other - third) < above;
}
bool isRed(QRgb p) {
    return stands(qRed(p), qGreen(p), qBlue(p));
}
bool isBlue(QRgb p) {
    return stands(qBlue(p), qRed(p), qGreen(p));
}
bool isGreen(QRgb p) {
    return stands(qGreen(p), qRed(p), qBlue(p));
}

double share(const QImage& picture, bool (*counted)(QRgb)) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    qint64 n = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            n += counted(line[x]) ? 1 : 0;
    }
    return double(n) / (double(rgb.width()) * rgb.height());
}

double redOrBlueShare(const QImage& picture) {
    return share(picture, [](QRgb p) { return isRed(p) || isBlue(p); });
}

// The print of a page against the print of the page before it was marked: dark pixels of the
// original missing from the other (lost) and dark pixels the original has not (added), over the
// original's dark pixels. A pixel with its counterpart one pixel away counts as kept.
struct PrintChange {
    double lost = 0, added = 0;
};

QImage darkPixels(const QImage& picture) {
    QImage dark = picture.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < dark.height(); ++y) {
        uchar* line = dark.scanLine(y);
        for (int x = 0; x < dark.width(); ++x)
            line[x] = line[x] < 128 ? 1 : 0;
    }
    return dark;
}

bool darkNear(const QImage& dark, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < dark.width() && ny < dark.height() && dark.constScanLine(ny)[nx])
                return true;
        }
    return false;
}

PrintChange printChange(const QImage& original, const QImage& other) {
    const QImage a = darkPixels(original), b = darkPixels(other);
    qint64 dark = 0, lost = 0, added = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const bool inA = a.constScanLine(y)[x], inB = b.constScanLine(y)[x];
            dark += inA;
            lost += inA && !darkNear(b, x, y);
            added += inB && !darkNear(a, x, y);
        }
    return {double(lost) / double(dark), double(added) / double(dark)};
}

// The photo with the desk around the page painted white.
QImage pageOnly(const QImage& picture, const PhotoFixture::Photo& photo) {
    QImage page = picture.convertToFormat(QImage::Format_RGB32);
    QPainterPath desk;
    desk.addRect(QRectF(page.rect()));
    QPainterPath sheet;
    sheet.addPolygon(QPolygonF({photo.corners[0], photo.corners[1], photo.corners[2], photo.corners[3]}));
    sheet.closeSubpath();
    QPainter painter(&page);
    painter.fillPath(desk.subtracted(sheet), Qt::white);
    return page;
}

QImage jpeg(const QImage& picture, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG", quality);
    return QImage::fromData(bytes, "JPG");
}

QImage removeRedAndBlue(const QImage& picture) {
    return PaperTools::removeInk(picture, InkColours::defaults());
}

// The picture under a coloured light.
QImage underLight(const QImage& picture, QColor light) {
    QImage lit = picture.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&lit);
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    painter.fillRect(lit.rect(), light);
    return lit;
}

// The largest change of any channel between two pictures of one size.
int largestChange(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    int largest = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            largest = std::max({largest, std::abs(qRed(p[col]) - qRed(q[col])),
                                std::abs(qGreen(p[col]) - qGreen(q[col])),
                                std::abs(qBlue(p[col]) - qBlue(q[col]))});
    }
    return largest;
}
} // namespace

// The marked page as a screenshot and as a JPEG: the ink is gone, the print as it was.
TEST(InkRemoval, TakesRedAndBlueInkOffAndKeepsThePrint) {
    const QImage inked = InkFixture::inked(cleanPage());
    const struct {
        const char* name;
        QImage picture;
        double lostAtMost, addedAtMost;
    } cases[] = {{"screenshot", inked, 0.02, 0.01}, {"jpeg 80", jpeg(inked, 80), 0.03, 0.02}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(redOrBlueShare(c.picture), 0.005) << "the fixture inks the page";
        const PrintChange before = printChange(cleanPage(), c.picture);
        ASSERT_GT(before.added, 0.1) << "the ink adds dark pixels to the print";

        const QImage cleaned = removeRedAndBlue(c.picture);
        ASSERT_EQ(cleaned.size(), c.picture.size());
        EXPECT_LT(redOrBlueShare(cleaned), 0.0005);
        const PrintChange after = printChange(cleanPage(), cleaned);
        std::printf("%s: print lost %.2f %%, added %.2f %% (inked: lost %.2f %%, added %.2f %%)\n", c.name,
                    100 * after.lost, 100 * after.added, 100 * before.lost, 100 * before.added);
        EXPECT_LT(after.lost, c.lostAtMost);
        EXPECT_LT(after.added, c.addedAtMost);
    }
}

// A phone photo of the marked page, shadow and JPEG included: the ink goes, and the photo is the
// photo of the page before it was marked but for the ink's places.
TEST(InkRemoval, TakesInkOffAPhoto) {
    const PhotoFixture::Photo photo = PhotoFixture::take(InkFixture::inked(cleanPage()));
    const QImage unmarked = PhotoFixture::take(cleanPage()).picture;
    ASSERT_GT(redOrBlueShare(photo.picture), 0.001);
    const QImage cleaned = removeRedAndBlue(photo.picture);
    EXPECT_LT(redOrBlueShare(cleaned), 0.0005);
    // The print is compared on the page: the desk would count as print.
    const PrintChange change = printChange(pageOnly(unmarked, photo), pageOnly(cleaned, photo));
    std::printf("photo: print lost %.2f %%, added %.2f %%\n", 100 * change.lost, 100 * change.added);
    EXPECT_LT(change.lost, 0.03);
    EXPECT_LT(change.added, 0.02);
}

// Print under a solid pen stroke is filled in from the print around it: red strokes across the
// answer box's rules and across the strokes of printed characters. Of the print the ink covered,
// most comes back, and little print is made up under it.
// The pupil's road with a phone photo: 拉直页面, 去除笔迹, 漂白. A thin or see-through stroke that
// the photo washed out must not come back black after bleaching: the marks left are compared with
// the same road taken by the photo of the unmarked page.
TEST(InkRemoval, NoMarkComesBackWhenThePhotoIsBleached) {
    PhotoFixture::Shot shot;
    shot.size = QSize(3000, 2250);
    const QImage page = ExamPage::render(ExamPage::A4, 200);
    const QImage inked =
        PaperTools::straightenFound(PhotoFixture::take(InkFixture::inked(page), shot).picture).page;
    const QImage unmarked = PaperTools::straightenFound(PhotoFixture::take(page, shot).picture).page;
    ASSERT_EQ(inked.size(), unmarked.size());
    const PrintChange before = printChange(bleached(unmarked), bleached(inked));
    const PrintChange after = printChange(bleached(unmarked), bleached(removeRedAndBlue(inked)));
    std::printf("bleached photo: marks %.1f %% of the print before, %.1f %% after\n", 100 * before.added,
                100 * after.added);
    ASSERT_GT(before.added, 0.2);
    // Washed-out strokes left in (a see-through strike-through, an ellipse's outline) came to 1.0 %.
    EXPECT_LT(after.added, 0.007);
    EXPECT_LT(after.lost, 0.05);
}

TEST(InkRemoval, RestoresThePrintTheInkCrossed) {
    const QImage& page = cleanPage();
    QImage inked = page.copy();
    {
        QPainter painter(&inked);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(220, 30, 35), 3, Qt::SolidLine, Qt::FlatCap));
        const QRect box = ExamPage::lineRect(page.size(), 14).adjusted(0, 14, 0, 29 * 6);
        for (int i = 1; i < 8; ++i) {
            const int x = box.left() + i * box.width() / 8;
            painter.drawLine(x, box.top() - 15, x + 6, box.top() + 15);
            painter.drawLine(x, box.bottom() - 15, x - 6, box.bottom() + 15);
        }
        for (const int x : {box.left(), box.right()})
            painter.drawLine(x - 15, box.center().y(), x + 15, box.center().y() + 4);
        for (int line = 0; line < 4; ++line) {
            const QRect text = ExamPage::lineRect(page.size(), line);
            for (int i = 0; i < 8; ++i) {
                const int x = text.left() + 40 + i * 57;
                painter.drawLine(x, text.top() + 12, x + 3, text.bottom() - 12);
            }
        }
    }
    const QImage cleaned = removeRedAndBlue(inked);
    const QImage before = darkPixels(page), after = darkPixels(cleaned);
    qint64 covered = 0, restored = 0, madeUp = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            if (inked.pixel(x, y) == page.pixel(x, y))
                continue; // not under the ink
            const bool print = before.constScanLine(y)[x], kept = after.constScanLine(y)[x];
            covered += print;
            restored += print && kept;
            madeUp += kept && !print;
        }
    ASSERT_GT(covered, 300);
    std::printf("print under the ink: %lld pixels, %.0f %% restored, %.0f %% made up\n", covered,
                100.0 * double(restored) / double(covered), 100.0 * double(madeUp) / double(covered));
    EXPECT_GT(double(restored) / double(covered), 0.45);
    EXPECT_LT(double(madeUp) / double(covered), 0.35);
}

// Pictures without the chosen ink come back as they were: a clean page, its JPEG and its photo
// (a little changed at most), the page under a blue or a red light, a bleached inked page and a
// grey one (not at all).
TEST(InkRemoval, LeavesPicturesWithoutInkAsTheyAre) {
    const struct {
        const char* name;
        QImage picture;
        int changeAtMost;
    } cases[] = {{"clean page", cleanPage(), 0},
                 {"jpeg", jpeg(cleanPage(), 80), 8},
                 {"photo", PhotoFixture::take(cleanPage()).picture, 8},
                 {"blue light", underLight(cleanPage(), QColor(180, 200, 255)), 0},
                 {"red light", underLight(cleanPage(), QColor(255, 190, 195)), 0},
                 {"bleached", bleached(InkFixture::inked(cleanPage())), 0},
                 {"grey", cleanPage().convertToFormat(QImage::Format_Grayscale8), 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage cleaned = removeRedAndBlue(c.picture);
        ASSERT_EQ(cleaned.size(), c.picture.size());
        EXPECT_LE(largestChange(cleaned, c.picture), c.changeAtMost);
    }
}

// The smallest pictures the tools take: a stroke on one goes; one all of a colour is a sheet of
// that colour, with nothing on it.
TEST(InkRemoval, WorksOnTheSmallestPictures) {
    QImage stroke(PaperTools::MinimumSide, PaperTools::MinimumSide, QImage::Format_RGB32);
    stroke.fill(Qt::white);
    QPainter(&stroke).fillRect(QRect(2, 7, 12, 3), QColor(30, 60, 200));
    QImage red(stroke.size(), QImage::Format_RGB32);
    red.fill(QColor(220, 30, 35));

    EXPECT_EQ(redOrBlueShare(removeRedAndBlue(stroke)), 0);
    EXPECT_EQ(largestChange(removeRedAndBlue(red), red), 0);
}

// Only the chosen inks go: green stays when red and blue are chosen, and goes when it is chosen.
TEST(InkRemoval, TakesOnlyTheChosenColours) {
    const QImage inked = InkFixture::inked(cleanPage(), QColor(20, 150, 40), QColor(30, 60, 200));
    const double green = share(inked, isGreen);
    ASSERT_GT(green, 0.001);
    const struct {
        QList<InkColour> colours;
        bool greenStays, blueStays;
    } cases[] = {{InkColours::defaults(), true, false},
                 {{InkColour::Green}, false, true},
                 {{InkColour::Red}, true, true},
                 {{InkColour::Purple}, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(InkColours::toSetting(c.colours).toStdString());
        const QImage cleaned = PaperTools::removeInk(inked, c.colours);
        EXPECT_EQ(share(cleaned, isGreen) > green * 0.95, c.greenStays) << share(cleaned, isGreen);
        EXPECT_EQ(share(cleaned, isBlue) > share(inked, isBlue) * 0.95, c.blueStays)
            << share(cleaned, isBlue);
        EXPECT_EQ(share(cleaned, isGreen) < 0.0005, !c.greenStays);
    }
}

// A pen nearly black (ink on toner, where a pen crossed the print, looks so) is print: only its
// colour shows whether it is ink, and it has almost none. A blue pen beside it goes.
TEST(InkRemoval, KeepsNearlyBlackInkAsPrint) {
    QImage dark = cleanPage().copy();
    const QRect blank = ExamPage::lineRect(dark.size(), 20);
    QPainter(&dark).fillRect(blank.adjusted(0, 10, 0, 14 - blank.height()), QColor(25, 25, 70));
    QImage inked = dark.copy();
    QPainter(&inked).fillRect(blank.adjusted(0, 30, 0, 34 - blank.height()), QColor(30, 60, 200));

    const QImage cleaned = removeRedAndBlue(inked);
    const PrintChange change = printChange(dark, cleaned);
    EXPECT_LT(change.lost, 0.001);
    EXPECT_LT(change.added, 0.001);
    EXPECT_EQ(cleaned.pixel(blank.center().x(), blank.top() + 32), qRgb(255, 255, 255));
}

// Character error rates on the lines the marks cross: the cleaned page reads about as well as the
// clean one, and much better than the marked page bleached (which turns the ink into black strokes).
TEST(InkRemoval, CleanedPageReadsLikeTheCleanPage) {
    OcrEngine engine({}, OcrEngineChoice::PpOcr);
    ASSERT_TRUE(engine.loadPpOcr()) << "the build puts the rewritten models in QUIRE_PPOCR_MODELS";
    const QImage inked = InkFixture::inked(cleanPage());
    const struct {
        const char* name;
        QImage page;
    } pages[] = {
        {"clean", cleanPage()}, {"inked, bleached", bleached(inked)}, {"cleaned", removeRedAndBlue(inked)}};
    double rates[3] = {};
    for (int i = 0; i < 3; ++i) {
        ExamLines::Errors errors;
        for (const int line : InkFixture::crossedLines()) {
            const QImage cut = pages[i].page.copy(ExamPage::lineRect(cleanPage().size(), line));
            const QString reading = engine.Recognize(cut, OcrLanguage::Chinese).text;
            errors += ExamLines::Compare(ExamPage::lines().at(line), reading);
            std::printf("  %s %d: %s\n", pages[i].name, line, qPrintable(reading.simplified()));
        }
        rates[i] = errors.rate();
        std::printf("%s: %.1f %%\n", pages[i].name, 100 * rates[i]);
    }
    EXPECT_LE(rates[2], rates[0] + 0.03);
    EXPECT_GT(rates[1], rates[2] + 0.05);
}
