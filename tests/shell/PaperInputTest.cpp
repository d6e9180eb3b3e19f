// Paper into the input module through the real main window: a phone photo dropped on the module,
// 拉直页面 with the corners accepted, 去除笔迹, 漂白 and 保存全部, each step one 撤消 away; PDF pages,
// files that are no pictures and the page limit of 从文件导入; 去除笔迹 after 漂白.
#include "ExamPage.h"
#include "HotkeyLog.h"
#include "PhotoFixture.h"
#include "capture/PaperPictureSteps.h"
#include "capture/TfraCuoTi.h"
#include "capture/TfraModuleInput.h"
#include "capture/TfrmSaveOptions.h"
#include "common/TestSupport.h"
#include "core/DataAccess.h"
#include "core/Query.h"
#include "core/TIniOptions.h"
#include "platform/imageview/ImageView.h"
#include "platform/imaging/ImageProcessing.h"
#include "platform/imaging/PictureLimits.h"
#include "shell/TfrmQuireMain.h"
#include "ui/PageCornersDialog.h"
#include "ui/TdmMain.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QSpinBox>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace {
// An exam page marked as pupils' pages are: a teacher's red tick and cross, a pupil's blue answers
// written over and between the printed lines.
QImage inkedPage() {
    QImage page = ExamPage::render(ExamPage::A4, 100);
    QPainter p(&page);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect second = ExamPage::lineRect(page.size(), 1);
    const QRect fifth = ExamPage::lineRect(page.size(), 4);
    p.setPen(QPen(QColor(220, 30, 30), 4));
    p.drawPolyline(QPolygon({second.topRight() + QPoint(-120, 10), second.bottomRight() + QPoint(-100, -4),
                             second.topRight() + QPoint(-40, -20)}));
    p.drawLine(fifth.topLeft() + QPoint(30, 0), fifth.bottomLeft() + QPoint(90, 0));
    p.setPen(QPen(QColor(30, 60, 200), 3));
    for (int i = 7; i < 10; ++i) {
        const QRect line = ExamPage::lineRect(page.size(), i);
        QPainterPath scribble(line.center());
        for (int x = 0; x < 160; x += 20)
            scribble.quadTo(line.center() + QPoint(x + 10, (x / 20) % 2 ? -14 : 14),
                            line.center() + QPoint(x + 20, 0));
        p.drawPath(scribble);
    }
    return page;
}

QImage rgb(const QImage& picture) {
    return picture.convertToFormat(QImage::Format_RGB32);
}

// Answers the message box that opens while it lives with OK and keeps its text; one that never
// opens leaves nothing behind for the next test's boxes.
class MessageAnswer {
public:
    MessageAnswer() : m_state(std::make_shared<State>()) {
        WhenModalOpens([state = m_state](QWidget* w) {
            if (!state->alive)
                return;
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box) {
                state->text = box->text();
                box->button(QMessageBox::Ok)->click();
            } else {
                w->close();
            }
        });
    }
    ~MessageAnswer() { m_state->alive = false; }
    MessageAnswer(const MessageAnswer&) = delete;
    MessageAnswer& operator=(const MessageAnswer&) = delete;
    QString text() const { return m_state->text; }

private:
    struct State {
        bool alive = true;
        QString text;
    };
    std::shared_ptr<State> m_state;
};

class PaperInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.setHotkeyControl(&hotkeys);
        window.show();
        window.OpenModule(ScreenModule::Input);
        module = window.fraModuleInput;
        ASSERT_NE(module, nullptr);
    }
    // Drops the files on the input module (on `onto` inside it) as a file manager does, and waits
    // for their pages.
    void drop(const QStringList& files, int pagesAfter, QWidget* onto = nullptr) {
        QWidget* target = onto ? onto : module;
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString& file : files)
            urls << QUrl::fromLocalFile(file);
        mime.setUrls(urls);
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        ASSERT_TRUE(enter.isAccepted()) << "the module refuses the dragged files";
        QDropEvent dropped(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
        EXPECT_TRUE(dropped.isAccepted());
        EXPECT_TRUE(QTest::qWaitFor([&] { return module->pageCount() == pagesAfter; }));
    }
    // 从文件导入 with the file chooser answering `file`; the text of the message shown, if any.
    QString importByMenu(const QString& file) {
        module->ChooseImportFile = [file] { return file; };
        const MessageAnswer answer;
        module->actImportFile->trigger();
        return answer.text();
    }
    QImage picture() const { return module->CurItem()->imgTiMu->image().flattenedCopy(); }
    int undoSteps() const { return module->CurItem()->imgTiMu->image().undoCount(); }
    void run(InputTool tool) { module->toolAction(tool)->trigger(); }

    QTemporaryDir files;
    TestProgramFolder folder;
    TdmMain dm{folder.path()};
    HotkeyLog hotkeys; // outlives the window, which releases the hotkeys when it goes
    TfrmQuireMain window;
    TfraModuleInput* module = nullptr;
};
} // namespace

