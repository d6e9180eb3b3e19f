// The paper tools' front: which pictures they refuse before any work, and the ink colour setting.
#include "paper/PaperTools.h"
#include "paper/InkColours.h"

#include <gtest/gtest.h>

#include <QImage>

// Each picture is refused for its size; 40 × 8 is refused as too small even though it is wider
// than 1 × 1. All three tools are tried on every case.
TEST(PaperTools, RefusesPicturesItCannotWorkOnWithAMessage) {
    const struct {
        QSize size;
        const char* says;
    } cases[] = {{QSize(1, 1), "太小"}, {QSize(30000, 20), "太大"}, {QSize(40, 8), "太小"}};
    for (const auto& c : cases) {
        QImage picture(c.size, QImage::Format_RGB32);
        picture.fill(Qt::white);
        // The number picks the tool; reaching ADD_FAILURE means the call returned instead of
        // throwing. Any other exception type escapes the catch and fails the test.
        for (const auto& tool : {0, 1, 2}) {
            try {
                if (tool == 0)
                    PaperTools::findPage(picture);
                else if (tool == 1)
                    PaperTools::straightenFound(picture);
                else
                    PaperTools::removeInk(picture, InkColours::defaults());
                ADD_FAILURE() << c.size.width() << "x" << c.size.height() << " accepted by tool " << tool;
            } catch (const PaperTools::Refused& refused) {
                // Only a word of the message is checked, so its exact wording can change.
                EXPECT_NE(QString::fromStdString(refused.what()).indexOf(QString::fromUtf8(c.says)), -1)
                    << refused.what();
            }
        }
    }
    // A null picture, with no size at all, is refused as well.
    EXPECT_THROW(PaperTools::findPage(QImage()), PaperTools::Refused);
}

// A small white picture is within the accepted sizes, and removing ink must not change its size.
TEST(PaperTools, ModuleOpensAndKeepsAPlainPicturesSize) {
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::white);
    EXPECT_EQ(PaperTools::removeInk(picture, InkColours::defaults()).size(), picture.size());
}

// Names are trimmed and matched without regard to case, and a repeated name is kept once, in
// first-seen order: " Blue , purple,blue" gives Blue, Purple. Empty text, or text with no known
// colour, falls back to Red and Blue.
TEST(InkColours, SettingRoundTripsAndFallsBackToRedAndBlue) {
    const struct {
        const char* text;
        QList<InkColour> colours;
    } cases[] = {{"", {InkColour::Red, InkColour::Blue}},
                 {"green", {InkColour::Green}},
                 {" Blue , purple,blue", {InkColour::Blue, InkColour::Purple}},
                 {"black,yellow", {InkColour::Red, InkColour::Blue}}};
    for (const auto& c : cases) {
        EXPECT_EQ(InkColours::fromSetting(QString::fromUtf8(c.text)), c.colours) << c.text;
        // Writing a list out and reading it back must give the same list, fallback cases included.
        EXPECT_EQ(InkColours::fromSetting(InkColours::toSetting(c.colours)), c.colours) << c.text;
    }
}
