// The text recognition page on pictures drawn here: loading, recognising the whole picture or a
// selection, appending, tabs, saving back, and the two failure messages. The engine is real.
#include "ocr/TfraModuleOCR.h"
#include "TextPicture.h"
#include "capture/TfraCuoTi.h"
#include "common/TestSupport.h"
#include "core/AppPath.h"
#include "ocr/CuoTiOcrLink.h"
#include "platform/imageview/ImageView.h"
#include "ui/TdmMain.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {
// The question being edited, as far as the page sees it.
struct FakeQuestion {
    // One picture and text per tab, indexed 0 question, 1 answer, 2 supplement. The old texts are
    // there so a save is seen to overwrite them.
    QImage pictures[3];
    QString texts[3] = {QStringLiteral("旧题目"), QStringLiteral("旧答案"), QStringLiteral("旧补充")};
    // Counts FlattenedPicture calls; each load asks for all three pictures.
    int flattened = 0;
};

// Writes through a reference into the fixture's FakeQuestion, which outlives every link the page
// creates.
class FakeLink : public OcrQuestionLink {
public:
    explicit FakeLink(FakeQuestion& q) : m_q(q) {}
    QImage FlattenedPicture(Picture which) override {
        ++m_q.flattened;
        return m_q.pictures[which];
    }
    // All three texts are replaced, empty ones included.
    void SetTexts(const QString& tiMu, const QString& daAn, const QString& annex) override {
        m_q.texts[0] = tiMu;
        m_q.texts[1] = daAn;
        m_q.texts[2] = annex;
    }

private:
    FakeQuestion& m_q;
};

// The text and title of a message box shown while the action runs ("" when none showed); the box
// is closed, so an unexpected one fails the test instead of blocking it.
struct BoxSeen {
    QString text, title;
};
// The hook is registered before the action runs. The shared watch flag makes it ignore modals that
// open after the action returns, and the shared_ptrs keep seen and watch alive if the hook fires
// later.
BoxSeen WithBoxesClosed(const std::function<void()>& action) {
    auto seen = std::make_shared<BoxSeen>();
    auto watch = std::make_shared<bool>(true);
    WhenModalOpens(
        [seen, watch](QWidget* w) {
            if (!*watch)
                return;
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                seen->text = box->text();
                seen->title = box->windowTitle();
            }
            // Every modal is closed, message box or not, so none blocks the action.
            w->close();
        },
        60000);
    action();
    *watch = false;
    return *seen;
}

// The folder string is joined by plain concatenation, so it must end with a separator.
QStringList tmpFiles(const QString& folder) {
    return QDir(folder + QStringLiteral("Custom")).entryList({QStringLiteral("tmpOCR*")}, QDir::Files);
}

// Moves a rect from source-picture coordinates into the picture enlarged by factor, e.g.
// TextLineRect scaled by 3.
QRect scaled(const QRect& r, int factor) {
    return QRect(r.topLeft() * factor, r.size() * factor);
}

class OcrModuleTest : public ::testing::Test {
protected:
    // The app path is set before the layout is built. Each GetCurCuoTi call makes a fresh link, or
    // returns nullptr when hasQuestion is false.
    OcrModuleTest() {
        SetAppPath(folder.path());
        module.GetCurCuoTi = [this]() -> std::unique_ptr<OcrQuestionLink> {
            if (!hasQuestion)
                return nullptr;
            return std::make_unique<FakeLink>(question);
        };
        module.InitModuleLayout();
        module.resize(1000, 800);
    }
    // The page as the main window opens it.
    void open() { module.LoadCurTiMu(); }
    BoxSeen recognise() {
        return WithBoxesClosed([this] { module.actOCR->trigger(); });
    }
    static QString plain(const QTextEdit* e) { return e->toPlainText(); }

    // Declared before module, so these are constructed first and destroyed after it.
    TestProgramFolder folder{false};
    FakeQuestion question;
    bool hasQuestion = true;
    TfraModuleOCR module;
};
} // namespace