TEST_F(PaperInputTest, APhotoOfAnInkedPageBecomesAStraightCleanSavedQuestionAndEachStepUndoes) {
    const QString photoFile = files.filePath("试卷 照片.jpg");
    const PhotoFixture::Photo photo = PhotoFixture::take(inkedPage());
    ASSERT_TRUE(photo.picture.save(photoFile, "JPEG", 90));
    drop({photoFile}, 1);
    ASSERT_NE(module->CurItem(), nullptr);
    EXPECT_TRUE(module->pcInput->isVisible());
    const QImage imported = picture();
    EXPECT_TRUE(rgb(imported) == rgb(QImage(photoFile))) << "the page does not hold the file's picture";
    // The photo, larger than the page's view, opens whole, the zoom controls following.
    ImageView* view = module->CurItem()->CurImg();
    EXPECT_LT(view->zoom(), 100);
    EXPECT_LE(imported.width() * view->zoom() / 100, view->viewport()->width());
    EXPECT_LE(imported.height() * view->zoom() / 100, view->viewport()->height());
    EXPECT_EQ(module->spinEdtZoom->value(), qRound(view->zoom()));

    // 拉直页面: the corners as found, accepted.
    auto askedCorners = std::make_shared<bool>(false);
    WhenModalOpens([askedCorners](QWidget* w) {
        auto* dialog = qobject_cast<PageCornersDialog*>(w);
        *askedCorners = dialog != nullptr;
        if (dialog)
            dialog->btnOK->click();
        else
            w->close();
    });
    run(InputTool::StraightenPage);
    EXPECT_TRUE(*askedCorners);
    const QImage straightened = picture();
    EXPECT_TRUE(rgb(straightened) != rgb(imported)) << "拉直页面 left the photo as it was";
    EXPECT_TRUE(module->CurItem()->isModified());

    run(InputTool::RemoveInk);
    const QImage cleaned = picture();
    EXPECT_TRUE(rgb(cleaned) != rgb(straightened)) << "去除笔迹 left the picture as it was";

    // 漂白全部 by its key, as the pupil bleaches.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    module->CurItem()->imgTiMu->setFocus();
    QTest::keyClick(module->CurItem()->imgTiMu, Qt::Key_1);
    const QImage bleached = picture();
    EXPECT_TRUE(ImageProcessing::IsBlackAndWhite(bleached));
    EXPECT_TRUE(rgb(bleached) != rgb(cleaned));

    // 保存全部 into the directory the save dialog offers.
    auto saved = std::make_shared<std::unique_ptr<MessageAnswer>>();
    WhenModalOpens([saved](QWidget* w) {
        *saved = std::make_unique<MessageAnswer>();
        qobject_cast<TfrmSaveOptions*>(w)->btnOK->click();
    });
    module->actSaveAll->trigger();
    ASSERT_TRUE(*saved) << "no save dialog";
    EXPECT_EQ((*saved)->text(), "保存成功！");
    QImage stored;
    stored.loadFromData(OpenQuery("select Pic_TiMu from TiMu where TiMuID=?", {module->CurItem()->TiMuID()})
                            ->field("Pic_TiMu")
                            .toByteArray());
    EXPECT_TRUE(rgb(stored) == rgb(bleached)) << "the stored picture is not the page's";

    // One 撤消 per step, back to the picture before it.
    int undone = 0;
    for (const QImage& before : {cleaned, straightened, imported}) {
        run(InputTool::Undo);
        EXPECT_TRUE(rgb(picture()) == rgb(before)) << "after 撤消 " << ++undone;
    }
}

TEST_F(PaperInputTest, RemovingInkFromABleachedPictureSaysToDoItBeforeBleachingAndChangesNothing) {
    QImage page = inkedPage();
    module->CaptureBMP(page, 0);
    run(InputTool::BleachCurrentPicture);
    const QImage bleached = picture();
    const int steps = undoSteps();
    const MessageAnswer answer;
    run(InputTool::RemoveInk);
    EXPECT_EQ(answer.text(), PaperPictureSteps::BleachedText());
    EXPECT_TRUE(answer.text().contains("去除笔迹要在漂白之前做"));
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_TRUE(rgb(picture()) == rgb(bleached));

    // The panel says so beside the tools, and the tool's tip too.
    EXPECT_EQ(module->lblPaperHint->text(), "先去除笔迹，再漂白");
    EXPECT_TRUE(module->lblPaperHint->isVisible());
    EXPECT_TRUE(module->toolAction(InputTool::RemoveInk)->toolTip().contains("先去除笔迹，再漂白"));
}

