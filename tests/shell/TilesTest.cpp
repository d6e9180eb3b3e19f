// The tile screen: packing, order, sizes, captions, hidden tiles, the work-flow pictures and the
// pictures kept between starts.
#include "OwnDesktop.h"
#include "capture/TfraModuleInput.h"
#include "common/TestSupport.h"
#include "core/TIniOptions.h"
#include "library/TfraModuleList.h"
#include "shell/HelpWindow.h"
#include "shell/TfrmQuireMain.h"
#include "shell/TileArt.h"
#include "shell/TileArtCache.h"
#include "shell/TileControl.h"
#include "ui/TdmMain.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <gtest/gtest.h>

// Each case packs tile spans into a group four cells high, with columns two cells wide. Cells are
// (column, row). A 2x4 tile fills columns 0-1, so the next tile starts at column 2. In the first
// case the last two 1x1 tiles share row 2 of columns 4 and 5, below two 2x1 tiles.
TEST(TilesPacking, TilesFillTwoCellColumnsRowByRowInOrder) {
    struct Case {
        const char* what;
        QList<QSize> spans;
        QList<QPoint> cells;
    };
    const Case cases[] = {
        {"the start screen",
         {{2, 4}, {2, 2}, {2, 2}, {2, 1}, {2, 1}, {1, 1}, {1, 1}},
         {{0, 0}, {2, 0}, {2, 2}, {4, 0}, {4, 1}, {4, 2}, {5, 2}}},
        {"regular tiles pair up, a wide one takes the next row",
         {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {2, 1}},
         {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}}},
        {"a full column starts the next one", {{2, 2}, {2, 2}, {1, 1}}, {{0, 0}, {0, 2}, {2, 0}}},
        {"small tiles fill the gap left above",
         {{2, 1}, {2, 2}, {1, 1}, {1, 1}},
         {{0, 0}, {0, 1}, {0, 3}, {1, 3}}},
        {"a tile taller than the group starts a column", {{1, 1}, {1, 5}}, {{0, 0}, {2, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The 4 passed to PackTiles is the group height that decides when a column is full.
        EXPECT_EQ(PackTiles(c.spans, 4), c.cells);
    }
    EXPECT_EQ(TileSpan(TileSize::Regular), QSize(1, 1));
    EXPECT_EQ(TileSpan(TileSize::Large), QSize(2, 1));
    EXPECT_EQ(TileSpan(TileSize::ExtraLarge), QSize(2, 2));
    // The second argument replaces the height, giving the 2x4 span the process-map tile uses.
    EXPECT_EQ(TileSpan(TileSize::Large, 4), QSize(2, 4));
}

namespace {
// Members are built in declaration order. The test folder must exist before TdmMain takes its
// path, and the window comes after dm. tiles is bound to the window's tile control only after the
// window is built.
class TileScreenTest : public ::testing::Test {
protected:
    TestProgramFolder folder;
    TdmMain dm{folder.path()};
    TfrmQuireMain window;
    TileControl& tiles = *window.tileCtrlMain;
};
} // namespace

TEST_F(TileScreenTest, ElevenTilesInGroupOrderWithTheirSizesAndDetails) {
    struct Expected {
        const char* name;
        QSize span;
        bool shown;
        const char* detail; // nullptr: the tile has a click action instead
        bool tab;
    };
    // The order here must match the control's order exactly (checked by ASSERT_EQ below). The last
    // three rows are the hidden tiles.
    const Expected expected[] = {
        {"tileItemProcessMap", {2, 4}, true, nullptr, false},
        {"tileItemInput", {2, 2}, true, "录入错题", true},
        {"tileItemList", {2, 2}, true, "错题库", true},
        {"tileItemBackup", {2, 1}, true, nullptr, false},
        {"tileItemHeBing", {2, 1}, true, nullptr, false},
        {"tileItemConsts", {1, 1}, true, nullptr, false},
        {"tileItemShortCut", {1, 1}, true, nullptr, false},
        {"tileItemReview", {2, 1}, true, "复习错题", false},
        {"tileItemOCR", {1, 1}, false, "文字识别", false},
        {"tileItemExport", {1, 1}, false, "输出打印", false},
        {"tileItemStat", {1, 1}, false, "", false},
    };
    QStringList names;
    for (const Expected& e : expected)
        names << e.name;
    ASSERT_EQ(tiles.tileNames(), names);
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        TileWidget* t = tiles.tile(e.name);
        EXPECT_EQ(t->span(), e.span);
        EXPECT_EQ(tiles.isTileShown(e.name), e.shown);
        if (e.detail) {
            EXPECT_EQ(tiles.detailCaption(e.name), QString::fromUtf8(e.detail));
        }
        EXPECT_EQ(tiles.detailTabShown(e.name), e.tab);
    }
    // Only this tile's definition is checked for a tag, which must be 1.
    EXPECT_EQ(tiles.tile("tileItemHeBing")->def().tag, 1);
    // Only the two tiles whose tab flag is true appear in the detail bar, in tile order.
    EXPECT_EQ(tiles.detailTabs(), QStringList({"tileItemInput", "tileItemList"}));
    EXPECT_EQ(tiles.detailControl("tileItemInput"), (QWidget*)window.fraModuleInput);
    EXPECT_EQ(tiles.detailControl("tileItemStat"), nullptr); // assigned when first opened
    // Shown tiles sit where the group packs them; hidden ones nowhere.
    EXPECT_EQ(tiles.tileCell("tileItemList"), QPoint(2, 2));
    EXPECT_EQ(tiles.tileCell("tileItemShortCut"), QPoint(5, 2));
    EXPECT_EQ(tiles.tileCell("tileItemReview"), QPoint(4, 3));
    // The screen is as wide as the shown tiles, also after tiles were hidden: it fits 1280 pixels.
    EXPECT_LE(window.minimumSizeHint().width(), 1280);
    // A hidden tile gets no cell at all and reports (-1,-1).
    EXPECT_EQ(tiles.tileCell("tileItemOCR"), QPoint(-1, -1));
}

TEST_F(TileScreenTest, TitlesComeFromTheConfiguration) {
    // The tile title is a fixed string. The window title must equal the configured
    // SystemApplicationTitle and must not be empty.
    EXPECT_EQ(window.tileTitle(), "翠岚思笺 V4.01");
    EXPECT_EQ(window.windowTitle(), IniOptions().SystemApplicationTitle);
    EXPECT_FALSE(window.windowTitle().isEmpty());
}

TEST_F(TileScreenTest, TheProcessMapShowsFiveOwnPicturesOneEveryFifteenSeconds) {
    TileWidget* map = tiles.tile("tileItemProcessMap");
    EXPECT_EQ(map->overlayText(), "工作流程");
    // ASSERT because the loops below index five pictures.
    ASSERT_EQ(map->frameCount(), 5);
    // The interval is in milliseconds: 15000 ms is one picture every fifteen seconds.
    EXPECT_EQ(map->frameInterval(), 15000);
    const QList<QPixmap> pictures = TileArt::ProcessMap(map->size());
    // All ten pairs of the five pictures must differ, so no frame repeats another.
    for (int i = 0; i < 5; ++i)
        for (int j = i + 1; j < 5; ++j)
            EXPECT_NE(pictures[i].toImage(), pictures[j].toImage()) << i << " " << j;
    // Five steps from frame 0 visit 1, 2, 3 and 4, then wrap back to 0 (5 % 5).
    for (int i = 1; i <= 5; ++i) {
        map->showNextFrame();
        EXPECT_EQ(map->currentFrame(), i % 5);
    }
    // The picture tiles have faces; the hidden ones none.
    EXPECT_FALSE(TileArt::Face("tileItemInput", "录入错题", {310, 310}).isNull());
    EXPECT_TRUE(TileArt::Face("tileItemOCR", "文字识别", {150, 150}).isNull());
}

TEST_F(TileScreenTest, TheProcessMapWithoutHelpFileDoesNothing) {
    // Without the help file, a click on the map must neither open a detail pane nor raise a modal
    // box.
    ASSERT_TRUE(QFile::remove(folder.file("Custom/Help.html")));
    tiles.tile("tileItemProcessMap")->click();
    EXPECT_FALSE(tiles.isDetailOpen());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

namespace {
// Returns the first visible top-level HelpWindow, or nullptr if none is shown. The last step of
// the help test compares its result to tell whether the same window object came back.
HelpWindow* openHelpWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* help = qobject_cast<HelpWindow*>(w); help && help->isVisible())
            return help;
    return nullptr;
}

// The first fragment of the document with a link to the anchor.
int linkTo(const QTextDocument& document, const QString& anchor) {
    // Returns -1 when no fragment carries the anchor. The caller adds one to the position it gets,
    // to land inside the link's text.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorHref() == anchor)
                return it.fragment().position();
    return -1;
}
} // namespace

