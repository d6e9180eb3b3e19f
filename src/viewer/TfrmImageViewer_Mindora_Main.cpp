#include "viewer/TfrmImageViewer_Mindora_Main.h"

#include "ui/ErrorDisplay.h"
#include "ui/ShellHelpers.h"
#include "viewer/AutoHideDockSite.h"
#include "viewer/ImageView.h"
#include "viewer/ThumbnailModel.h"

#include <QAction>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSlider>
#include <QStyle>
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
QListView#imgMMain { background: black; color: #e6e6e6; border: none; }
QListView#imgMMain::item:selected { background: #5b7fb3; }
QSlider::groove:horizontal { height: 4px; background: #555555; }
QSlider::handle:horizontal { width: 10px; margin: -6px 0; background: #d0d0d0; border-radius: 3px; }
)";

// Icons drawn here, for the desktops whose icon theme has none of these names.
QIcon drawnIcon(const std::function<void(QPainter&)>& draw) {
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
    explicit UpdatesLock(QWidget* widget) : m_widget(widget) { m_widget->setUpdatesEnabled(false); }
    ~UpdatesLock() { m_widget->setUpdatesEnabled(true); }
    UpdatesLock(const UpdatesLock&) = delete;
    UpdatesLock& operator=(const UpdatesLock&) = delete;

private:
    QWidget* m_widget;
};
} // namespace

TfrmImageViewer_Mindora_Main::TfrmImageViewer_Mindora_Main(QWidget* parent) : QMainWindow(parent) {
    setObjectName(ViewerMessage::WindowClassName);
    setWindowTitle(ViewerMessage::WindowCaption);
    m_imgState = TImageState::isNormal;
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

    siteMain = new AutoHideDockSite(imgMain, imgMMain, QStringLiteral("缩略导航图"), kThumbPanelWidth);
    siteMain->setObjectName(QStringLiteral("siteMain"));

    pnlToolC = new QWidget;
    pnlToolC->setObjectName(QStringLiteral("pnlToolC"));
    pnlToolC->setFixedHeight(kToolPanelHeight);
    pnlToolC->setAttribute(Qt::WA_StyledBackground);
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
    auto addButton = [this, tools](ViewerAction act) {
        auto* button = new QToolButton(pnlToolMain);
        button->setDefaultAction(action(act));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setIconSize(QSize(32, 32));
        tools->addWidget(button);
        return button;
    };
    using A = ViewerAction;
    for (A act : {A::Open, A::Print, A::PreviousPicture, A::NextPicture, A::RotateCounterClockwise,
                  A::RotateClockwise})
        addButton(act);
    zoomBarMain = new QSlider(Qt::Horizontal, pnlToolMain);
    zoomBarMain->setObjectName(QStringLiteral("zoomBarMain"));
    zoomBarMain->setRange(int(ImageView::MinZoom), int(ImageView::MaxZoom));
    zoomBarMain->setValue(100);
    zoomBarMain->setFixedWidth(240);
    zoomBarMain->setToolTip(QStringLiteral("缩放"));
    tools->addWidget(zoomBarMain);
    btnRotateCustom = addButton(ViewerAction::RotateFreely);
    btnRotateCustom->setObjectName(QStringLiteral("btnRotateCustom"));
    pnlToolMain->adjustSize();

    connect(zoomBarMain, &QSlider::valueChanged, imgMain, [this](int value) { imgMain->setZoom(value); });
    connect(imgMain, &ImageView::zoomChanged, this, &TfrmImageViewer_Mindora_Main::showZoomOnBar);
    connect(imgMain, &ImageView::wheelTurned, this, &TfrmImageViewer_Mindora_Main::showZoomOnBar);
    connect(imgMain, &ImageView::rightButtonPressed, this, &TfrmImageViewer_Mindora_Main::FinishRotate);
    connect(imgMMain->selectionModel(), &QItemSelectionModel::currentChanged, this,
            Guarded([this](const QModelIndex& current) {
                if (m_selectingThumb || !current.isValid())
                    return;
                // The chosen file is shown as it is: no fitting, and the current file stays.
                FinishRotate();
                m_browser.setSelected(current.row());
                imgMain->image().clear();
                LoadSelectedThumb();
                imgMain->imageChanged();
            }));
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
    };
    for (const Def& def : defs) {
        QIcon icon = QIcon::fromTheme(QString::fromLatin1(def.themeIcon));
        if (icon.isNull() && def.action == ViewerAction::Open)
            icon = style()->standardIcon(QStyle::SP_DialogOpenButton);
        else if (icon.isNull())
            icon = def.action == ViewerAction::Print ? printerIcon() : glyphIcon(def.glyph);
        auto* act = new QAction(icon, QString(), this);
        // The caption becomes the hint; the buttons show icons only.
        act->setToolTip(def.caption);
        act->setStatusTip(def.caption);
        act->setData(int(def.action));
        connect(act, &QAction::triggered, this, Guarded([this, a = def.action] { actOpenExecute(a); }));
        m_actions.at(std::size_t(def.action)) = act;
    }
}

QAction* TfrmImageViewer_Mindora_Main::action(ViewerAction action) const {
    return m_actions.at(std::size_t(action));
}

void TfrmImageViewer_Mindora_Main::ResetTool() {
    if (!pnlToolC || !pnlToolMain)
        return;
    pnlToolMain->move((pnlToolC->width() - pnlToolMain->width()) / 2,
                      (pnlToolC->height() - pnlToolMain->height()) / 2);
}

