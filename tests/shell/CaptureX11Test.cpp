// The capture command on a real X server: F2 pressed with xdotool over a known picture, a rectangle
// dragged with the mouse and "完成" clicked give the input module a question whose picture is
// exactly the dragged region.
#include "capture/TfraCuoTi.h"
#include "capture/TfraModuleInput.h"
#include "capture/TfrmCapture.h"
#include "common/TestSupport.h"
#include "core/TIniOptions.h"
#include "platform/imageview/ImageView.h"
#include "platform/imaging/LayeredImage.h"
#include "shell/AlertWindow.h"
#include "shell/CaptureCommands.h"
#include "shell/CaptureNotice.h"
#include "shell/DateFormatGuard.h"
#include "shell/StartUp.h"
#include "shell/TfrmQuireMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

namespace {
class SystemFormat : public DateFormatLayer {
public:
    QString GetShortDateFormat() override { return "yyyy-MM-dd"; }
    void SetShortDateFormat(const QString&) override {}
    void Relaunch(const QString&) override {}
};

void xdotool(const QStringList& args) {
    QProcess p;
    p.start("xdotool", args);
    p.waitForFinished(10000);
}

// Lets the event loop run until the condition holds.
bool waitFor(const std::function<bool()>& condition, int ms = 15000) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (condition())
            return true;
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return false;
}

// The program as start-up builds it, on a private folder, with its window shown.
struct RunningProgram {
    RunningProgram() {
        if (program.create() != StartUp::Outcome::Run)
            throw std::runtime_error("start-up did not run");
        window()->show();
        window()->ensureModules();
    }
    TfrmQuireMain* window() const { return program.mainWindow(); }
    TestProgramFolder folder;
    SystemFormat format;
    StartUp program{{folder.path(), &format, false, false}};
};

// The screen as it is now, read back from the X server.
QImage screenNow() {
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

void drag(QPoint from, QPoint to) {
    const auto at = [](QPoint p) { return QStringList{QString::number(p.x()), QString::number(p.y())}; };
    xdotool(QStringList{"mousemove"} + at(from) + QStringList{"mousedown", "1"});
    xdotool(QStringList{"mousemove"} + at((from + to) / 2));
    xdotool(QStringList{"mousemove"} + at(to) + QStringList{"mouseup", "1"});
}

// Runs `scenario` inside the capture window's modal loop once the window is on the screen.
void onCaptureWindow(QTimer& poll, const std::function<void(TfrmCapture*)>& scenario) {
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&poll, scenario] {
        auto* capture = qobject_cast<TfrmCapture*>(QApplication::activeModalWidget());
        if (!capture || !capture->isVisible())
            return;
        poll.stop();
        QTimer::singleShot(500, capture, [capture, scenario] { scenario(capture); });
    });
    poll.start();
}

// The exam paper another program shows, by default above the other windows.
struct ExamPaper : QLabel {
    ExamPaper(const QImage& page, const QRect& place, Qt::WindowFlags flags = Qt::WindowStaysOnTopHint) {
        setWindowFlags(Qt::FramelessWindowHint | flags);
        setPixmap(QPixmap::fromImage(page));
        setGeometry(place);
        show();
    }
};

QImage examPage() {
    QImage page(400, 300, QImage::Format_RGB32);
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            page.setPixel(x, y, qRgb((x * 3) % 256, (y * 5) % 256, ((x + y) * 7) % 256));
    return page;
}
} // namespace