TEST_F(OcrModuleTest, StartsOnTheQuestionPageWithItsToolBar) {
    EXPECT_EQ(module.pcOCR->count(), 3);
    EXPECT_EQ(module.pcOCR->tabText(0), QStringLiteral("题目图片"));
    EXPECT_EQ(module.pcOCR->tabText(1), QStringLiteral("答案图片"));
    EXPECT_EQ(module.pcOCR->tabText(2), QStringLiteral("补充图片"));
    EXPECT_EQ(module.oImg, module.imgTiMu);
    EXPECT_EQ(module.oRichedt, module.richEdtTiMu);
    EXPECT_FALSE(module.barItemLang->isChecked());
    EXPECT_TRUE(module.barItemKeepFormat->isChecked());
    EXPECT_EQ(module.actOCR->text(), QStringLiteral("文字识别"));
    EXPECT_EQ(module.actSave->text(), QStringLiteral("保存到题目"));
    EXPECT_EQ(module.actClear->text(), QStringLiteral("清除识别结果"));
    EXPECT_EQ(module.richEdtDaAn->font().pixelSize(), 16);
    EXPECT_EQ(module.imgAnnex->mouseMode(), ImageView::MouseMode::Select);
}

TEST_F(OcrModuleTest, LoadsEnlargedCopiesAndFitsWidePictures) {
    const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
    question.pictures[0] = TextPicture(kChineseLines);
    // Three times the screen width is wider than the screen minus 120, so this picture must be
    // zoomed out.
    question.pictures[1] = QImage(screenWidth, 40, QImage::Format_RGB32); // 3× is wider than the screen
    question.pictures[1].fill(Qt::white);
    open();
    // One call per tab, even for the empty supplement picture.
    EXPECT_EQ(question.flattened, 3);
    EXPECT_EQ(module.imgTiMu->image().size(), question.pictures[0].size() * 3);
    // Three times the 300 DPI of the source.
    EXPECT_DOUBLE_EQ(module.imgTiMu->image().dpi(), 900.0);
    const int tiMuWidth = 3 * question.pictures[0].width();
    EXPECT_DOUBLE_EQ(module.imgTiMu->zoom(),
                     tiMuWidth > screenWidth - 120 ? double((screenWidth - 120) * 100 / tiMuWidth) : 100.0);
    // 40 px high becomes 120.
    EXPECT_EQ(module.imgDaAn->image().size(), QSize(3 * screenWidth, 120));
    EXPECT_DOUBLE_EQ(module.imgDaAn->zoom(), double((screenWidth - 120) * 100 / (3 * screenWidth)));
    EXPECT_TRUE(module.imgAnnex->image().isEmpty());

    // No question being edited: the page keeps what it shows.
    hasQuestion = false;
    // GetCurCuoTi now returns nullptr.
    open();
    EXPECT_FALSE(module.imgTiMu->image().isEmpty());
    // Leaving the page empties it.
    module.ClearAll();
    EXPECT_TRUE(module.imgTiMu->image().isEmpty());
}