TEST_F(TileScreenTest, WithoutABrowserTheProcessMapShowsTheHelpInAWindowOfItsOwn) {
    const QString helpFile = folder.file("Custom/Help.html");
    // OwnDesktop stands in for a desktop with no HTML browser, so the click has to fall back to
    // the built-in window.
    OwnDesktop desktop; // no browser for HTML
    // The help's pictures as installed beside it (the test folder holds Custom's files only).
    const QDir installed(OutputDir() + "/Custom/help");
    QDir(folder.path()).mkpath("Custom/help");
    for (const QString& name : installed.entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(installed.filePath(name), folder.file("Custom/help/" + name)));
    tiles.tile("tileItemProcessMap")->click();
    HelpWindow* help = openHelpWindow();
    ASSERT_TRUE(help);
    EXPECT_EQ(help->windowTitle(), "工作流程");
    EXPECT_TRUE(help->toPlainText().contains("翠岚思笺 错题本 使用帮助"));
    // The window must be on screen before the viewport widths below are meaningful.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(help));
    // Every picture comes from beside the help file, whole, and fits the window's width.
    QTextDocument& document = *help->document();
    int pictures = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextImageFormat picture = it.fragment().charFormat().toImageFormat();
            if (!picture.isValid())
                continue;
            SCOPED_TRACE(picture.name().toStdString());
            // Each picture name is resolved against the help file's own folder, where the copies
            // were placed.
            const QImage onDisk(QFileInfo(helpFile).dir().filePath(picture.name()));
            ASSERT_FALSE(onDisk.isNull());
            EXPECT_EQ(help->picture(picture.name()).convertToFormat(QImage::Format_ARGB32),
                      onDisk.convertToFormat(QImage::Format_ARGB32));
            // A picture drawn wider than half the viewport but no wider than the whole viewport
            // counts as fitted.
            EXPECT_GT(picture.width(), help->viewport()->width() / 2);
            EXPECT_LE(picture.width(), help->viewport()->width());
            // The displayed aspect ratio must match the file's within 0.01, so scaling kept the
            // picture undistorted.
            EXPECT_NEAR(picture.height() / picture.width(), double(onDisk.height()) / onDisk.width(), 0.01);
            ++pictures;
        }
    EXPECT_GE(pictures, 1);
    // A link of the contents is followed inside the window.
    const int link = linkTo(document, "#library");
    ASSERT_GE(link, 0);
    QTextCursor cursor(&document);
    // The cursor at link+1 sits after the link's first character. Its rectangle's centre, moved 4
    // pixels left, falls on that character, where anchorAt must report the link.
    cursor.setPosition(link + 1);
    const QPoint at = help->cursorRect(cursor).center() - QPoint(4, 0);
    EXPECT_EQ(help->anchorAt(at), "#library");
    QTest::mouseClick(help->viewport(), Qt::LeftButton, {}, at);
    // After the click, the scroll position lies more than one viewport height down, so the view
    // jumped rather than staying at the top.
    EXPECT_GT(help->verticalScrollBar()->value(), help->viewport()->height());
    // ...to the section's heading.
    const QTextCursor heading = document.find("6. 在错题库中复习");
    ASSERT_FALSE(heading.isNull());
    // Allows 40 pixels between the scroll value and the top of the heading's block.
    EXPECT_NEAR(help->verticalScrollBar()->value(),
                document.documentLayout()->blockBoundingRect(heading.block()).top(), 40);
    // A second click brings the same window back.
    help->close();
    tiles.tile("tileItemProcessMap")->click();
    // The window was only closed, so the second click must show that same object again.
    EXPECT_EQ(openHelpWindow(), help);
}

