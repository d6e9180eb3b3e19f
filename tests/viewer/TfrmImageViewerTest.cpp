#include "viewer/AutoHideDockSite.h"
#include "viewer/ImageView.h"
#include "viewer/TfrmImageViewer_Mindora_Main.h"
#include "viewer/ThumbnailModel.h"
#include "viewer/ViewerIpcServer.h"

#include "ViewerFixtures.h"
#include "common/TestSupport.h"
#include "ui/ErrorDisplay.h"

#include <QAction>
#include <QCursor>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QImageWriter>
#include <QLineEdit>
#include <QListView>
#include <QLocalSocket>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <memory>

namespace {
ViewerMessage pathMessage(const QString& path, quint64 dwData = 0) {
    ViewerMessage message = ViewerMessage::ForPath(path);
    message.dwData = dwData;
    return message;
}
} // namespace

class ImageViewerWindow : public ::testing::Test {
protected:
    void SetUp() override {
        a = WritePicture(folder.filePath("a.png"), {400, 300}, Qt::red);
        b = WritePicture(folder.filePath("b.png"), {300, 400}, Qt::green);
        c = WritePicture(folder.filePath("c.png"), {200, 100}, Qt::blue);
        QFile notes(folder.filePath("notes.txt"));
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        window.resize(1000, 700);
        // Away from the strip's tab, which opens the strip when the pointer rests on it.
        QCursor::setPos(990, 690);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QImage shown() const { return window.imageView()->image().flattened(); }
    QColor shownColour() const { return shown().pixelColor(shown().width() / 2, shown().height() / 2); }
    void send(const QString& path) { window.MyMessage(pathMessage(path)); }

    QTemporaryDir folder;
    QString a, b, c;
    TfrmImageViewer_Mindora_Main window;
};

TEST_F(ImageViewerWindow, IdentityAndToolbar) {
    EXPECT_EQ(window.windowTitle(), QStringLiteral("翠岚思笺看图工具"));
    EXPECT_EQ(window.objectName(), QStringLiteral("TfrmImageViewer_Mindora_Main"));
    // Each action's name stands for its own tag and caption: a renumbered or swapped name fails.
    using A = ViewerAction;
    const struct {
        ViewerAction action;
        int tag;
        const char* caption;
    } actions[] = {
        {A::Open, 0, "打开"},
        {A::Print, 1, "打印"},
        {A::PreviousPicture, 2, "上一张"},
        {A::NextPicture, 3, "下一张"},
        {A::RotateCounterClockwise, 4, "逆旋转90"},
        {A::RotateClockwise, 5, "顺旋转90"},
        {A::RotateFreely, 6, "自由旋转"},
        {A::PreviousPage, 7, "上一页"},
        {A::NextPage, 8, "下一页"},
        {A::StraightenPage, 9, "拉直页面"},
        {A::RemoveInk, 10, "去除笔迹"},
    };
    ASSERT_EQ(std::size(actions), std::size_t(ViewerActionCount));
    for (const auto& row : actions) {
        SCOPED_TRACE(row.caption);
        EXPECT_EQ(int(row.action), row.tag);
        QAction* act = window.action(row.action);
        ASSERT_NE(act, nullptr);
        EXPECT_EQ(act->data().toInt(), row.tag);
        EXPECT_TRUE(act->text().isEmpty());
        EXPECT_EQ(act->toolTip(), row.caption);
    }
    EXPECT_EQ(window.rotateCustomButton()->defaultAction(), window.action(A::RotateFreely));
    EXPECT_EQ(window.toolPanel()->height(), 52);
    // The toolbar group stays centred as the window changes size.
    for (int width : {1000, 777, 1201}) {
        window.resize(width, 600);
        QTest::qWait(20);
        EXPECT_EQ(window.toolGroup()->x(), (window.toolPanel()->width() - window.toolGroup()->width()) / 2)
            << width;
    }
}

TEST_F(ImageViewerWindow, MessageShowsThePictureAndItsFolder) {
    EXPECT_TRUE(window.dockSite()->isHidden() || window.imageView()->image().isEmpty());
    send(b);
    EXPECT_EQ(window.rtxt(), b);
    EXPECT_FALSE(window.dockSite()->isHidden());
    EXPECT_EQ(window.options().ConstCurImageFile, b);
    EXPECT_EQ(window.options().ConstCurImageDir, folder.path());
    EXPECT_EQ(window.thumbnails().files(), (QStringList{a, b, c}));
    EXPECT_EQ(window.thumbnails().selectedFile(), b);
    EXPECT_EQ(window.thumbnailView()->currentIndex().row(), 1);
    EXPECT_EQ(shown().size(), QSize(300, 400));
    EXPECT_EQ(shownColour(), QColor(Qt::green));
    // Fitted, and the track bar shows the zoom.
    ImageView* view = window.imageView();
    EXPECT_TRUE(view->fitted());
    EXPECT_TRUE(view->imageRect().width() <= view->width() + 0.5 &&
                view->imageRect().height() <= view->height() + 0.5);
    EXPECT_TRUE(qAbs(view->imageRect().width() - view->width()) < 1 ||
                qAbs(view->imageRect().height() - view->height()) < 1);
    EXPECT_EQ(window.zoomBar()->value(), qRound(view->zoom()));

    // A second message replaces picture and thumbnails.
    QTemporaryDir other;
    const QString d = WritePicture(other.filePath("d.png"), {50, 60}, Qt::yellow);
    WritePicture(other.filePath("e.png"), {50, 60}, Qt::black);
    send(d);
    EXPECT_EQ(window.thumbnails().files().size(), 2);
    EXPECT_EQ(window.thumbnails().selectedFile(), d);
    EXPECT_EQ(window.thumbnailModel()->files(), window.thumbnails().files());
    EXPECT_EQ(shownColour(), QColor(Qt::yellow));
    EXPECT_EQ(window.StateText(),
              QStringList({d, d, "2", "1", window.isMaximized() ? "1" : "0", "", d}).join('\n'));
}

TEST_F(ImageViewerWindow, MissingOrMalformedMessages) {
    send(a);
    // Missing file, empty path: only the toolbar stays; the last good file is still the current one.
    send(folder.filePath("missing.png"));
    EXPECT_TRUE(window.dockSite()->isHidden());
    EXPECT_EQ(window.options().ConstCurImageFile, a);
    send(a);
    send(QString());
    EXPECT_TRUE(window.dockSite()->isHidden());

    // No terminating zero inside the message: ignored, nothing changes.
    send(a);
    QByteArray cut = ViewerMessage::ForPath(b).data;
    cut.chop(2);
    EXPECT_EQ(window.MyMessage(ViewerMessage(0, cut)).data.size(), 0);
    EXPECT_EQ(window.rtxt(), a);
    EXPECT_FALSE(window.dockSite()->isHidden());

    // dwData is not read: any value but the state query still shows the path.
    window.MyMessage(pathMessage(c, 12345));
    EXPECT_EQ(window.options().ConstCurImageFile, c);
}

TEST_F(ImageViewerWindow, StateQueryIsAnsweredOnlyWhenATestAsksForIt) {
    send(c);
    // The fixture's window was made without the variable: another process learns nothing, and
    // the query is not taken for a path either.
    const ViewerMessage refused = window.MyMessage(ViewerMessage::StateQuery());
    EXPECT_TRUE(refused.data.isEmpty());
    EXPECT_EQ(window.rtxt(), c);
    EXPECT_FALSE(window.dockSite()->isHidden());

    for (const char* value : {"0", "yes", ""}) {
        qputenv(ViewerMessage::StateQueryVariable, value);
        TfrmImageViewer_Mindora_Main other;
        EXPECT_TRUE(other.MyMessage(ViewerMessage::StateQuery()).data.isEmpty()) << value;
    }
    qputenv(ViewerMessage::StateQueryVariable, "1");
    TfrmImageViewer_Mindora_Main tested;
    qunsetenv(ViewerMessage::StateQueryVariable);
    tested.MyMessage(pathMessage(c));
    const ViewerMessage answer = tested.MyMessage(ViewerMessage::StateQuery());
    EXPECT_EQ(answer.dwData, ViewerMessage::QueryStateTag);
    EXPECT_EQ(answer.text(), tested.StateText());
    EXPECT_TRUE(answer.text()->startsWith(c + u'\n'));
    EXPECT_EQ(tested.rtxt(), c);
}

TEST_F(ImageViewerWindow, UnreadablePictureIsAnErrorAndKeepsTheCurrentPicture) {
    send(a);
    const QString bad = WriteNotAPicture(folder.filePath("bad.png"));
    EXPECT_THROW(send(bad), AppError);
    EXPECT_FALSE(window.dockSite()->isHidden());
    EXPECT_EQ(shownColour(), QColor(Qt::red));
    EXPECT_EQ(window.options().ConstCurImageFile, a);
    EXPECT_EQ(window.thumbnails().selectedFile(), a);
}

// The real socket path: the sender hangs up while the error box is open, which once freed the
// socket under the handler that opened the box.
TEST_F(ImageViewerWindow, UnreadablePictureOverTheSocketLeavesTheViewerRunning) {
    QTemporaryDir sockets;
    const QByteArray oldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", sockets.path().toLocal8Bit());
    const QString name = QStringLiteral("lumiscope-window-test");
    ViewerIpcServer server([this](const ViewerMessage& message) { return window.MyMessage(message); });
    ASSERT_TRUE(server.listen(name));
    send(a);
    const QString bad = WriteNotAPicture(folder.filePath("bad.png"));

    auto sender = std::make_unique<QLocalSocket>();
    sender->connectToServer(name);
    ASSERT_TRUE(sender->waitForConnected(2000));
    QString boxText;
    bool answeredBeforeTheBox = false;
    bool answeredUnderTheBox = false;
    WhenModalOpens([&](QWidget* modal) {
        if (sender->bytesAvailable() < ViewerMessage::HeaderSize)
            sender->waitForReadyRead(1000);
        answeredBeforeTheBox = sender->bytesAvailable() >= ViewerMessage::HeaderSize;
        // The box is shown after the socket's handler has returned: the same sender is still
        // served while it is open.
        sender->write(ViewerMessage::StateQuery().frame());
        answeredUnderTheBox =
            QTest::qWaitFor([&] { return sender->bytesAvailable() >= 2 * ViewerMessage::HeaderSize; }, 1000);
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            boxText = box->text();
        sender.reset(); // the sender hangs up while the box is open
        QTest::qWait(200);
        modal->close();
    });
    sender->write(ViewerMessage::ForPath(bad).frame());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sender; }, 5000)) << "no error box";
    EXPECT_TRUE(answeredBeforeTheBox);
    EXPECT_TRUE(answeredUnderTheBox);
    EXPECT_TRUE(boxText.contains(bad)) << qPrintable(boxText);
    EXPECT_EQ(shownColour(), QColor(Qt::red));
    EXPECT_FALSE(window.dockSite()->isHidden());

    // The next good picture is shown.
    QLocalSocket next;
    next.connectToServer(name);
    ASSERT_TRUE(next.waitForConnected(2000));
    next.write(ViewerMessage::ForPath(c).frame());
    EXPECT_TRUE(QTest::qWaitFor([&] { return next.bytesAvailable() >= ViewerMessage::HeaderSize; }, 5000));
    EXPECT_EQ(shownColour(), QColor(Qt::blue));
    EXPECT_EQ(window.options().ConstCurImageFile, c);
    qputenv("TMPDIR", oldTmp);
}