void TfrmImageViewer_Mindora_Main::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    ResetTool();
}

void TfrmImageViewer_Mindora_Main::paintEvent(QPaintEvent* event) {
    QMainWindow::paintEvent(event);
    ResetTool();
}

bool TfrmImageViewer_Mindora_Main::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pnlToolC && event->type() == QEvent::Resize)
        ResetTool();
    else if (watched == btnRotateCustom && event->type() == QEvent::MouseButtonPress &&
             static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
        FinishRotate();
    return QMainWindow::eventFilter(watched, event);
}

ViewerMessage TfrmImageViewer_Mindora_Main::MyMessage(const ViewerMessage& message) {
    if (message.dwData == ViewerMessage::QueryStateTag) {
        // Only tests ask the viewer what it shows; any other process gets nothing.
        if (!m_answerStateQuery)
            return {};
        return ViewerMessage(ViewerMessage::QueryStateTag, ViewerMessage::ForPath(StateText()).data);
    }
    const std::optional<QString> path = message.text();
    if (!path)
        return {}; // no terminating zero inside the message: not a path of ours
    if (!isMaximized())
        showMaximized();
    raise();
    activateWindow();
    m_rtxt = *path;
    ShowImage(m_rtxt);
    return {};
}

QString TfrmImageViewer_Mindora_Main::StateText() const {
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    return QStringList{m_options.ConstCurImageFile, m_browser.selectedFile(),
                       QString::number(m_browser.files().size()), flag(!siteMain->isHidden()),
                       flag(isMaximized())}
        .join(u'\n');
}

namespace {
QImage readPicture(const QString& file) {
    QImageReader reader(file);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        throw AppError(QStringLiteral("无法读取图片“%1”：%2").arg(file, reader.errorString()));
    return image;
}
} // namespace

void TfrmImageViewer_Mindora_Main::loadIntoView(const QString& file) {
    showInView(readPicture(file));
}

void TfrmImageViewer_Mindora_Main::showInView(const QImage& image) {
    imgMain->image().setImage(image);
    imgMain->imageChanged();
}

void TfrmImageViewer_Mindora_Main::ShowImage(const QString& path) {
    // Until the next good load only the toolbar shows.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        siteMain->hide();
        return;
    }
    // A file that cannot be read leaves the picture, its folder and the state as they were.
    const QImage image = readPicture(path);
    siteMain->hide();
    {
        const UpdatesLock lock(imgMain);
        showInView(image);
        imgMain->fit();
        showZoomOnBar();
    }
    m_options.ConstCurImageFile = path;
    m_options.ConstCurImageDir = ImageFolderBrowser::FolderOf(path);
    {
        const UpdatesLock lock(imgMMain);
        m_browser.fillFromFolder(m_options.ConstCurImageDir);
        m_thumbModel->setFiles(m_browser.files());
        m_browser.selectExact(path);
        syncThumbnailSelection();
    }
    siteMain->show();
}

void TfrmImageViewer_Mindora_Main::showZoomOnBar() {
    const QSignalBlocker block(zoomBarMain);
    zoomBarMain->setValue(int(std::lround(imgMain->zoom())));
}

void TfrmImageViewer_Mindora_Main::syncThumbnailSelection() {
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
    m_imgState = TImageState::isNormal;
}

void TfrmImageViewer_Mindora_Main::actOpenExecute(ViewerAction action) {
    using A = ViewerAction;
    FinishRotate();
    ViewerImage& image = imgMain->image();
    // Opening, printing and stepping work on one merged picture; all but printing replace it.
    if (action == A::Open || action == A::Print || action == A::PreviousPicture || action == A::NextPicture) {
        image.merge();
        if (action != A::Print)
            image.clear();
        imgMain->imageChanged();
    }
    switch (action) {
    case A::Open: {
        const QString filter =
            QStringLiteral("图片文件 (*.png *.jpg *.jpeg *.bmp *.gif *.tif *.tiff *.webp);;"
                           "所有文件 (*)");
        ShowImage(QFileDialog::getOpenFileName(this, QStringLiteral("打开"),
                                               PictureFolderOr(m_options.ConstCurImageDir), filter));
        break;
    }
    case A::Print:
        printImage();
        break;
    case A::PreviousPicture:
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
        image.rotateQuarter(action == A::RotateCounterClockwise);
        imgMain->imageChanged();
        break;
    case A::RotateFreely:
        if (image.isEmpty())
            break;
        image.startFreeRotation();
        imgMain->setMouseMode(ImageView::MouseMode::Layers);
        imgMain->imageChanged();
        m_imgState = TImageState::isRotate;
        break;
    }
}

void TfrmImageViewer_Mindora_Main::printImage() {
    const QImage picture = imgMain->image().flattened();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_options.ConstCurImageFile);
    QPrintPreviewDialog preview(&printer, this);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [&picture](QPrinter* target) {
        if (picture.isNull())
            return;
        QPainter painter(target);
        const QRect page = painter.viewport();
        const QSize size = picture.size().scaled(page.size(), Qt::KeepAspectRatio);
        painter.setViewport(page.x() + (page.width() - size.width()) / 2, page.y(), size.width(),
                            size.height());
        painter.setWindow(picture.rect());
        painter.drawImage(0, 0, picture);
    });
    preview.exec();
}
