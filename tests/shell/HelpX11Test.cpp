// The help on a desktop with a browser for HTML (a real X display: the desktop's opener needs one).
#include "OwnDesktop.h"
#include "common/TestSupport.h"
#include "shell/HelpWindow.h"
#include "shell/TfrmQuireMain.h"
#include "shell/TileControl.h"
#include "ui/TdmMain.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

TEST(HelpOnADesktop, ABrowserForHtmlShowsTheHelpInsteadOfTheProgramsWindow) {
    TestProgramFolder folder;
    TdmMain dm{folder.path()};
    TfrmQuireMain window;
    // The own desktop gets a browser for HTML; the file named by opened() receives what that
    // browser was asked to open.
    OwnDesktop desktop;
    desktop.addBrowser();
    window.tileCtrlMain->tile("tileItemProcessMap")->click();
    // The browser runs as its own process, so the test polls up to 10000 ms for that file to fill.
    ASSERT_TRUE(PollUntil([&] { return QFileInfo(desktop.opened()).size() > 0; }, 10000));
    QFile opened(desktop.opened());
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(opened.readAll())
                    .contains(QFileInfo(folder.file("Custom/Help.html")).canonicalFilePath()));
    // Handing the help to the browser means no HelpWindow of the program may be visible.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<HelpWindow*>(w) && w->isVisible());
}
