/*
 * Builds the recognition page from three tabs, each an image view above a text box, plus a
 * language box, a keep-format box and three actions. The active tab's pair is held in oImg and
 * oRichedt, which pcOCRChange keeps in step with the tab shown. OCR reads that view, runs
 * OcrEngine on it and appends the text to that box. Pictures come from, and texts go to, the
 * question reached through GetCurCuoTi, and a fresh link is asked for at each load or save.
 */
#include "ocr/TfraModuleOCR.h"

#include "platform/imageview/ImageView.h"
#include "platform/imaging/LayeredImage.h"
#include "recognition/OcrPicture.h"
#include "ui/ErrorDisplay.h"
#include "ui/MessageBoxes.h"
#include "ui/ShellHelpers.h"
#include "ui/TfrmPublic_Progress.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QScopeGuard>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QThread>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// This is the name under which the recognition component counts as registered: the constructor
// ties it to OcrEngine::SystemDataPresent, and OCR checks it before every recognition.
const QString kOcrProgID = QStringLiteral("MODI.Document");
}

TfraModuleOCR::TfraModuleOCR(QWidget* parent) : TfraModuleBase(parent) {
    setObjectName(QStringLiteral("fraModuleOCR"));
    // "The recognition component is installed" means: the language data of both languages is there.
    RegisterProgIDCheck(kOcrProgID, &OcrEngine::SystemDataPresent);

    pcOCR = new QTabWidget(contentArea());
    pcOCR->setObjectName(QStringLiteral("pcOCR"));
    contentLayout()->addWidget(pcOCR);
    lblEngine = new QLabel(contentArea());
    lblEngine->setObjectName(QStringLiteral("lblEngine"));
    contentLayout()->addWidget(lblEngine);
    tsTiMu = addPage(QStringLiteral("TiMu"), QStringLiteral("题目图片"), imgTiMu, richEdtTiMu);
    tsDaAn = addPage(QStringLiteral("DaAn"), QStringLiteral("答案图片"), imgDaAn, richEdtDaAn);
    tsAnnex = addPage(QStringLiteral("Annex"), QStringLiteral("补充图片"), imgAnnex, richEdtAnnex);
    // The first tab is current at start, so the active pair begins as the question picture and its
    // text box.
    oImg = imgTiMu;
    oRichedt = richEdtTiMu;
    connect(pcOCR, &QTabWidget::currentChanged, this, Guarded(this, &TfraModuleOCR::pcOCRChange));

    barItemLang = new QCheckBox(QStringLiteral("英文"), barModuleBase);
    barItemLang->setObjectName(QStringLiteral("barItemLang"));
    barItemKeepFormat = new QCheckBox(QStringLiteral("保存段落格式"), barModuleBase);
    barItemKeepFormat->setObjectName(QStringLiteral("barItemKeepFormat"));
    // Paragraph format is kept unless the pupil unchecks it, and the language box starts
    // unchecked, which means Chinese.
    barItemKeepFormat->setChecked(true);
    barModuleBase->addWidget(barItemLang);
    barModuleBase->addWidget(barItemKeepFormat);

    actOCR = addModuleAction(QStringLiteral("文字识别"));
    actOCR->setObjectName(QStringLiteral("actOCR"));
    actSave = addModuleAction(QStringLiteral("保存到题目"));
    actSave->setObjectName(QStringLiteral("actSave"));
    actClear = addModuleAction(QStringLiteral("清除识别结果"));
    actClear->setObjectName(QStringLiteral("actClear"));
    for (QAction* a : {actOCR, actSave, actClear})
        barModuleBase->addAction(a);
    connect(actOCR, &QAction::triggered, this, Guarded(this, &TfraModuleOCR::actOCRExecute));
    connect(actSave, &QAction::triggered, this, Guarded(this, &TfraModuleOCR::actSaveExecute));
    connect(actClear, &QAction::triggered, this, Guarded(this, &TfraModuleOCR::actClearExecute));
}

TfraModuleOCR::~TfraModuleOCR() = default;

// Builds one tab and hands its view and text box back through the reference parameters, which is
// how the constructor fills imgTiMu, richEdtTiMu and the other two pairs; object names join the
// prefixes "ts", "img" and "richEdt" to name.
QWidget* TfraModuleOCR::addPage(const QString& name, const QString& caption, ImageView*& view,
                                QTextEdit*& text) {
    auto* page = new QWidget(pcOCR);
    page->setObjectName(QStringLiteral("ts") + name);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new QSplitter(Qt::Vertical, page);
    layout->addWidget(splitter);

    view = new ImageView(splitter);
    view->setObjectName(QStringLiteral("img") + name);
    text = new QTextEdit(splitter);
    text->setObjectName(QStringLiteral("richEdt") + name);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Only plain text is taken in, matching the plain texts that actSaveExecute sends back.
    text->setAcceptRichText(false);
    QFont font(QStringLiteral("新宋体"));
    font.setPixelSize(16);
    text->setFont(font);
    splitter->addWidget(view);
    splitter->addWidget(text);
    // Equal stretch factors give the picture and the text the same share of the height as the
    // splitter resizes, and neither can be collapsed to nothing.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    splitter->setChildrenCollapsible(false);

    // The view is captured, so one handler serves all three tabs; the click position is ignored.
    connect(view, &ImageView::imageMouseDown, this,
            Guarded([this, view](Qt::MouseButton button, const QPoint&) { ImgMouseDown(view, button); }));
    pcOCR->addTab(page, caption);
    return page;
}