TEST_F(TileScreenTest, DetailBarSwitchesBetweenTheTabbedModules) {
    tiles.tile("tileItemInput")->click();
    EXPECT_EQ(tiles.openDetailName(), "tileItemInput");
    auto* bar = tiles.findChild<QTabBar*>("detailBar");
    ASSERT_TRUE(bar);
    // Tab 1 is the list module, following detailTabs' order. Switching tabs changes the open
    // detail and moves the list frame into the shared detail host.
    bar->setCurrentIndex(1);
    EXPECT_EQ(tiles.openDetailName(), "tileItemList");
    EXPECT_EQ(window.fraModuleList->parentWidget(), tiles.detailHost());
    EXPECT_FALSE(window.fraModuleInput->isVisibleTo(tiles.detailHost()));
    tiles.closeDetail();
    EXPECT_FALSE(tiles.isDetailOpen());
}

namespace {
// Counts each real drawing so the cache tests can tell a drawn picture from one read back from
// disk.
QPixmap drawnFace(int& draws) {
    ++draws;
    return TileArt::Face("tileItemInput", "录入错题", {120, 90});
}
} // namespace

TEST(TileArtCache, KeepsWhatItDrewForTheNextStartUntilTheProgramChanges) {
    QTemporaryDir folder;
    int draws = 0;
    // The reference face is drawn outside the cache. The counter is reset afterwards so only the
    // cache's drawings are counted.
    const QImage face = drawnFace(draws).toImage();
    draws = 0;
    const QPixmap first =
        TileArtCache(folder.path(), "build 1").picture("input", [&] { return drawnFace(draws); });
    EXPECT_EQ(draws, 1);
    // A miss writes exactly one file into the cache folder.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 1);

    // The next start reads the same pixels back without drawing.
    const QPixmap again =
        TileArtCache(folder.path(), "build 1").picture("input", [&] { return drawnFace(draws); });
    // A new cache object with the same folder and build string finds the file, so the drawing
    // function is not called again.
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(again.toImage().convertToFormat(face.format()), face);
    EXPECT_EQ(first.toImage().convertToFormat(face.format()), face);

    // Another picture, or another build of the program, is drawn anew.
    TileArtCache(folder.path(), "build 1").picture("list", [&] { return drawnFace(draws); });
    EXPECT_EQ(draws, 2);
    TileArtCache(folder.path(), "build 2").picture("input", [&] { return drawnFace(draws); });
    EXPECT_EQ(draws, 3);
}