TEST_F(OcrModuleTest, RecognisesChineseThenOnlyTheSelectedLineBelowIt) {
    question.pictures[0] = TextPicture(kChineseLines);
    open();
    // An empty text means no message box showed.
    EXPECT_EQ(recognise().text, QString());
    EXPECT_EQ(plain(module.richEdtTiMu), kChineseLines.join(u'\n'));
    // No tmpOCR file is left in Custom after reading.
    EXPECT_TRUE(tmpFiles(folder.path()).isEmpty());
    EXPECT_TRUE(module.actOCR->isEnabled());
    EXPECT_EQ(module.lblEngine->text(), QStringLiteral("识别引擎：PP-OCRv4（PaddleOCR）"));

    // Selects only the second line in the enlarged picture's coordinates.
    module.imgTiMu->image().setSelection(scaled(TextLineRect(kChineseLines, 1), 3));
    EXPECT_EQ(recognise().text, QString());
    // The reading of the selection is appended below the text already there.
    EXPECT_EQ(plain(module.richEdtTiMu), (kChineseLines + QStringList{kChineseLines[1]}).join(u'\n'));

    // A right click drops the selection: the whole picture is recognised next time.
    QTest::mouseClick(module.imgTiMu->viewport(), Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_FALSE(module.imgTiMu->image().hasSelection());
    // The answer editor is untouched by work on the question tab.
    EXPECT_TRUE(module.richEdtDaAn->toPlainText().isEmpty());
    EXPECT_TRUE(tmpFiles(folder.path()).isEmpty());
}

// Over about 3.7 million pixels the enlarged picture once exceeded what an image reader takes back.
TEST_F(OcrModuleTest, APictureOfFourMillionPixelsIsRecognisedToo) {
    QImage page(2400, 1700, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter(&page).drawImage(0, 0, TextPicture(kChineseLines));
    question.pictures[0] = page;
    open();
    // Each side is tripled: 2400 × 1700 becomes 7200 × 5100.
    ASSERT_EQ(module.imgTiMu->image().size(), QSize(7200, 5100));
    EXPECT_EQ(recognise().text, QString());
    EXPECT_EQ(plain(module.richEdtTiMu), kChineseLines.join(u'\n'));
    EXPECT_TRUE(tmpFiles(folder.path()).isEmpty());
}

TEST_F(OcrModuleTest, EnglishOnTheAnswerTabAndClearingActOnThatTab) {
    question.pictures[0] = TextPicture(kChineseLines);
    question.pictures[1] = TextPicture(kEnglishLines);
    open();
    module.richEdtTiMu->setPlainText(QStringLiteral("题目的文字"));
    // Switching tabs retargets oImg and oRichedt, which the actions work on.
    module.pcOCR->setCurrentIndex(1);
    EXPECT_EQ(module.oImg, module.imgDaAn);
    EXPECT_EQ(module.oRichedt, module.richEdtDaAn);
    // Checked means English.
    module.barItemLang->setChecked(true);
    recognise();
    // Empty lines are skipped, so only the text lines are compared.
    EXPECT_EQ(plain(module.richEdtDaAn).split(u'\n', Qt::SkipEmptyParts), kEnglishLines);
    EXPECT_EQ(module.lblEngine->text(), QStringLiteral("识别引擎：Tesseract（英文）"));
    EXPECT_EQ(plain(module.richEdtTiMu), QStringLiteral("题目的文字"));

    // Clearing empties only the current tab's editor.
    module.actClear->trigger();
    EXPECT_TRUE(plain(module.richEdtDaAn).isEmpty());
    EXPECT_EQ(plain(module.richEdtTiMu), QStringLiteral("题目的文字"));
}

// English is read by Tesseract: it does not wait for PP-OCR's models to load, which only the first
// Chinese recognition does.
TEST_F(OcrModuleTest, EnglishDoesNotWaitForPpOcrToLoad) {
    // English on the question tab, Chinese on the answer tab.
    question.pictures[0] = TextPicture(kEnglishLines);
    question.pictures[1] = TextPicture(kChineseLines);
    open();
    module.barItemLang->setChecked(true);
    EXPECT_EQ(recognise().text, QString());
    EXPECT_EQ(plain(module.richEdtTiMu).split(u'\n', Qt::SkipEmptyParts), kEnglishLines);
    // Reading English alone has not loaded PP-OCR.
    EXPECT_FALSE(module.engine().ppOcrSettled());
    module.pcOCR->setCurrentIndex(1);
    module.barItemLang->setChecked(false);
    recognise();
    // The first Chinese recognition loads it.
    EXPECT_TRUE(module.engine().ppOcrSettled());
    EXPECT_EQ(plain(module.richEdtDaAn), kChineseLines.join(u'\n'));
}

// A second click on 文字识别 while a recognition runs reaches the page only after it (the window
// system holds input while the page is busy). It must not start another recognition that appends
// the same text again; a click once the page is idle does.
TEST_F(OcrModuleTest, AClickHeldBackWhileRecognisingDoesNothing) {
    question.pictures[0] = TextPicture(kChineseLines);
    open();
    // Shown, so the toolbar button has geometry to click.
    module.show();
    QWidget* button = module.barModuleBase->widgetForAction(module.actOCR);
    ASSERT_TRUE(button);
    const QPointF centre = QRectF(button->rect()).center();
    bool clicked = false;
    // textChanged fires when the first recognition writes its result, still inside that click. The
    // posted press and release wait in the queue until control returns to the event loop.
    QObject::connect(module.richEdtTiMu, &QTextEdit::textChanged, button, [&] {
        if (clicked)
            return;
        clicked = true; // the pupil clicks again while the first recognition is still running
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(
                button, new QMouseEvent(type, centre, button->mapToGlobal(centre), Qt::LeftButton,
                                        type == QEvent::MouseButtonPress ? Qt::MouseButtons(Qt::LeftButton)
                                                                         : Qt::MouseButtons(Qt::NoButton),
                                        Qt::NoModifier));
    });
    const BoxSeen box = WithBoxesClosed([&] {
        QTest::mouseClick(button, Qt::LeftButton, {}, centre.toPoint());
        // Delivers the queued click after the first recognition ends; the page must ignore it.
        QCoreApplication::processEvents(); // the program's event loop goes on
    });
    EXPECT_EQ(box.text, QString());
    ASSERT_TRUE(clicked);
    // The text appears once, so the held-back click started no second recognition.
    EXPECT_EQ(plain(module.richEdtTiMu), kChineseLines.join(u'\n'));
    EXPECT_TRUE(module.actOCR->isEnabled());

    // A click on the idle page recognises again and appends a second copy.
    WithBoxesClosed([&] { QTest::mouseClick(button, Qt::LeftButton, {}, centre.toPoint()); });
    EXPECT_EQ(plain(module.richEdtTiMu), (kChineseLines + kChineseLines).join(u'\n'));
}

// Without PP-OCR's models the page still reads, with Tesseract, and says so.
TEST(OcrModuleFallbackTest, MissingModelsReadWithTesseractAndSayIt) {
    QTemporaryDir noModels;
    // Set only while the module is constructed and removed before anything else runs, so only this
    // module sees the empty model folder.
    qputenv("QUIRE_PPOCR_MODELS", noModels.path().toLocal8Bit());
    TestProgramFolder folder{false};
    SetAppPath(folder.path());
    FakeQuestion question;
    question.pictures[0] = TextPicture(kChineseLines);
    TfraModuleOCR module;
    qunsetenv("QUIRE_PPOCR_MODELS");
    module.GetCurCuoTi = [&question] { return std::make_unique<FakeLink>(question); };
    module.InitModuleLayout();
    module.LoadCurTiMu();
    // No engine is named before the first recognition.
    EXPECT_TRUE(module.lblEngine->text().isEmpty());
    EXPECT_EQ(WithBoxesClosed([&module] { module.actOCR->trigger(); }).text, QString());
    EXPECT_EQ(module.richEdtTiMu->toPlainText(), kChineseLines.join(u'\n'));
    // Only the prefix is fixed here.
    EXPECT_TRUE(module.lblEngine->text().startsWith(QStringLiteral("识别引擎：Tesseract")));
}

TEST_F(OcrModuleTest, SavesAllThreeTextsEmptyOnesIncluded) {
    open();
    module.richEdtTiMu->setPlainText(QStringLiteral("第一行\n第二行"));
    module.richEdtAnnex->setPlainText(QStringLiteral("补充"));
    module.actSave->trigger();
    EXPECT_EQ(question.texts[0], QStringLiteral("第一行\n第二行"));
    // The empty answer editor replaces 旧答案 with an empty text.
    EXPECT_EQ(question.texts[1], QString());
    EXPECT_EQ(question.texts[2], QStringLiteral("补充"));
}

TEST_F(OcrModuleTest, MissingLanguageDataWarnsAndChangesNothing) {
    question.pictures[0] = TextPicture(kChineseLines);
    open();
    module.richEdtTiMu->setPlainText(QStringLiteral("已有"));
    QTemporaryDir empty;
    // An empty folder as Tesseract's data folder, set only for this recognition.
    qputenv("TESSDATA_PREFIX", empty.path().toLocal8Bit());
    const BoxSeen box = recognise();
    qunsetenv("TESSDATA_PREFIX");
    EXPECT_EQ(box.text, QStringLiteral("请下载安装文字识别补丁！"));
    EXPECT_EQ(box.title, QStringLiteral("提示"));
    // The editor keeps its text when the warning shows.
    EXPECT_EQ(plain(module.richEdtTiMu), QStringLiteral("已有"));
    EXPECT_TRUE(tmpFiles(folder.path()).isEmpty());
}

TEST_F(OcrModuleTest, RefusedAreaShowsTheErrorAndLeavesNoFile) {
    question.pictures[0] = TextPicture(kChineseLines);
    open();
    module.richEdtTiMu->setPlainText(QStringLiteral("已有"));
    // The left margin holds no text.
    module.imgTiMu->image().setSelection(QRect(0, 0, 40, module.imgTiMu->image().size().height()));
    const BoxSeen box = recognise();
    EXPECT_EQ(box.text, QStringLiteral("识别发生错误，请调整识别区域大小!"));
    EXPECT_EQ(box.title, QStringLiteral("错误"));
    EXPECT_EQ(plain(module.richEdtTiMu), QStringLiteral("已有"));
    EXPECT_TRUE(tmpFiles(folder.path()).isEmpty());
    // The action is enabled again after the error.
    EXPECT_TRUE(module.actOCR->isEnabled());
}

TEST_F(OcrModuleTest, EmptyPictureDoesNothing) {
    open();
    // No picture: no message box and no text.
    EXPECT_EQ(recognise().text, QString());
    EXPECT_TRUE(plain(module.richEdtTiMu).isEmpty());
}

// The real question editor behind the link: its picture is flattened, its texts replaced.
TEST(CuoTiOcrLinkTest, FlattensTheEditorsPictureAndReplacesItsTexts) {
    TestProgramFolder folder;
    TdmMain dm(folder.path());
    TfraCuoTi editor;
    editor.setTiMuID(QStringLiteral("t1"));
    editor.InitLayout();
    editor.imgTiMu->image().setImage(TextPicture(kChineseLines));
    VectorObject box;
    box.kind = VectorObject::Kind::Box;
    box.points = QPolygonF({QPointF(2, 2), QPointF(20, 10)});
    // A vector box on the editor's picture, which loading must merge into the picture.
    editor.imgTiMu->image().addObject(box);
    editor.setTxt_DaAn(QStringLiteral("旧答案"));

    TfraModuleOCR module;
    module.InitModuleLayout();
    module.GetCurCuoTi = [&editor] { return CuoTiOcrLink::For(&editor); };
    module.LoadCurTiMu();
    // After loading through the link, the editor's picture holds no separate objects.
    EXPECT_EQ(editor.imgTiMu->image().objectCount(), 0);
    EXPECT_EQ(module.imgTiMu->image().size(), TextPicture(kChineseLines).size() * 3);
    EXPECT_TRUE(module.imgDaAn->image().isEmpty());

    module.richEdtTiMu->setPlainText(QStringLiteral("识别的题目"));
    module.actSave->trigger();
    EXPECT_EQ(editor.Txt_TiMu(), QStringLiteral("识别的题目"));
    // The editor's old answer is replaced by the empty answer text.
    EXPECT_EQ(editor.Txt_DaAn(), QString());
    // A null editor gives no link, which the page treats as no question being edited.
    EXPECT_EQ(CuoTiOcrLink::For(nullptr), nullptr);
}