std::unique_ptr<OcrQuestionLink> TfraModuleOCR::CurCuoTi() const {
    // While GetCurCuoTi is unset there is no question, and callers treat null as nothing to load
    // or save.
    return GetCurCuoTi ? GetCurCuoTi() : nullptr;
}

// Sets the active pair explicitly as well, because setCurrentIndex(0) emits no currentChanged when
// the first tab was already current.
void TfraModuleOCR::InitModuleLayout() {
    pcOCR->setCurrentIndex(0);
    InitTxt();
    InitTuPian();
    oImg = imgTiMu;
    oRichedt = richEdtTiMu;
}

void TfraModuleOCR::InitTuPian() {
    // Each view loses its picture, its history and its selection and goes back to selecting, so a
    // new question inherits none of the last one's state.
    for (ImageView* view : {imgTiMu, imgDaAn, imgAnnex}) {
        view->image().blank();
        view->image().clearHistory();
        view->image().clearSelection();
        view->setMouseMode(ImageView::MouseMode::Select);
        view->viewport()->update();
    }
}

void TfraModuleOCR::InitTxt() {
    for (QTextEdit* edit : {richEdtTiMu, richEdtDaAn, richEdtAnnex})
        edit->clear();
}

// With no question, LoadTuPian leaves the pictures as they were, but the texts are cleared all the
// same.
void TfraModuleOCR::LoadCurTiMu() {
    LoadTuPian();
    InitTxt();
}

void TfraModuleOCR::ClearAll() {
    InitTuPian();
    InitTxt();
}

void TfraModuleOCR::LoadTuPian() {
    // The link is asked for once and used for all three pictures; the old pictures are blanked
    // only when a question is there.
    const std::unique_ptr<OcrQuestionLink> question = CurCuoTi();
    if (!question)
        return;
    InitTuPian();
    loadPicture(*question, OcrQuestionLink::TiMu, imgTiMu);
    loadPicture(*question, OcrQuestionLink::DaAn, imgDaAn);
    loadPicture(*question, OcrQuestionLink::Annex, imgAnnex);
}

void TfraModuleOCR::loadPicture(OcrQuestionLink& question, OcrQuestionLink::Picture which,
                                ImageView* target) {
    const QImage bitmap = question.FlattenedPicture(which);
    // An empty picture leaves its view blank, as InitTuPian left it.
    if (bitmap.isNull())
        return;
    // The bitmap brings no resolution of its own: it is taken at a new image's default.
    LayeredImage scratch;
    scratch.setImage(bitmap);
    // The scratch image's default resolution is what Enlarge receives alongside the bitmap.
    const QImage enlarged = OcrPicture::Enlarge(scratch.bitmap(), scratch.dpi());
    target->image().setImage(enlarged);
    // The enlarged picture is marked at the recognition resolution, not the scratch image's.
    target->image().setDpi(OcrPicture::RecognitionDpi);
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen, FitZoom gets 0 for the screen width; a zero result keeps the view's
    // current zoom.
    if (const int zoom = OcrPicture::FitZoom(enlarged.width(), screen ? screen->geometry().width() : 0))
        target->setZoom(zoom);
    target->viewport()->update();
}

void TfraModuleOCR::OCR(int tag, bool keepFormat) {
    const LayeredImage& image = oImg->image();
    // With the active picture empty nothing happens, not even the component check.
    if (image.isEmpty())
        return;
    if (!IsProgIDRegistered(kOcrProgID)) {
        ShowWarning(QStringLiteral("请下载安装文字识别补丁！"));
        return;
    }
    QImage picture = image.flattenedCopy();
    // The copy is cut to the selection clipped to the picture: a selection of (900, 0, 300, 200)
    // on a picture 1000 pixels wide becomes (900, 0, 100, 200).
    if (image.hasSelection())
        picture = picture.copy(image.selection().intersected(picture.rect()));
    // Any tag other than 1 means Chinese.
    const OcrLanguage language = tag == 1 ? OcrLanguage::English : OcrLanguage::Chinese;
    // PP-OCR models are loaded only when this language is read with PP-OCR.
    if (m_engine.readsWithPpOcr(language))
        loadEngine();
    QString text;
    // Only Refused is caught; then the box and the engine label stay unchanged, and any other
    // exception goes on to the caller.
    try {
        text = m_engine.RecognizeText(picture, language, keepFormat);
    } catch (const OcrEngine::Refused&) {
        ShowError(QStringLiteral("识别发生错误，请调整识别区域大小!"));
        return;
    }
    showEngine();
    // Each result is added as a new paragraph of the active box, so successive recognitions build
    // up rather than replace.
    AppendParagraph(oRichedt, text);
}