TEST(CaptureX11, F2DragAndDoneGiveTheDraggedRegion) {
    RunningProgram running;
    TfrmQuireMain* window = running.window();
    ASSERT_TRUE(running.program.captureCommands()->hotkeysAvailable());

    const QImage page = examPage();
    ExamPaper paper(page, QRect(QPoint(200, 150), page.size()));
    ASSERT_TRUE(waitFor([&] { return paper.isVisible() && window->isVisible(); }));
    waitFor([] { return false; }, 800); // the window manager maps both

    bool dragged = false;
    // Once the capture window is up: drag from (240,180) to (340,260) on screen, then "完成".
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* capture = qobject_cast<TfrmCapture*>(QApplication::activeModalWidget());
        if (!capture || dragged || !capture->isVisible())
            return;
        dragged = true;
        poll.stop();
        QTimer::singleShot(500, [capture] {
            xdotool({"mousemove", "240", "180", "mousedown", "1"});
            xdotool({"mousemove", "300", "220"});
            xdotool({"mousemove", "340", "260", "mouseup", "1"});
            QTimer::singleShot(300, [capture] {
                const QPoint done = capture->btnOK->mapToGlobal(capture->btnOK->rect().center());
                xdotool({"mousemove", QString::number(done.x()), QString::number(done.y()), "click", "1"});
            });
        });
    });
    poll.start();
    xdotool({"key", "F2"});

    TfraModuleInput* input = window->fraModuleInput;
    ASSERT_TRUE(waitFor([&] { return input && input->pageCount() == 1; }, 20000)) << "no question page";
    TfraCuoTi* item = input->CurItem();
    ASSERT_NE(item, nullptr);
    const QImage picture = item->imgTiMu->image().flattenedCopy().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(picture, page.copy(QRect(QPoint(40, 30), QPoint(140, 110))))
        << picture.width() << "x" << picture.height();
}

// Real key presses that must not end in a capture, and a changed key taking effect at once.
TEST(CaptureX11, RefusedAndCancelledCapturesChangeNothing) {
    RunningProgram running;
    TfrmQuireMain* window = running.window();
    ASSERT_TRUE(waitFor([&] { return window->isVisible(); }));
    auto lastAlert = [&] {
        const auto alerts = window->alertWindowMgrMain.openAlerts();
        return alerts.isEmpty() ? QString() : alerts.last()->text();
    };
    int captureWindows = 0;
    bool pressEsc = true;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* capture = qobject_cast<TfrmCapture*>(QApplication::activeModalWidget());
        if (!capture || capture->property("seen").toBool())
            return;
        capture->setProperty("seen", true);
        ++captureWindows;
        QTimer::singleShot(400, [capture, pressEsc] {
            if (pressEsc) {
                xdotool({"key", "Escape"});
            } else {
                const QPoint p = capture->mapToGlobal(QPoint(50, 50));
                xdotool({"mousemove", QString::number(p.x()), QString::number(p.y()), "click", "3"});
            }
        });
    });
    poll.start();

    // F3 (answer) with no question page: the alert, and no capture window.
    xdotool({"key", "F3"});
    EXPECT_TRUE(waitFor([&] { return lastAlert() == "请先抓取题目！"; }, 5000)) << lastAlert().toStdString();
    waitFor([] { return false; }, 700);
    EXPECT_EQ(captureWindows, 0);

    // F2, then Esc; F2, then a right click: nothing reaches the input module.
    for (bool esc : {true, false}) {
        pressEsc = esc;
        const int before = captureWindows;
        xdotool({"key", "F2"});
        ASSERT_TRUE(waitFor([&] { return captureWindows == before + 1; })) << "no capture window";
        ASSERT_TRUE(waitFor([&] { return window->mypattern == TPattern::apNormal; }));
        EXPECT_EQ(window->fraModuleInput->pageCount(), 0);
    }

    // "截取题目" on Ctrl+Q: F2 no longer captures, Ctrl+Q does.
    IniOptions().ConstCapture_TiMu = "Ctrl+Q";
    window->MyHotKeysRegister();
    const int before = captureWindows;
    xdotool({"key", "F2"});
    waitFor([] { return false; }, 1000);
    EXPECT_EQ(captureWindows, before);
    xdotool({"key", "ctrl+q"});
    EXPECT_TRUE(waitFor([&] { return captureWindows == before + 1; })) << "Ctrl+Q did not capture";
    waitFor([&] { return window->mypattern == TPattern::apNormal; });
    IniOptions().ConstCapture_TiMu = "F2";
    window->MyHotKeysRegister();

    // While a dialog of the window is open the hotkeys are released: F2 does nothing.
    window->RunModal([&] {
        const int open = captureWindows;
        xdotool({"key", "F2"});
        waitFor([] { return false; }, 1000);
        EXPECT_EQ(captureWindows, open);
    });

    // With 29 question pages F2 still captures; with 30 it is refused.
    for (int i = 0; i < 29; ++i)
        window->fraModuleInput->CreateCuoTi();
    int open = captureWindows;
    xdotool({"key", "F2"});
    EXPECT_TRUE(waitFor([&] { return captureWindows == open + 1; })) << "29 pages: no capture";
    ASSERT_TRUE(waitFor([&] { return window->mypattern == TPattern::apNormal; }));
    window->fraModuleInput->CreateCuoTi();
    open = captureWindows;
    xdotool({"key", "F2"});
    EXPECT_TRUE(waitFor([&] { return lastAlert().startsWith("请将现有题目处理完毕后再继续采集！"); }, 5000));
    waitFor([] { return false; }, 700);
    EXPECT_EQ(captureWindows, open);
}

