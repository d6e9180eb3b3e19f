/*
 * The viewer's main window holds the picture view and two thumbnail strips in an auto-hiding dock:
 * the folder's files, and below them the pages of a shown PDF. A centred toolbar sends every
 * action to actOpenExecute. A path, whether from the dialog, another process or a paper tool's
 * result, goes through ShowImage. There readFile loads first, and only on success does showLoaded
 * replace the file, PDF and page state before the folder is listed. m_selectingThumb marks the
 * window's own selection changes so they load nothing. For a PDF, a timer renders the visible part
 * of the page afresh once zooming or panning rests.
 */
#include "viewer/TfrmImageViewer_Mindora_Main.h"

#include "paper/InkColours.h"
#include "paper/PaperTools.h"
#include "paper/PdfPaper.h"
#include "ui/ErrorDisplay.h"
#include "ui/MessageBoxes.h"
#include "ui/PageCornersDialog.h"
#include "ui/ShellHelpers.h"
#include "viewer/AutoHideDockSite.h"
#include "viewer/ImageView.h"
#include "viewer/ResultBeside.h"
#include "viewer/ThumbnailModel.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSlider>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <functional>

namespace {
constexpr int kToolPanelHeight = 52;
constexpr int kThumbPanelWidth = 196;
const QSize kThumbnailSize(150, 200);

// The look of the "Office2010Black" skin: dark chrome around a black picture.
const char* const kSkin = R"(
QMainWindow, QWidget#pnlToolC, QWidget#pnlToolMain { background: #262626; color: #e6e6e6; }
QToolButton { color: #e6e6e6; border: 1px solid transparent; border-radius: 3px; padding: 3px; }
QToolButton:hover { background: #3d3d3d; border-color: #5a5a5a; }
QToolButton:pressed, QToolButton:checked { background: #4a4a4a; }
QToolButton#autoHideTab { background: #333333; border: 1px solid #4a4a4a; padding: 6px 3px; }
QFrame#autoHidePanel { background: #2e2e2e; border: 1px solid #4a4a4a; }
QFrame#autoHidePanel QLabel { color: #e6e6e6; padding-left: 4px; }
QListView#imgMMain, QListView#imgPages { background: black; color: #e6e6e6; border: none; }
QListView#imgMMain::item:selected, QListView#imgPages::item:selected { background: #5b7fb3; }
QLabel#lblPage, QLabel#lblPages { color: #e6e6e6; }
QSlider::groove:horizontal { height: 4px; background: #555555; }
QSlider::handle:horizontal { width: 10px; margin: -6px 0; background: #d0d0d0; border-radius: 3px; }
)";

// Icons drawn here, for the desktops whose icon theme has none of these names.
QIcon drawnIcon(const std::function<void(QPainter&)>& draw) {
    // A 32×32 transparent canvas with a light pen of width 2, matching the skin's text. The draw
    // callbacks may change the pen.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0xe6, 0xe6, 0xe6), 2));
    draw(painter);
    return QIcon(pixmap);
}

QIcon glyphIcon(const QString& glyph) {
    return drawnIcon([&glyph](QPainter& painter) {
        QFont font = painter.font();
        font.setPixelSize(24);
        painter.setFont(font);
        painter.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, glyph);
    });
}

// 拉直页面: a tilted sheet and the upright one it becomes.
QIcon straightenIcon() {
    return drawnIcon([](QPainter& painter) {
        painter.setPen(QPen(QColor(0xe6, 0xe6, 0xe6, 110), 1.5, Qt::DashLine));
        painter.drawPolygon(QPolygonF({QPointF(4, 9), QPointF(22, 3), QPointF(28, 24), QPointF(9, 29)}));
        painter.setPen(QPen(QColor(0xe6, 0xe6, 0xe6), 2));
        painter.drawRect(QRectF(9, 7, 14, 19));
    });
}

// 去除笔迹: a printed sheet with a red pen stroke being wiped off.
QIcon removeInkIcon() {
    return drawnIcon([](QPainter& painter) {
        painter.drawRect(QRectF(6, 3, 20, 26));
        painter.drawLine(QPointF(10, 10), QPointF(22, 10));
        painter.drawLine(QPointF(10, 16), QPointF(22, 16));
        painter.setPen(QPen(QColor(0xe0, 0x40, 0x40), 2.5));
        painter.drawLine(QPointF(9, 24), QPointF(17, 18));
        painter.setPen(QPen(QColor(0xe6, 0xe6, 0xe6), 2));
        painter.drawLine(QPointF(19, 27), QPointF(29, 17)); // the eraser's edge
    });
}

QIcon printerIcon() {
    return drawnIcon([](QPainter& painter) {
        painter.drawRect(QRectF(9, 4, 14, 8));                            // paper going in
        painter.drawRoundedRect(QRectF(3, 12, 26, 11), 2, 2);             // body
        painter.fillRect(QRectF(9, 20, 14, 9), QColor(0xe6, 0xe6, 0xe6)); // printed sheet
    });
}

// Painting of a widget is held back while its content is replaced piece by piece.
class UpdatesLock {
public:
    // Painting is turned back on in the destructor, even when the scope is left by an exception.
    // Copying is deleted so that happens once.
    explicit UpdatesLock(QWidget* widget) : m_widget(widget) { m_widget->setUpdatesEnabled(false); }
    ~UpdatesLock() { m_widget->setUpdatesEnabled(true); }
    UpdatesLock(const UpdatesLock&) = delete;
    UpdatesLock& operator=(const UpdatesLock&) = delete;

private:
    QWidget* m_widget;
};

// The busy cursor while a paper tool works on a big picture.
class BusyCursor {
public:
    // The override cursor is stacked; each object restores exactly the one it set.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// How long the view waits after a zoom or a pan before rendering the PDF page afresh.
constexpr int kSharpDelayMs = 120;
} // namespace

TfrmImageViewer_Mindora_Main::TfrmImageViewer_Mindora_Main(QWidget* parent) : QMainWindow(parent) {
    setObjectName(ViewerMessage::WindowClassName);
    setWindowTitle(ViewerMessage::WindowCaption);
    m_imgState = TImageState::isNormal;
    // State queries get an answer only when the environment variable is exactly 1.
    m_answerStateQuery = qEnvironmentVariableIntValue(ViewerMessage::StateQueryVariable) == 1;
    Initlayout();
}

TfrmImageViewer_Mindora_Main::~TfrmImageViewer_Mindora_Main() = default;

void TfrmImageViewer_Mindora_Main::Initlayout() {
    setWindowState(windowState() | Qt::WindowMaximized);
    setWindowTitle(ViewerMessage::WindowCaption);
    setStyleSheet(QString::fromLatin1(kSkin));

    imgMain = new ImageView;
    imgMain->setObjectName(QStringLiteral("imgMain"));

    m_thumbModel = new ThumbnailModel(kThumbnailSize, this);
    imgMMain = new QListView;
    imgMMain->setObjectName(QStringLiteral("imgMMain"));
    imgMMain->setModel(m_thumbModel);
    imgMMain->setViewMode(QListView::ListMode);
    imgMMain->setFlow(QListView::TopToBottom);
    imgMMain->setIconSize(kThumbnailSize);
    imgMMain->setUniformItemSizes(true); // only the rows in sight are asked for
    imgMMain->setSelectionMode(QAbstractItemView::SingleSelection);
    imgMMain->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    imgMMain->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // A PDF's pages get a list of their own below the folder's files: the strip still tells where
    // the paper lies among the folder's files, and its pages are one click away.
    m_pageModel = new ThumbnailModel(kThumbnailSize, this);
    imgPages = new QListView;
    imgPages->setObjectName(QStringLiteral("imgPages"));
    imgPages->setModel(m_pageModel);
    imgPages->setIconSize(kThumbnailSize);
    imgPages->setUniformItemSizes(true);
    imgPages->setSelectionMode(QAbstractItemView::SingleSelection);
    imgPages->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    imgPages->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pnlPages = new QWidget;
    auto* pagesLayout = new QVBoxLayout(pnlPages);
    pagesLayout->setContentsMargins(0, 4, 0, 0);
    auto* pagesCaption = new QLabel(QStringLiteral("本 PDF 的页面"));
    pagesCaption->setObjectName(QStringLiteral("lblPages"));
    pagesLayout->addWidget(pagesCaption);
    pagesLayout->addWidget(imgPages, 1);
    // Hidden until a PDF is shown; updatePaperControls shows and hides it.
    pnlPages->hide();
    auto* strips = new QSplitter(Qt::Vertical);
    strips->addWidget(imgMMain);
    strips->addWidget(pnlPages);
    // With both lists shown, the pages get twice the files' share of the height.
    strips->setStretchFactor(0, 1);
    strips->setStretchFactor(1, 2);

    // The view is the dock's client area, and the two strips form the sliding panel.
    siteMain = new AutoHideDockSite(imgMain, strips, QStringLiteral("缩略导航图"), kThumbPanelWidth);
    siteMain->setObjectName(QStringLiteral("siteMain"));

    pnlToolC = new QWidget;
    pnlToolC->setObjectName(QStringLiteral("pnlToolC"));
    pnlToolC->setFixedHeight(kToolPanelHeight);
    pnlToolC->setAttribute(Qt::WA_StyledBackground);
    // pnlToolMain has no layout of its own in pnlToolC. ResetTool places it so the buttons stay
    // centred.
    pnlToolMain = new QWidget(pnlToolC);
    pnlToolMain->setObjectName(QStringLiteral("pnlToolMain"));

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(siteMain, 1);
    layout->addWidget(pnlToolC);
    setCentralWidget(central);

    createActions();
    auto* tools = new QHBoxLayout(pnlToolMain);
    tools->setContentsMargins(4, 2, 4, 2);
    tools->setSpacing(4);
    // Each button shows its action's icon only, at 32×32, with the caption as tooltip.
    auto addButton = [this, tools](ViewerAction act) {
        auto* button = new QToolButton(pnlToolMain);
        button->setDefaultAction(action(act));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setIconSize(QSize(32, 32));
        tools->addWidget(button);
        return button;
    };
    using A = ViewerAction;
    for (A act : {A::Open, A::Print, A::PreviousPicture, A::NextPicture})
        addButton(act);
    btnPriorPage = addButton(A::PreviousPage);
    lblPage = new QLabel(pnlToolMain);
    lblPage->setObjectName(QStringLiteral("lblPage"));
    lblPage->setAlignment(Qt::AlignCenter);
    lblPage->setMinimumWidth(90);
    tools->addWidget(lblPage);
    btnNextPage = addButton(A::NextPage);
    for (A act : {A::RotateCounterClockwise, A::RotateClockwise})
        addButton(act);
    zoomBarMain = new QSlider(Qt::Horizontal, pnlToolMain);
    zoomBarMain->setObjectName(QStringLiteral("zoomBarMain"));
    // The slider covers the view's zoom limits in whole percent.
    zoomBarMain->setRange(int(ImageView::MinZoom), int(ImageView::MaxZoom));
    zoomBarMain->setValue(100);
    zoomBarMain->setFixedWidth(240);
    zoomBarMain->setToolTip(QStringLiteral("缩放"));
    tools->addWidget(zoomBarMain);
    // The name and pointer are kept so that eventFilter can catch a right click on this button.
    btnRotateCustom = addButton(ViewerAction::RotateFreely);
    btnRotateCustom->setObjectName(QStringLiteral("btnRotateCustom"));
    for (A act : {A::StraightenPage, A::RemoveInk})
        addButton(act);
    // Called once here to hide the page controls before any file is shown. It needs the buttons,
    // label and page panel created above.
    updatePaperControls();

    // The slider sets the zoom. The view's zoomChanged comes back through showZoomOnBar, which
    // blocks the slider's signals so the loop ends there.
    connect(zoomBarMain, &QSlider::valueChanged, imgMain, [this](int value) { imgMain->setZoom(value); });
    connect(imgMain, &ImageView::zoomChanged, this, &TfrmImageViewer_Mindora_Main::showZoomOnBar);
    // A wheel turn changes no zoom; the slider is only brought in line.
    connect(imgMain, &ImageView::wheelTurned, this, &TfrmImageViewer_Mindora_Main::showZoomOnBar);
    // A right click in the view ends free rotation.
    connect(imgMain, &ImageView::rightButtonPressed, this, &TfrmImageViewer_Mindora_Main::FinishRotate);
    connect(imgMMain->selectionModel(), &QItemSelectionModel::currentChanged, this,
            Guarded([this](const QModelIndex& current) {
                // The window sets m_selectingThumb while it moves the selection itself, so only
                // the user's clicks load a file.
                if (m_selectingThumb || !current.isValid())
                    return;
                // The chosen file is shown as it is: no fitting, and the current file stays.
                FinishRotate();
                // The selection moves first, then the old picture and file state are dropped and
                // the chosen file is read. If the file is gone, nothing is loaded and the view
                // stays empty; the final imageChanged then drops the old sharp part too.
                m_browser.setSelected(current.row());
                imgMain->image().clear();
                forgetShownFile();
                LoadSelectedThumb();
                imgMain->imageChanged();
            }));
    connect(imgPages->selectionModel(), &QItemSelectionModel::currentChanged, this,
            Guarded([this](const QModelIndex& current) {
                // Clicking the page already shown does nothing.
                if (m_selectingThumb || !current.isValid() || !m_pdf || current.row() == m_page)
                    return;
                FinishRotate();
                showPage(current.row());
            }));
    // The PDF page is rendered afresh for what the view shows, once the zoom or the scrolling
    // has come to rest.
    m_sharpTimer = new QTimer(this);
    // Single shot and restarted on each viewChanged, so the render happens once, 120 ms after the
    // last change.
    m_sharpTimer->setSingleShot(true);
    m_sharpTimer->setInterval(kSharpDelayMs);
    connect(m_sharpTimer, &QTimer::timeout, this, Guarded([this] { renderSharpPart(); }));
    connect(imgMain, &ImageView::viewChanged, this, [this] {
        // Only a PDF gets renders afresh; a picture never starts the timer.
        if (m_pdf)
            m_sharpTimer->start();
    });
    // A resize of pnlToolC recentres the toolbar, and a right click on the free-rotation button
    // ends rotation.
    pnlToolC->installEventFilter(this);
    btnRotateCustom->installEventFilter(this);
    ResetTool();
}

void TfrmImageViewer_Mindora_Main::createActions() {
    struct Def {
        ViewerAction action;
        QString caption;
        const char* themeIcon;
        QString glyph;
    };
    // themeIcon is looked up first and glyph is the fallback text. The two paper tools have no
    // theme name because they always get drawn icons.
    const Def defs[] = {
        {ViewerAction::Open, QStringLiteral("打开"), "document-open", QString()},
        {ViewerAction::Print, QStringLiteral("打印"), "document-print", QString()},
        {ViewerAction::PreviousPicture, QStringLiteral("上一张"), "go-previous", QStringLiteral("◀")},
        {ViewerAction::NextPicture, QStringLiteral("下一张"), "go-next", QStringLiteral("▶")},
        {ViewerAction::RotateCounterClockwise, QStringLiteral("逆旋转90"), "object-rotate-left",
         QStringLiteral("↶")},
        {ViewerAction::RotateClockwise, QStringLiteral("顺旋转90"), "object-rotate-right",
         QStringLiteral("↷")},
        {ViewerAction::RotateFreely, QStringLiteral("自由旋转"), "transform-rotate", QStringLiteral("⟳")},
        {ViewerAction::PreviousPage, QStringLiteral("上一页"), "go-up", QStringLiteral("▲")},
        {ViewerAction::NextPage, QStringLiteral("下一页"), "go-down", QStringLiteral("▼")},
        {ViewerAction::StraightenPage, QStringLiteral("拉直页面"), "", QString()},
        {ViewerAction::RemoveInk, QStringLiteral("去除笔迹"), "", QString()},
    };
    for (const Def& def : defs) {
        QIcon icon = QIcon::fromTheme(QString::fromLatin1(def.themeIcon));
        // The paper tools always get their drawn icons. Other actions use the theme icon if there
        // is one. Otherwise Open takes the style's standard icon, Print the drawn printer, and the
        // rest their glyph.
        if (def.action == ViewerAction::StraightenPage)
            icon = straightenIcon();
        else if (def.action == ViewerAction::RemoveInk)
            icon = removeInkIcon();
        else if (icon.isNull() && def.action == ViewerAction::Open)
            icon = style()->standardIcon(QStyle::SP_DialogOpenButton);
        else if (icon.isNull())
            icon = def.action == ViewerAction::Print ? printerIcon() : glyphIcon(def.glyph);
        auto* act = new QAction(icon, QString(), this);
        // The caption becomes the hint; the buttons show icons only.
        act->setToolTip(def.caption);
        act->setStatusTip(def.caption);
        act->setData(int(def.action));
        connect(act, &QAction::triggered, this, Guarded([this, a = def.action] { actOpenExecute(a); }));
        // Each action is stored at its enum value's index, where action() looks it up.
        m_actions.at(std::size_t(def.action)) = act;
        addAction(act); // its key works wherever the focus is in the window
    }
    // Only the page steps get keys: Page Up and Page Down.
    action(ViewerAction::PreviousPage)->setShortcut(QKeySequence(Qt::Key_PageUp));
    action(ViewerAction::NextPage)->setShortcut(QKeySequence(Qt::Key_PageDown));
}

QAction* TfrmImageViewer_Mindora_Main::action(ViewerAction action) const {
    return m_actions.at(std::size_t(action));
}

void TfrmImageViewer_Mindora_Main::ResetTool() {
    // Returns while the panels do not exist yet, as before Initlayout has made them.
    if (!pnlToolC || !pnlToolMain)
        return;
    // Example: a 1200×52 panel and a 700×48 toolbar put the toolbar at (250, 2).
    pnlToolMain->move((pnlToolC->width() - pnlToolMain->width()) / 2,
                      (pnlToolC->height() - pnlToolMain->height()) / 2);
}

void TfrmImageViewer_Mindora_Main::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    ResetTool();
}

void TfrmImageViewer_Mindora_Main::paintEvent(QPaintEvent* event) {
    QMainWindow::paintEvent(event);
    // Recentred on every paint too, as well as on resizes of the window and of pnlToolC.
    ResetTool();
}

bool TfrmImageViewer_Mindora_Main::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pnlToolC && event->type() == QEvent::Resize)
        ResetTool();
    else if (watched == btnRotateCustom && event->type() == QEvent::MouseButtonPress &&
             static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
        FinishRotate();
    // Every event is passed on; the filter only watches.
    return QMainWindow::eventFilter(watched, event);
}

ViewerMessage TfrmImageViewer_Mindora_Main::MyMessage(const ViewerMessage& message) {
    // A state query is answered with StateText, and only when the environment flag was set at
    // start.
    if (message.dwData == ViewerMessage::QueryStateTag) {
        // Only tests ask the viewer what it shows; any other process gets nothing.
        if (!m_answerStateQuery)
            return {};
        return ViewerMessage(ViewerMessage::QueryStateTag, ViewerMessage::ForPath(StateText()).data);
    }
    const std::optional<QString> path = message.text();
    if (!path)
        return {}; // no terminating zero inside the message: not a path of ours
    // The window is brought to the front, maximized, before the path is shown.
    if (!isMaximized())
        showMaximized();
    raise();
    activateWindow();
    // The received path is kept in m_rtxt before it is shown.
    m_rtxt = *path;
    ShowImage(m_rtxt);
    return {};
}

QString TfrmImageViewer_Mindora_Main::StateText() const {
    // Seven lines joined by '\n': the current image option, the selected file, the file count,
    // whether the dock shows, whether the window is maximized, the page as "n/total" (the third of
    // ten is "3/10", empty for a picture), and the shown file.
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    const QString page = m_pdf ? QStringLiteral("%1/%2").arg(m_page + 1).arg(m_pdf->pageCount()) : QString();
    return QStringList{m_options.ConstCurImageFile,
                       m_browser.selectedFile(),
                       QString::number(m_browser.files().size()),
                       flag(!siteMain->isHidden()),
                       flag(isMaximized()),
                       page,
                       m_shownFile}
        .join(u'\n');
}

// A file read, before anything shown changes: a picture, or a PDF with its first page.
struct TfrmImageViewer_Mindora_Main::Loaded {
    QImage image;
    std::unique_ptr<PdfPaper> pdf;
};

TfrmImageViewer_Mindora_Main::Loaded TfrmImageViewer_Mindora_Main::readFile(const QString& file) {
    // A PDF is recognised by its name or by its content.
    if (PdfPaper::hasPdfName(file) || PdfPaper::isPdfFile(file)) {
        try {
            auto pdf = std::make_unique<PdfPaper>(file);
            // Only the first page is rendered, at screen resolution. A PDF the reader refuses
            // becomes an AppError with its message.
            QImage first = pdf->render(0, ScreenDpi);
            return {std::move(first), std::move(pdf)};
        } catch (const PdfPaper::Refused& refused) {
            throw AppError(QString::fromUtf8(refused.what()));
        }
    }
    QImageReader reader(file);
    // Orientation stored in the file is applied while reading.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        throw AppError(QStringLiteral("无法读取图片“%1”：%2").arg(file, reader.errorString()));
    return {image, nullptr};
}

void TfrmImageViewer_Mindora_Main::loadIntoView(const QString& file) {
    showLoaded(readFile(file), file);
}

void TfrmImageViewer_Mindora_Main::showLoaded(Loaded loaded, const QString& file) {
    // All file state is replaced: page 0, no quarter turns, no free rotation.
    m_shownFile = file;
    m_pdf = std::move(loaded.pdf);
    m_page = 0;
    m_pageTurns = 0;
    m_pageTurned = false;
    // Drops a pending render of the previous file. For a PDF, showInView's viewChanged starts the
    // timer again.
    m_sharpTimer->stop();
    if (m_pdf)
        m_pageModel->setPages(file, m_pdf->pageCount());
    else
        m_pageModel->setPages(QString(), 0);
    showInView(loaded.image);
    // Runs after the picture is set, because it checks whether the view is empty.
    updatePaperControls();
}

void TfrmImageViewer_Mindora_Main::forgetShownFile() {
    // Without a shown file, runPaperTool does nothing.
    m_shownFile.clear();
    m_pdf.reset();
    m_pageModel->setPages(QString(), 0);
    updatePaperControls();
}

void TfrmImageViewer_Mindora_Main::showPage(int page) {
    if (!m_pdf || page < 0 || page >= m_pdf->pageCount())
        return;
    // Read before the page changes; a fitted view is fitted again, otherwise the zoom is kept.
    // Each page starts upright, with no turns.
    const bool fitted = imgMain->fitted();
    m_page = page;
    m_pageTurns = 0;
    m_pageTurned = false;
    imgMain->image().setImage(m_pdf->render(page, ScreenDpi));
    imgMain->imageChanged();
    if (fitted)
        imgMain->fit();
    showZoomOnBar();
    updatePaperControls();
}

void TfrmImageViewer_Mindora_Main::updatePaperControls() {
    using A = ViewerAction;
    const bool paper = m_pdf != nullptr;
    // The page controls are there only for a PDF: a picture's toolbar stays as it always was.
    for (A act : {A::PreviousPage, A::NextPage})
        action(act)->setVisible(paper);
    btnPriorPage->setVisible(paper);
    btnNextPage->setVisible(paper);
    // Example: with three pages, index 0 disables only "previous" and index 2 only "next".
    action(A::PreviousPage)->setEnabled(paper && m_page > 0);
    // m_pdf is read only when paper is true.
    action(A::NextPage)->setEnabled(paper && m_page + 1 < m_pdf->pageCount());
    lblPage->setVisible(paper);
    lblPage->setText(paper ? QStringLiteral("第 %1 / %2 页").arg(m_page + 1).arg(m_pdf->pageCount())
                           : QString());
    pnlPages->setVisible(paper);
    if (paper) {
        // Marks the strip's index change as the window's own, so the page strip's handler does not
        // call showPage.
        m_selectingThumb = true;
        const QModelIndex index = m_pageModel->index(m_page);
        imgPages->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        imgPages->scrollTo(index);
        m_selectingThumb = false;
    }
    // The paper tools are enabled only while the view has a picture.
    const bool shown = !imgMain->image().isEmpty();
    for (A act : {A::StraightenPage, A::RemoveInk})
        action(act)->setEnabled(shown);
    // The page controls change the toolbar's width, so it is resized and recentred.
    pnlToolMain->adjustSize();
    ResetTool();
}

void TfrmImageViewer_Mindora_Main::renderSharpPart() {
    ViewerImage& image = imgMain->image();
    // Nothing is rendered after free rotation or with a layer, because the view draws a sharp part
    // only without a layer.
    if (!m_pdf || m_pageTurned || image.isEmpty() || image.hasLayer())
        return;
    const QRectF visible = imgMain->visibleBaseRect();
    if (visible.isEmpty())
        return;
    // Device pixels per pixel of the shown page, and the whole page at that scale, unturned.
    const double dpr = imgMain->devicePixelRatioF();
    // Device pixels per base pixel. Example: zoom 150 at device ratio 2 gives 3, so the whole page
    // is sized at three times ScreenDpi.
    const double scale = imgMain->zoom() / 100 * dpr;
    const QSize whole = m_pdf->pixelSize(m_page, ScreenDpi * scale);
    // trueMatrix shifts the quarter turn so the turned page starts at the origin; whole is the
    // unturned page's size.
    const QTransform turn =
        QImage::trueMatrix(QTransform().rotate(90 * m_pageTurns), whole.width(), whole.height());
    // The visible part in the turned page's device pixels, back to the unturned page.
    const QRectF shownPart(visible.topLeft() * scale, visible.size() * scale);
    // The visible part is scaled to device pixels of the turned page, mapped back onto the
    // unturned page, rounded outward and cut to the page.
    const QRect clip = turn.inverted().mapRect(shownPart).toAlignedRect() & QRect(QPoint(0, 0), whole);
    QImage part = m_pdf->render(m_page, whole, clip);
    if (part.isNull())
        return;
    if (m_pageTurns % 4 != 0)
        part = part.transformed(QTransform().rotate(90 * m_pageTurns));
    // With this ratio, the part's device-independent size matches its target on screen, so the
    // view draws it pixel for pixel.
    part.setDevicePixelRatio(dpr);
    const QRectF turned = turn.mapRect(QRectF(clip));
    // The clip is mapped onto the turned page and divided by the scale, giving the base picture
    // rect it covers. With zoom 100, ratio 1 and no turns, that is the visible rect rounded
    // outward.
    imgMain->setSharpPart(part, QRectF(turned.topLeft() / scale, turned.size() / scale));
}

QImage TfrmImageViewer_Mindora_Main::shownPicture() const {
    // An untouched PDF page is rendered again at ToolDpi and turned like the view. Otherwise the
    // view's picture is taken with its layer flattened in.
    if (m_pdf && !m_pageTurned) {
        const QImage page = m_pdf->render(m_page, ToolDpi);
        return m_pageTurns % 4 == 0 ? page : page.transformed(QTransform().rotate(90 * m_pageTurns));
    }
    return imgMain->image().flattened();
}

void TfrmImageViewer_Mindora_Main::showInView(const QImage& image) {
    imgMain->image().setImage(image);
    imgMain->imageChanged();
}

void TfrmImageViewer_Mindora_Main::ShowImage(const QString& path) {
    // Until the next good load only the toolbar shows.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        // An empty path, as from a cancelled dialog, or one that is not a regular file leaves the
        // dock hidden.
        siteMain->hide();
        return;
    }
    // A file that cannot be read leaves the picture, its folder and the state as they were.
    Loaded loaded = readFile(path);
    // The dock stays hidden while its strips are refilled, and is shown again at the end.
    siteMain->hide();
    {
        const UpdatesLock lock(imgMain);
        showLoaded(std::move(loaded), path);
        // An opened file is always fitted, unlike one picked from the thumbnails.
        imgMain->fit();
        showZoomOnBar();
    }
    // The options change only after the file was read.
    m_options.ConstCurImageFile = path;
    m_options.ConstCurImageDir = ImageFolderBrowser::FolderOf(path);
    {
        const UpdatesLock lock(imgMMain);
        m_browser.fillFromFolder(m_options.ConstCurImageDir);
        m_thumbModel->setFiles(m_browser.files());
        // An exact match only. A path that differs in letter case from the listed name selects
        // nothing, and the sync clears the strip's selection.
        m_browser.selectExact(path);
        syncThumbnailSelection();
    }
    siteMain->show();
}

void TfrmImageViewer_Mindora_Main::showZoomOnBar() {
    // Blocked so setValue does not call setZoom, which would end fitting. Example: a fitted zoom
    // of 66.7 shows as 67 and stays fitted.
    const QSignalBlocker block(zoomBarMain);
    zoomBarMain->setValue(int(std::lround(imgMain->zoom())));
}

void TfrmImageViewer_Mindora_Main::syncThumbnailSelection() {
    // Marks the change as the window's own so the strip's handler loads nothing.
    m_selectingThumb = true;
    const int row = m_browser.selected();
    if (row < 0) {
        imgMMain->selectionModel()->clear();
    } else {
        const QModelIndex index = m_thumbModel->index(row);
        imgMMain->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        imgMMain->scrollTo(index);
    }
    m_selectingThumb = false;
}

void TfrmImageViewer_Mindora_Main::LoadSelectedThumb() {
    const QString file = m_browser.selectedFile();
    // A missing file loads nothing; a read error from readFile goes on to the caller.
    if (!file.isEmpty() && QFileInfo(file).isFile())
        loadIntoView(file);
}

void TfrmImageViewer_Mindora_Main::FinishRotate() {
    if (m_imgState != TImageState::isRotate)
        return;
    // No vector objects are made here, so there is nothing to draw in; the turned layer stays until
    // the next open, print or step merges it.
    imgMain->setMouseMode(ImageView::MouseMode::Pan);
    imgMain->update();
    // Back to normal, so later calls return at once.
    m_imgState = TImageState::isNormal;
}

void TfrmImageViewer_Mindora_Main::actOpenExecute(ViewerAction action) {
    using A = ViewerAction;
    // Every action first ends free rotation.
    FinishRotate();
    ViewerImage& image = imgMain->image();
    // Opening, printing and stepping work on one merged picture; all but printing replace it.
    if (action == A::Open || action == A::Print || action == A::PreviousPicture || action == A::NextPicture) {
        // The layer is merged into the base picture. Printing keeps it; the others clear it.
        image.merge();
        if (action != A::Print) {
            image.clear();
            // Because the picture is cleared first, a cancelled Open dialog leaves an empty view
            // with the dock hidden.
            forgetShownFile();
        }
        imgMain->imageChanged();
    }
    switch (action) {
    case A::Open: {
        const QString filter =
            QStringLiteral("图片和 PDF 文件 (*.png *.jpg *.jpeg *.bmp *.gif *.tif *.tiff *.webp *.pdf);;"
                           "图片文件 (*.png *.jpg *.jpeg *.bmp *.gif *.tif *.tiff *.webp);;"
                           "PDF 文件 (*.pdf);;"
                           "所有文件 (*)");
        ShowImage(QFileDialog::getOpenFileName(this, QStringLiteral("打开"),
                                               PictureFolderOr(m_options.ConstCurImageDir), filter));
        break;
    }
    case A::Print:
        printImage();
        break;
    case A::PreviousPicture:
        // At either end the selection does not move, and the same file is loaded again into the
        // cleared view.
        m_browser.prior();
        syncThumbnailSelection();
        LoadSelectedThumb();
        break;
    case A::NextPicture:
        m_browser.next();
        syncThumbnailSelection();
        LoadSelectedThumb();
        break;
    case A::RotateCounterClockwise:
    case A::RotateClockwise:
        // Quarter turns are counted only without a layer. Adding 3 modulo 4 is one turn
        // counter-clockwise: from 0 the count becomes 3.
        if (!image.hasLayer())
            m_pageTurns = (m_pageTurns + (action == A::RotateCounterClockwise ? 3 : 1)) % 4;
        image.rotateQuarter(action == A::RotateCounterClockwise);
        imgMain->imageChanged();
        break;
    case A::RotateFreely:
        if (image.isEmpty())
            break;
        // From here on, the sharp renders and the tools' fresh render of the page stop. Only
        // showLoaded and showPage reset the flag.
        m_pageTurned = true;
        image.startFreeRotation();
        imgMain->setMouseMode(ImageView::MouseMode::Layers);
        imgMain->imageChanged();
        m_imgState = TImageState::isRotate;
        break;
    case A::PreviousPage:
    case A::NextPage:
        // showPage ignores pages out of range, so stepping past either end does nothing.
        showPage(m_page + (action == A::NextPage ? 1 : -1));
        break;
    case A::StraightenPage:
    case A::RemoveInk:
        runPaperTool(action);
        break;
    }
}

void TfrmImageViewer_Mindora_Main::runPaperTool(ViewerAction action) {
    // The result is saved beside the shown file, so a file name is needed.
    if (imgMain->image().isEmpty() || m_shownFile.isEmpty())
        return;
    const bool straighten = action == ViewerAction::StraightenPage;
    QImage result;
    try {
        QImage picture;
        {
            // The busy cursor covers only the work, not the corner dialog.
            const BusyCursor busy;
            picture = shownPicture();
        }
        if (straighten) {
            PageCorners start;
            {
                const BusyCursor busy;
                start = PaperTools::findPage(picture);
            }
            const std::optional<PageCorners> corners = PageCornersDialog::ask(this, picture, start);
            // A cancelled dialog returns with nothing saved.
            if (!corners)
                return;
            const BusyCursor busy;
            result = PaperTools::straighten(picture, *corners).page;
        } else {
            // The viewer reads no configuration: the ink of a teacher's and a pupil's pens.
            const BusyCursor busy;
            result = PaperTools::removeInk(picture, InkColours::defaults());
        }
    } catch (const PaperTools::Refused& refused) {
        // Only the tools' refusal is caught here; an AppError from saving goes on to the caller.
        ShowWarning(QString::fromUtf8(refused.what()));
        return;
    }
    // For a PDF the page index goes into the name; a picture passes -1.
    const QString saved =
        ResultBeside::save(result, m_shownFile, m_pdf ? m_page : -1,
                           straighten ? QStringLiteral("拉直") : QStringLiteral("去除笔迹"));
    // The new file is shown as any other, with its folder's thumbnails (itself among them).
    ShowImage(saved);
}

void TfrmImageViewer_Mindora_Main::printImage() {
    // The lambda captures the picture by reference; it lives until exec returns.
    const QImage picture = shownPicture();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_options.ConstCurImageFile);
    QPrintPreviewDialog preview(&printer, this);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [&picture](QPrinter* target) {
        if (picture.isNull())
            return;
        QPainter painter(target);
        const QRect page = painter.viewport();
        // Example: a 1000×2000 picture on a 4000×5000 page is drawn 2500×5000 at x offset 750, at
        // the top of the page.
        const QSize size = picture.size().scaled(page.size(), Qt::KeepAspectRatio);
        painter.setViewport(page.x() + (page.width() - size.width()) / 2, page.y(), size.width(),
                            size.height());
        // With the window set to the picture's rect, drawing in picture pixels fills the scaled
        // viewport.
        painter.setWindow(picture.rect());
        painter.drawImage(0, 0, picture);
    });
    preview.exec();
}