// The command line and quiredesk's messages are tried with the real program (ViewerIpcX11Test).
TEST_F(ImageViewerWindow, EveryOtherWayToAFileItCannotReadShowsTheMessageAndTheViewerGoesOn) {
    const QString bad = WriteNotAPicture(folder.filePath("bb.png")); // listed between b and c
    QString told;
    const struct {
        const char* name;
        std::function<void()> reach;
    } ways[] = {
        {"the open dialog",
         [&] {
             WhenModalOpens([&](QWidget* modal) {
                 auto* dialog = qobject_cast<QFileDialog*>(modal);
                 ASSERT_TRUE(dialog);
                 // Typed into the file name box, as a pupil picks any file.
                 auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                 ASSERT_TRUE(name);
                 name->setText(bad);
                 static_cast<QDialog*>(dialog)->accept();
                 AnswerBox(QMessageBox::Ok, &told);
             });
             window.action(ViewerAction::Open)->trigger();
         }},
        {"the next picture",
         [&] {
             send(b);
             AnswerBox(QMessageBox::Ok, &told);
             window.action(ViewerAction::NextPicture)->trigger();
         }},
        {"its thumbnail",
         [&] {
             send(a);
             AnswerBox(QMessageBox::Ok, &told);
             window.thumbnailView()->setCurrentIndex(window.thumbnailModel()->index(2));
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        told.clear();
        way.reach();
        EXPECT_TRUE(told.contains(bad)) << qPrintable(told);
        send(c);
        EXPECT_EQ(shownColour(), QColor(Qt::blue));
    }
}

TEST_F(ImageViewerWindow, PriorAndNextStopAtTheEnds) {
    send(a);
    const double zoom = window.imageView()->zoom();
    window.action(ViewerAction::PreviousPicture)->trigger(); // first: reloads the first
    EXPECT_EQ(window.thumbnails().selectedFile(), a);
    EXPECT_EQ(shownColour(), QColor(Qt::red));
    window.action(ViewerAction::NextPicture)->trigger();
    EXPECT_EQ(window.thumbnails().selectedFile(), b);
    EXPECT_EQ(window.thumbnailView()->currentIndex().row(), 1);
    EXPECT_EQ(shownColour(), QColor(Qt::green));
    EXPECT_DOUBLE_EQ(window.imageView()->zoom(), zoom); // stepping does not fit
    window.action(ViewerAction::NextPicture)->trigger();
    window.action(ViewerAction::NextPicture)->trigger(); // last: reloads the last
    EXPECT_EQ(window.thumbnails().selectedFile(), c);
    EXPECT_EQ(shownColour(), QColor(Qt::blue));
    EXPECT_EQ(shown().size(), QSize(200, 100));
    // The current file (the print job's name) stays the one that was sent.
    EXPECT_EQ(window.options().ConstCurImageFile, a);
}

TEST_F(ImageViewerWindow, ChoosingAThumbnailShowsItsFile) {
    send(a);
    window.imageView()->setZoom(37);
    window.thumbnailView()->setCurrentIndex(window.thumbnailModel()->index(2));
    EXPECT_EQ(shownColour(), QColor(Qt::blue));
    EXPECT_EQ(window.thumbnails().selectedFile(), c);
    EXPECT_DOUBLE_EQ(window.imageView()->zoom(), 37); // not fitted
    EXPECT_EQ(window.options().ConstCurImageFile, a);
}

TEST_F(ImageViewerWindow, QuarterTurns) {
    send(a);
    const QImage before = shown().convertToFormat(QImage::Format_ARGB32);
    window.action(ViewerAction::RotateCounterClockwise)->trigger();
    EXPECT_EQ(shown().size(), QSize(300, 400));
    EXPECT_EQ(shown().pixelColor(0, 399), QColor(Qt::white)); // the top-left marker went bottom-left
    window.action(ViewerAction::RotateClockwise)->trigger();
    EXPECT_EQ(shown().convertToFormat(QImage::Format_ARGB32), before);
    window.action(ViewerAction::RotateClockwise)->trigger();
    EXPECT_EQ(shown().pixelColor(299, 0), QColor(Qt::white)); // clockwise: top-right
}

TEST_F(ImageViewerWindow, FreeRotationByDragEndsWithTheRightButton) {
    send(c);
    ImageView* view = window.imageView();
    window.action(ViewerAction::RotateFreely)->trigger();
    EXPECT_EQ(window.imgState(), TImageState::isRotate);
    EXPECT_EQ(view->mouseMode(), ImageView::MouseMode::Layers);
    ASSERT_TRUE(view->image().hasLayer());

    // A drag from right of the centre to below it turns the layer a quarter clockwise.
    const QPoint centre = view->imageRect().center().toPoint();
    QTest::mousePress(view, Qt::LeftButton, {}, centre + QPoint(100, 0));
    QMouseEvent move(QEvent::MouseMove, QPointF(centre + QPoint(0, 100)),
                     view->mapToGlobal(centre + QPoint(0, 100)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::LeftButton, {}, centre + QPoint(0, 100));
    EXPECT_NEAR(view->image().layerAngle(), 90, 0.5);

    QTest::mouseClick(view, Qt::RightButton, {}, centre);
    EXPECT_EQ(window.imgState(), TImageState::isNormal);
    EXPECT_EQ(view->mouseMode(), ImageView::MouseMode::Pan);
    EXPECT_TRUE(view->image().hasLayer()); // the turned layer stays visible
    EXPECT_NEAR(view->image().layerAngle(), 90, 0.5);

    // Pressing "自由旋转" again commits the turn and starts over on the committed picture.
    window.action(ViewerAction::RotateFreely)->trigger();
    EXPECT_DOUBLE_EQ(view->image().layerAngle(), 0);
    // A right click on the button ends it too.
    QTest::mouseClick(window.rotateCustomButton(), Qt::RightButton);
    EXPECT_EQ(window.imgState(), TImageState::isNormal);

    // Stepping merges the layers.
    window.action(ViewerAction::NextPicture)->trigger();
    EXPECT_FALSE(view->image().hasLayer());
}

TEST_F(ImageViewerWindow, ZoomTrackBarAndWheel) {
    send(a);
    ImageView* view = window.imageView();
    window.zoomBar()->setValue(250);
    EXPECT_DOUBLE_EQ(view->zoom(), 250);
    EXPECT_FALSE(view->fitted());
    window.zoomBar()->setValue(window.zoomBar()->minimum());
    EXPECT_DOUBLE_EQ(view->zoom(), ImageView::MinZoom);
    window.zoomBar()->setValue(80);

    // The wheel does not zoom here; the bar just shows the view's zoom.
    const QPointF at(view->width() / 2.0, view->height() / 2.0);
    QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
    EXPECT_TRUE(wheel.isAccepted());
    EXPECT_DOUBLE_EQ(view->zoom(), 80);
    EXPECT_EQ(window.zoomBar()->value(), 80);
}

TEST_F(ImageViewerWindow, CancelledOpenLeavesOnlyTheToolbar) {
    send(a);
    WhenModalOpens([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    window.action(ViewerAction::Open)->trigger();
    EXPECT_TRUE(window.dockSite()->isHidden());
    EXPECT_TRUE(window.imageView()->image().isEmpty());
}

TEST_F(ImageViewerWindow, PrintPreviewNamesTheJobAfterTheFile) {
    send(b);
    QString docName;
    WhenModalOpens([&docName](QWidget* modal) {
        if (auto* preview = qobject_cast<QPrintPreviewDialog*>(modal)) {
            docName = preview->printer()->docName();
            preview->reject();
        } else {
            modal->close();
        }
    });
    window.action(ViewerAction::Print)->trigger();
    EXPECT_EQ(docName, b);
    EXPECT_FALSE(window.imageView()->image().isEmpty()); // printing keeps the picture
}

TEST_F(ImageViewerWindow, ThumbnailsOfABigFolderLoadOnlyWhenSeen) {
    QTemporaryDir big;
    for (int i = 0; i < 300; ++i)
        WritePicture(big.filePath(QStringLiteral("p%1.png").arg(i, 3, 10, QChar(u'0'))), {16, 16}, Qt::gray);
    window.MyMessage(pathMessage(big.filePath("p000.png")));
    ThumbnailModel* model = window.thumbnailModel();
    ASSERT_EQ(model->rowCount(), 300);
    const auto loaded = [model] {
        int n = 0;
        for (int row = 0; row < model->rowCount(); ++row)
            n += model->isLoaded(row) ? 1 : 0;
        return n;
    };
    QTest::qWait(100);
    EXPECT_EQ(loaded(), 0); // the strip is hidden: nothing decoded yet

    window.dockSite()->showPanel();
    EXPECT_TRUE(QTest::qWaitFor([&] { return model->isLoaded(0); }, 5000));
    EXPECT_LT(loaded(), 20); // only the rows in sight
}

TEST(AutoHideDockSite, TabShowsThePanelAndThePinDocksIt) {
    QWidget host;
    auto* client = new QWidget;
    auto* content = new QWidget;
    auto* site = new AutoHideDockSite(client, content, QStringLiteral("缩略导航图"), 150, &host);
    site->resize(800, 600);
    host.resize(800, 600);
    QCursor::setPos(790, 590);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    EXPECT_TRUE(site->autoHide());
    EXPECT_FALSE(site->panelVisible());
    EXPECT_TRUE(site->tabButton()->isVisible());

    site->tabButton()->click();
    EXPECT_TRUE(site->panelVisible());
    EXPECT_EQ(site->panel()->width(), 150);
    QTest::mouseClick(client, Qt::LeftButton); // a click into the client puts it away
    EXPECT_FALSE(site->panelVisible());

    site->tabButton()->click();
    site->pinButton()->click(); // pinned: docked beside the client, no tab
    EXPECT_FALSE(site->autoHide());
    EXPECT_TRUE(site->panelVisible());
    EXPECT_FALSE(site->tabButton()->isVisible());
    QTest::qWait(20);
    EXPECT_GE(client->x(), 150);
    site->pinButton()->click();
    EXPECT_TRUE(site->autoHide());
    EXPECT_FALSE(site->panelVisible());
}

// Scans often come as TIFF or WebP: the viewer shows them and lists them among the thumbnails.
TEST_F(ImageViewerWindow, ShowsTiffAndWebpScans) {
    for (const char* format : {"tiff", "webp"}) {
        if (!QImageWriter::supportedImageFormats().contains(format))
            GTEST_SKIP() << "no Qt image plugin for " << format << " (package qt6-image-formats-plugins)";
        const QString path = folder.filePath(QStringLiteral("scan.") + QString::fromLatin1(format));
        QImageWriter writer(path, format);
        writer.setQuality(100);
        if (qstrcmp(format, "webp") == 0)
            writer.setQuality(101); // lossless, so the colour read back is the one written
        ASSERT_TRUE(writer.write(MarkedPicture({120, 90}, Qt::magenta)))
            << writer.errorString().toStdString();
        send(path);
        EXPECT_EQ(shown().size(), QSize(120, 90)) << format;
        EXPECT_EQ(shownColour(), QColor(Qt::magenta)) << format;
        EXPECT_TRUE(window.thumbnails().files().contains(path)) << format;
    }
}