// F2 during a capture: the busy alert, and no second capture window.
TEST(CaptureX11, F2DuringACaptureIsRefused) {
    RunningProgram running;
    TfrmQuireMain* window = running.window();
    ASSERT_TRUE(waitFor([&] { return window->isVisible(); }));
    QList<TfrmCapture*> seen;
    QString busyAlert;
    int alertPixels = 0, alertPixelsShown = 0;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* capture = qobject_cast<TfrmCapture*>(QApplication::activeModalWidget());
        if (!capture || seen.contains(capture))
            return;
        seen << capture;
        QTimer::singleShot(400, [&, capture] {
            xdotool({"key", "F2"});
            waitFor([&] { return !window->alertWindowMgrMain.openAlerts().isEmpty(); }, 5000);
            const auto alerts = window->alertWindowMgrMain.openAlerts();
            busyAlert = alerts.isEmpty() ? QString() : alerts.last()->text();
            if (!alerts.isEmpty()) {
                // The alert shows above the capture window.
                waitFor([] { return false; }, 400);
                const QImage seen = screenNow();
                AlertWindow* alert = alerts.last();
                const QImage drawn = alert->grab().toImage().convertToFormat(QImage::Format_RGB32);
                const QRect place = alert->geometry();
                for (int y = 0; y < drawn.height(); ++y)
                    for (int x = 0; x < drawn.width(); ++x)
                        alertPixelsShown += seen.pixel(place.topLeft() + QPoint(x, y)) == drawn.pixel(x, y);
                alertPixels = drawn.width() * drawn.height();
            }
            capture->reject();
        });
    });
    poll.start();
    xdotool({"key", "F2"});
    ASSERT_TRUE(waitFor([&] { return !busyAlert.isEmpty(); }, 20000)) << "no alert during the capture";
    EXPECT_EQ(busyAlert, "当前正处于截屏状态，请取消或完成采集动作才能继续！");
    EXPECT_GT(alertPixels, 1000);
    EXPECT_GT(alertPixelsShown, alertPixels * 9 / 10) << "the alert is under the capture window";
    waitFor([&] { return window->mypattern == TPattern::apNormal; });
    waitFor([] { return false; }, 500);
    EXPECT_EQ(seen.size(), 1);
}