void TfraModuleOCR::loadEngine() {
    // Once ppOcrSettled reports true, neither a progress window nor a load happens again.
    if (m_engine.ppOcrSettled())
        return;
    // Reading the models takes seconds: the window keeps painting meanwhile.
    ProgressSession progress(QStringLiteral("正在加载文字识别引擎……"), 1);
    // The local loop handles painting but not user input until the loader finishes; wait() then
    // makes sure the thread has ended before the unique_ptr deletes it.
    QEventLoop wait;
    const std::unique_ptr<QThread> loader(QThread::create([this] { m_engine.loadPpOcr(); }));
    // Connected before start, so a quick load cannot finish before quit is hooked up.
    connect(loader.get(), &QThread::finished, &wait, &QEventLoop::quit);
    loader->start();
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    loader->wait();
    progress.step();
}

void TfraModuleOCR::showEngine() {
    // The label compares lastEngine's name; when it is not PP-OCRv4, ppOcrUnavailable tells
    // Tesseract standing in apart from Tesseract used for English.
    if (m_engine.lastEngine() == QStringLiteral("PP-OCRv4"))
        lblEngine->setText(QStringLiteral("识别引擎：PP-OCRv4（PaddleOCR）"));
    else if (m_engine.ppOcrUnavailable())
        lblEngine->setText(
            QStringLiteral("识别引擎：Tesseract（PP-OCR 模型缺失或无法加载，由 Tesseract 代替）"));
    else
        lblEngine->setText(QStringLiteral("识别引擎：Tesseract（英文）"));
}

void TfraModuleOCR::AppendParagraph(QTextEdit* edit, const QString& text) {
    // Through a cursor, so that recognised text is never taken for markup.
    QTextCursor cursor(edit->document());
    cursor.movePosition(QTextCursor::End);
    // A new block is added only when the box already holds text, so the first result has no empty
    // line above it.
    if (!edit->document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(text);
    // Moving the box's own cursor to the end and scrolling to it shows the latest result.
    edit->setTextCursor(cursor);
    edit->ensureCursorVisible();
}

void TfraModuleOCR::pcOCRChange(int index) {
    const QList<ImageView*> views{imgTiMu, imgDaAn, imgAnnex};
    const QList<QTextEdit*> edits{richEdtTiMu, richEdtDaAn, richEdtAnnex};
    // The lists follow the constructor's tab order; an index of -1, as QTabWidget gives with no
    // tabs, leaves the pair unchanged.
    if (index < 0 || index >= views.size())
        return;
    oImg = views[index];
    oRichedt = edits[index];
}

void TfraModuleOCR::actOCRExecute() {
    // One recognition at a time: a second click while one runs does nothing.
    if (m_recognizing)
        return;
    m_recognizing = true;
    actOCR->setEnabled(false);
    // The guard restores the action and the flag on every way out of OCR, a thrown exception
    // included.
    const auto enable = qScopeGuard([this] {
        actOCR->setEnabled(true);
        m_recognizing = false;
    });
    // A checked "英文" becomes tag 1 (English), an unchecked one tag 0 (Chinese).
    OCR(barItemLang->isChecked() ? 1 : 0, barItemKeepFormat->isChecked());
    // Clicks made while the recognition ran were held back until now (the page does not take input
    // meanwhile): they are handled while 文字识别 is still off, so none starts it again.
    QCoreApplication::processEvents();
}

void TfraModuleOCR::actSaveExecute() {
    // Nothing is saved without a question; otherwise all three texts replace the question's, empty
    // ones included.
    if (const std::unique_ptr<OcrQuestionLink> question = CurCuoTi())
        question->SetTexts(richEdtTiMu->toPlainText(), richEdtDaAn->toPlainText(),
                           richEdtAnnex->toPlainText());
}

void TfraModuleOCR::actClearExecute() {
    // Only the active tab's box is cleared, and the other two keep their text.
    oRichedt->clear();
}

void TfraModuleOCR::ImgMouseDown(ImageView* view, Qt::MouseButton button) {
    // A right click drops the view's selection, so the next recognition reads the whole picture.
    if (button == Qt::RightButton) {
        view->image().clearSelection();
        view->viewport()->update();
    }
}