TEST(TileArtCache, ADamagedOrUnwritableCacheCostsOnlyTheDrawing) {
    QTemporaryDir folder;
    int draws = 0;
    const QImage face = drawnFace(draws).toImage();
    const TileArtCache cache(folder.path(), "build");
    cache.picture("input", [&] { return drawnFace(draws); });
    const QString kept = folder.filePath(QDir(folder.path()).entryList(QDir::Files).value(0));
    // Cuts the kept file to half its size, so it can no longer be read as a picture.
    ASSERT_TRUE(QFile::resize(kept, QFileInfo(kept).size() / 2));
    draws = 0;
    EXPECT_EQ(
        cache.picture("input", [&] { return drawnFace(draws); }).toImage().convertToFormat(face.format()),
        face);
    // The damaged file counts as a miss: the face is drawn once and still returned with the right
    // pixels.
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(
        cache.picture("input", [&] { return drawnFace(draws); }).toImage().convertToFormat(face.format()),
        face);
    EXPECT_EQ(draws, 1) << "the damaged file was not written again";

    // A folder that cannot exist (a file stands in its place).
    QFile blocker(folder.filePath("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const TileArtCache nowhere(blocker.fileName() + "/tiles", "build");
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(nowhere.picture("input", [&] { return drawnFace(draws); })
                      .toImage()
                      .convertToFormat(face.format()),
                  face);
    // Nothing can be kept under a path that runs through a file, so both calls draw. That is one
    // drawing from the damaged-file step plus two, making 3. Each call still returns the correct
    // face.
    EXPECT_EQ(draws, 3);
}