// The overlay on the real screen: outside the selection darker than the frozen screen, inside the
// same; a handle dragged resizes the selection, Enter hands on exactly the new rectangle, and the
// notice comes while the main window stays minimised.
TEST(CaptureX11, OverlayHandleEnterAndNotice) {
    RunningProgram running;
    TfrmQuireMain* window = running.window();
    const QImage page = examPage();
    ExamPaper paper(page, QRect(QPoint(200, 150), page.size()));
    ASSERT_TRUE(waitFor([&] { return paper.isVisible() && window->isVisible(); }));
    waitFor([] { return false; }, 800); // the window manager maps both

    QRect afterFirstDrag, afterHandle;
    int darkerOutside = 0, checkedOutside = 0, differentInside = 0, checkedInside = 0;
    QTimer poll;
    onCaptureWindow(poll, [&](TfrmCapture* capture) {
        drag({240, 180}, {340, 260});
        waitFor([] { return false; }, 400);
        afterFirstDrag = capture->selectionRect();
        const QImage frozen = capture->screenshot().convertToFormat(QImage::Format_RGB32);
        const QImage seen = screenNow();
        const QRect sel = afterFirstDrag;
        const QRect bar(capture->pnlTool->mapToGlobal(QPoint(0, 0)), capture->pnlTool->size());
        for (int y = 0; y < seen.height(); y += 7)
            for (int x = 0; x < seen.width(); x += 7) {
                const QPoint p(x, y);
                if (sel.adjusted(6, 6, -6, -6).contains(p)) {
                    ++checkedInside;
                    differentInside += seen.pixel(p) != frozen.pixel(p);
                } else if (!sel.adjusted(-40, -40, 40, 40).contains(p) && !bar.contains(p) &&
                           qGray(frozen.pixel(p)) > 40) {
                    // Away from the border, the size and the buttons; where the screen is not black.
                    ++checkedOutside;
                    darkerOutside += qGray(seen.pixel(p)) < qGray(frozen.pixel(p));
                }
            }
        // The top left handle, dragged up and left.
        drag({240, 180}, {210, 160});
        waitFor([] { return false; }, 400);
        afterHandle = capture->selectionRect();
        xdotool({"key", "Return"});
    });
    xdotool({"key", "F2"});

    TfraModuleInput* input = window->fraModuleInput;
    ASSERT_TRUE(waitFor([&] { return input && input->pageCount() == 1; }, 20000)) << "Enter did not finish";
    EXPECT_EQ(afterFirstDrag, QRect(QPoint(240, 180), QPoint(340, 260)));
    EXPECT_GT(checkedInside, 50);
    EXPECT_EQ(differentInside, 0) << "the selection does not show the screen as it is";
    EXPECT_GT(checkedOutside, 200);
    EXPECT_EQ(darkerOutside, checkedOutside) << "outside the selection not dimmed";
    EXPECT_EQ(afterHandle, QRect(QPoint(210, 160), QPoint(340, 260)));
    const QImage picture =
        input->CurItem()->imgTiMu->image().flattenedCopy().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(picture, page.copy(QRect(QPoint(10, 10), QPoint(140, 110))))
        << picture.width() << "x" << picture.height();

    CaptureNotice* notice = running.program.captureCommands()->notice();
    ASSERT_NE(notice, nullptr) << "no notice after 完成";
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), "已截取到 错题1 的题目图片，按 F4 查看");
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_GT(notice->geometry().top(), screen.height() * 2 / 3) << "not near the bottom";
    waitFor([] { return false; }, 500);
    EXPECT_TRUE(window->isMinimized());
    EXPECT_NE(QApplication::activeWindow(), notice) << "the notice took the focus";
    // Nothing of ours is under the notice's window but the notice: it is on top, not hidden.
    const QImage seen = screenNow();
    const QImage drawn = notice->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint middle = notice->geometry().center();
    EXPECT_EQ(seen.pixel(middle), drawn.pixel(drawn.rect().center()));
    QPointer<CaptureNotice> gone = notice;
    EXPECT_TRUE(waitFor([&] { return gone.isNull(); }, CaptureNotice::DisplayTime + 2000)) << "still shown";
}

// With the main window shown over the exam paper, F2 minimises it and the frozen screen shows the
// paper where the window (and its frame) was, every time.
TEST(CaptureX11, ThePictureNeverShowsTheMainWindow) {
    RunningProgram running;
    TfrmQuireMain* window = running.window();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QImage page = examPage().scaled(screen.size());
    ExamPaper paper(page, screen, {}); // below the main window
    waitFor([] { return false; }, 800);
    for (int round = 0; round < 3; ++round) {
        window->showNormal();
        window->raise();
        window->activateWindow();
        ASSERT_TRUE(waitFor([&] { return window->windowHandle()->isExposed(); }));
        waitFor([] { return false; }, 600);
        const QRect frame = window->frameGeometry().intersected(screen);
        ASSERT_FALSE(frame.isEmpty());
        ASSERT_NE(screenNow().copy(frame), page.copy(frame)) << "the main window does not cover the paper";
        QImage frozen;
        QTimer poll;
        onCaptureWindow(poll, [&](TfrmCapture* capture) {
            frozen = capture->screenshot().convertToFormat(QImage::Format_RGB32);
            capture->reject();
        });
        xdotool({"key", "F2"});
        ASSERT_TRUE(waitFor([&] { return !frozen.isNull() && window->mypattern == TPattern::apNormal; }));
        EXPECT_EQ(frozen.copy(frame), page.copy(frame))
            << "round " << round << ": our window is in the picture";
    }
}