TEST_F(PaperInputTest, APictureTheToolsRefuseShowsWhyAndATextPageTakesNoTool) {
    QImage tiny(12, 12, QImage::Format_RGB32);
    tiny.fill(QColor(200, 40, 40));
    module->CaptureBMP(tiny, 0);
    const int steps = undoSteps();
    for (InputTool tool : {InputTool::StraightenPage, InputTool::RemoveInk}) {
        const MessageAnswer answer;
        run(tool);
        EXPECT_TRUE(answer.text().contains("太小")) << answer.text().toStdString();
        EXPECT_EQ(undoSteps(), steps);
    }

    // On a text page the paper tools do nothing and ask nothing.
    TfraCuoTi* item = module->CurItem();
    item->pcCuoTiItems->setCurrentWidget(item->tsTxtTiMu);
    const MessageAnswer answer;
    run(InputTool::StraightenPage);
    run(InputTool::RemoveInk);
    EXPECT_TRUE(answer.text().isEmpty()) << answer.text().toStdString();
    EXPECT_EQ(undoSteps(), steps);
}

TEST_F(PaperInputTest, APdfPageImportsAsAQuestionRenderedSharply) {
    const QString pdf = files.filePath("试卷.pdf");
    {
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(300);
        QPainter p(&writer);
        // A black block 2 cm from the page's top left corner, 3 cm wide, on white paper.
        const double dotsPerCm = 300 / 2.54;
        const QPointF margin = writer.pageLayout().paintRectPixels(300).topLeft();
        p.fillRect(QRectF(QPointF(2, 2) * dotsPerCm - margin, QSizeF(3, 1) * dotsPerCm), Qt::black);
    }
    EXPECT_EQ(importByMenu(pdf), QString());
    ASSERT_EQ(module->pageCount(), 1);
    const QImage page = picture();
    // A4 at 200 dpi.
    EXPECT_NEAR(page.width(), 1654, 2);
    EXPECT_NEAR(page.height(), 2339, 2);
    const double dotsPerCm = 200 / 2.54;
    EXPECT_EQ(qGray(page.pixel((QPointF(3.5, 2.5) * dotsPerCm).toPoint())), 0);
    EXPECT_EQ(qGray(page.pixel((QPointF(1, 1) * dotsPerCm).toPoint())), 255);
    EXPECT_EQ(qGray(page.pixel((QPointF(5.5, 2.5) * dotsPerCm).toPoint())), 255);

    // Dropped on the question's picture, the file becomes a question of its own.
    drop({pdf}, 2, module->CurItem()->imgTiMu->viewport());
    EXPECT_TRUE(rgb(picture()) == rgb(page));
}

TEST_F(PaperInputTest, AFileThatCannotBeAQuestionsPictureIsNotImportedAndSaysSo) {
    const auto write = [this](const QString& name, const QByteArray& bytes) {
        QFile file(files.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    QImage dot(1, 1, QImage::Format_RGB32);
    dot.fill(Qt::black);
    const QString onePixel = files.filePath("dot.png");
    ASSERT_TRUE(dot.save(onePixel));
    const QString cases[] = {
        write("笔记.png", "this is text, not a picture"),
        write("broken.jpg", QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(200, 'x')),
        write("试卷.pdf", "%PDF-1.4\nnothing of a PDF after its first line\n"),
        files.filePath("missing.png"),
        onePixel,
    };
    for (const QString& file : cases) {
        SCOPED_TRACE(file.toStdString());
        const QString said = importByMenu(file);
        EXPECT_TRUE(said.startsWith(QStringLiteral("无法导入“%1”").arg(QFileInfo(file).fileName())))
            << said.toStdString();
        EXPECT_EQ(module->pageCount(), 0);
    }
    EXPECT_FALSE(module->pcInput->isVisible());
}

TEST_F(PaperInputTest, ImportsStopAtTheCapturesPageLimit) {
    const QString photoFile = files.filePath("page.png");
    QImage page(200, 100, QImage::Format_RGB32);
    page.fill(QColor(250, 250, 240));
    ASSERT_TRUE(page.save(photoFile));
    for (int i = 1; i < PictureLimits::CapturePagesMost; ++i)
        module->CaptureBMP(page, 0);
    EXPECT_EQ(importByMenu(photoFile), QString()); // the last page the limit allows
    ASSERT_EQ(module->pageCount(), PictureLimits::CapturePagesMost);
    const QString said = importByMenu(photoFile);
    EXPECT_TRUE(said.startsWith("请将现有题目处理完毕后再继续采集！")) << said.toStdString();
    EXPECT_EQ(module->pageCount(), PictureLimits::CapturePagesMost);
}
