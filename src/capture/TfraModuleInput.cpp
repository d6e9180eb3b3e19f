/*
 * Implements the capture module. A tab widget holds one TfraCuoTi editor per question, each
 * wrapped in its own sheet widget, next to a fixed-width tool panel; an image slider takes the
 * tabs' place while no question is open. Screen captures, imported pictures or PDF pages, and
 * dropped files all arrive through CaptureBMP. Tool actions pass through RunTool to the current
 * page's ImageEditorOperations. The zoom slider and spin box mirror each other and the active
 * view, with m_syncingZoom stopping a value set by the program from zooming the view a second
 * time. m_pageHandlers switches page-change handling off during bulk removal and destruction.
 */
#include "capture/TfraModuleInput.h"

#include "capture/CaptureLayers.h"
#include "capture/FlowLayout.h"
#include "capture/ImageSlider.h"
#include "capture/PaperPictureSteps.h"
#include "capture/TfraCuoTi.h"
#include "capture/TfrmSaveOptions.h"
#include "core/AppPath.h"
#include "core/DataAccess.h"
#include "core/TIniOptions.h"
#include "core/TTiMu.h"
#include "paper/PaperTools.h"
#include "paper/PdfPaper.h"
#include "platform/desktop/ViewerClient.h"
#include "platform/imageview/ImageView.h"
#include "platform/imaging/ImageProcessing.h"
#include "platform/imaging/PictureLimits.h"
#include "ui/ErrorDisplay.h"
#include "ui/MessageBoxes.h"
#include "ui/PageCornersDialog.h"
#include "ui/PdfPageDialog.h"
#include "ui/ShellHelpers.h"
#include "ui/TfrmPublic_Progress.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScopeGuard>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QSvgRenderer>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>

namespace {
// Rounds halves to even, as the resampling sizes are rounded.
int roundHalfEven(double v) {
    // std::nearbyint uses the current rounding mode, which defaults to round-half-to-even. For
    // example, 250 px at 101 % gives 252.5, which rounds to 252, and 3.5 rounds to 4.
    return int(std::nearbyint(v));
}

// Resamples the view's picture to p percent of its bitmap size, with Lanczos3. When p is -1, the
// view's own zoom is used instead. For example, an 800×600 picture shown at zoom 75 becomes
// 600×450, and the view is then set back to 100 so that it looks the same on screen.
void ResizeViewImage(ImageView* view, int p) {
    LayeredImage& img = view->image();
    // The picture is flattened before it is measured, so the resample acts on one bitmap. An empty
    // picture returns after the flatten.
    img.flatten();
    if (img.isEmpty() || img.bitmap().isNull())
        return;
    const bool ownZoom = p == -1;
    if (ownZoom)
        p = int(std::lround(view->zoom()));
    const QSize s = img.bitmap().size();
    // The floor of one pixel keeps a thin picture from collapsing at a low percentage. For
    // example, 3 px at 10 % is 0.3, which rounds to 0 and is raised to 1.
    const int w = std::max(1, roundHalfEven(s.width() * double(p) / 100.0));
    const int h = std::max(1, roundHalfEven(s.height() * double(p) / 100.0));
    // A result of the same size skips the resampling pass, so a zoom of 100 leaves the bitmap as
    // it was.
    if (QSize(w, h) != s)
        img.applyProcessing([&](const QImage& b) {
            return ImageProcessing::Resample(b, w, h, ImageProcessing::ResampleFilter::Lanczos3);
        });
    // What the user saw is now the picture's real size, on every page so resized.
    if (ownZoom)
        view->setZoom(100);
}
} // namespace

TfraModuleInput::TfraModuleInput(QWidget* parent) : TfraModuleBase(parent) {
    setObjectName(QStringLiteral("fraModuleInput"));
    // The actions are built first, because the module bar and the tool panel look them up to put
    // them into buttons.
    buildActions();
    buildModuleBar();
    // Nothing to undo or redo before a question is open.
    toolAction(InputTool::Undo)->setEnabled(false);
    toolAction(InputTool::Redo)->setEnabled(false);

    splitterInput = new QSplitter(Qt::Horizontal, contentArea());
    splitterInput->setObjectName(QStringLiteral("splitterInput"));
    splitterInput->setChildrenCollapsible(false);
    m_center = new QWidget(splitterInput);
    auto* center = new QVBoxLayout(m_center);
    center->setContentsMargins(0, 0, 0, 0);
    pcInput = new QTabWidget(m_center);
    pcInput->setObjectName(QStringLiteral("pcInput"));
    pcInput->setTabPosition(QTabWidget::West);
    pcInput->setTabsClosable(true);
    pcInput->setMovable(true);
    imgSliderInput = new ImageSlider(m_center);
    imgSliderInput->setImageFiles(ImageSlider::InputPictureFiles());
    center->addWidget(pcInput);
    center->addWidget(imgSliderInput);
    // A close request goes through pcInputCanClose, which may ask and may refuse. Moving a tab
    // renumbers every caption through ResortItem, so the numbers follow the tab order.
    connect(pcInput, &QTabWidget::tabCloseRequested, this, Guarded(this, &TfraModuleInput::pcInputCanClose));
    connect(pcInput, &QTabWidget::currentChanged, this, Guarded([this] { pcInputChange(); }));
    connect(pcInput->tabBar(), &QTabBar::tabMoved, this, Guarded(this, &TfraModuleInput::ResortItem));

    // pcTool is created as a child of the splitter here, and ChangeToolPosition later moves it to
    // the left or the right of m_center.
    buildToolPanel();
    splitterInput->addWidget(m_center);
    // A picture or PDF file dropped anywhere on the module becomes a question.
    setAcceptDrops(true);
    contentLayout()->addWidget(splitterInput);
    // The panel starts on the right, which matches barItemHand starting unchecked.
    ChangeToolPosition(false);
}

TfraModuleInput::~TfraModuleInput() {
    // Pages go first, so that no page change is handled while the module is half gone.
    m_pageHandlers = false;
}

// ---------------------------------------------------------------- construction

void TfraModuleInput::buildActions() {
    // Registers the action in actlstModule with its tag and an object name; the name is what
    // actionNamed searches for.
    auto capture = [this](const char* name, const QString& caption, int tag) {
        QAction* a = addModuleAction(caption, tag);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    // Tags 0 to 5 are read by CaptureBMP. tag/2 picks the picture page (question, answer, annex),
    // an even tag replaces the picture and an odd tag joins onto it. For example, tag 3 goes to
    // the answer page and is joined.
    actCaptureTiMu = capture("actCaptureTiMu", QStringLiteral("截取题目（F2）"), 0);
    actCaptureCTiMu = capture("actCaptureCTiMu", QStringLiteral("拼接到题目（Ctrl+F2）"), 1);
    actCaptureDaAn = capture("actCaptureDaAn", QStringLiteral("截取答案（F3）"), 2);
    actCaptureCDaAn = capture("actCaptureCDaAn", QStringLiteral("拼接到答案（Ctrl+F3）"), 3);
    actCaptureAnnex = capture("actCaptureAnnex", QStringLiteral("截取附加内容（F5）"), 4);
    actCaptureCAnnex = capture("actCaptureCAnnex", QStringLiteral("拼接到附加内容（Ctrl+F5）"), 5);

    // These commands share tag 0 and are connected directly rather than through their tag.
    actSaveAll = capture("actSaveAll", QStringLiteral("保存全部（Ctrl+S）"), 0);
    actSaveAsItem = capture("actSaveAsItem", QStringLiteral("另存当前项（Shift+S）"), 0);
    actClearAll = capture("actClearAll", QStringLiteral("清空全部（Ctrl+D）"), 0);
    actOpenFile = capture("actOpenFile", QStringLiteral("打开图片（Ctrl+O）"), 0);
    actImportFile = capture("actImportFile", QStringLiteral("从文件导入"), 0);
    actOCR = capture("actOCR", QStringLiteral("文字识别（Ctrl+R）"), 0);
    actNew = capture("actNew", QStringLiteral("新建题目（Ctrl+N）"), 0);
    actOpenDir = capture("actOpenDir", QStringLiteral("打开文件夹（Ctrl+F）"), 0);
    // The dialogs of saving are framed by the popup events, so no capture starts on top of them.
    connect(actSaveAll, &QAction::triggered, this, Guarded([this] {
                PopupGuard guard(*this);
                SaveAll();
            }));
    connect(actSaveAsItem, &QAction::triggered, this, Guarded([this] {
                PopupGuard guard(*this);
                SaveAsItem();
            }));
    connect(actClearAll, &QAction::triggered, this, Guarded(this, &TfraModuleInput::actClearAllExecute));
    connect(actOpenFile, &QAction::triggered, this, Guarded(this, &TfraModuleInput::actOpenFileExecute));
    connect(actImportFile, &QAction::triggered, this, Guarded(this, &TfraModuleInput::actImportFileExecute));
    connect(actOCR, &QAction::triggered, this, Guarded(this, &TfraModuleInput::actOCRExecute));

    // Each tool gets an action whose tag is its InputTool value, and the action is stored at that
    // index in m_toolActions. A tool whose mode is otNone acts once; any other tool stays checked
    // while its mode is armed.
    for (const InputToolInfo& tool : InputTools()) {
        QAction* a = capture(tool.action, QString::fromUtf8(tool.caption), int(tool.tool));
        if (tool.buttonCaption)
            a->setIconText(QString::fromUtf8(tool.buttonCaption));
        a->setToolTip(ToolTipOf(tool.tool));
        // A tool that arms a mode stays pressed while the mode lasts.
        a->setCheckable(tool.mode != otNone);
        connect(a, &QAction::triggered, this, Guarded([this, t = tool.tool] { RunTool(t); }));
        // The ink tool's tooltip replaces the one set just above and adds the order in which the
        // paper steps should be run.
        if (tool.tool == InputTool::RemoveInk)
            a->setToolTip(ToolTipOf(tool.tool) + QStringLiteral("：") + PaperPictureSteps::OrderHint());
        // .at throws if a tool's value lies beyond the array.
        m_toolActions.at(std::size_t(tool.tool)) = a;
    }
}

// Searches linearly and returns the first action with that object name, or nullptr if there is
// none.
QAction* TfraModuleInput::actionNamed(const QString& name) const {
    for (QAction* a : actlstModule)
        if (a->objectName() == name)
            return a;
    return nullptr;
}

void TfraModuleInput::buildModuleBar() {
    btnOpenImage = new QToolButton(barModuleBase);
    btnOpenImage->setObjectName(QStringLiteral("btnOpenImage"));
    btnOpenImage->setText(QStringLiteral("打开图片（Ctrl+F）"));
    // The button triggers actOpenFile, so the button and the action share one handler.
    connect(btnOpenImage, &QToolButton::clicked, actOpenFile, &QAction::trigger);
    barModuleBase->addWidget(btnOpenImage);
    actImportFile->setToolTip(QStringLiteral("把图片文件或 PDF 的一页作为新题目（也可以把文件拖到这里）"));
    barModuleBase->addAction(actImportFile);

    menuCapture = new QMenu(QStringLiteral("截取错题"), this);
    menuCapture->setObjectName(QStringLiteral("menuCapture"));
    for (QAction* a : {actCaptureTiMu, actCaptureDaAn, actCaptureAnnex})
        menuCapture->addAction(a);
    menuCapture->addSeparator();
    for (QAction* a : {actCaptureCTiMu, actCaptureCDaAn, actCaptureCAnnex})
        menuCapture->addAction(a);
    menuCapture->addSeparator();
    // Starts checked. Only the checkable state is set here.
    barItemCaptureMinimize = menuCapture->addAction(QStringLiteral("截屏前最小化窗口"));
    barItemCaptureMinimize->setObjectName(QStringLiteral("barItemCaptureMinimize"));
    barItemCaptureMinimize->setCheckable(true);
    barItemCaptureMinimize->setChecked(true);
    auto* captureButton = new QToolButton(barModuleBase);
    captureButton->setText(QStringLiteral("截取错题"));
    captureButton->setMenu(menuCapture);
    captureButton->setPopupMode(QToolButton::InstantPopup);
    barModuleBase->addWidget(captureButton);

    for (QAction* a : {actSaveAll, actSaveAsItem, actClearAll, actOCR})
        barModuleBase->addAction(a);
    // Toggling this moves the tool panel to the other side and stores the choice, through
    // handChanged.
    barItemHand = barModuleBase->addAction(QStringLiteral("左手用户"));
    barItemHand->setObjectName(QStringLiteral("barItemHand"));
    barItemHand->setCheckable(true);
    barItemHand->setChecked(false);
    connect(barItemHand, &QAction::toggled, this, Guarded(this, &TfraModuleInput::handChanged));
    // The module bar offers no context menu and cannot be dragged.
    barModuleBase->setContextMenuPolicy(Qt::PreventContextMenu);
    barModuleBase->setMovable(false);
}

// The group's window title carries its caption, which the panel's title helper shows above it.
// toolBars keeps every group in the order it was created.
QWidget* TfraModuleInput::addToolGroup(const QString& caption) {
    auto* group = new QWidget(tsToolNormal);
    group->setWindowTitle(caption);
    toolBars << group;
    return group;
}

// setDefaultAction ties each button's text, icon, enabled state and checked state to the shared
// action, so RunTool and syncToolChecks only ever deal with actions. For example, disabling Undo
// greys its button.
QWidget* TfraModuleInput::addToolBar(const QString& caption, const QList<InputTool>& tools) {
    QWidget* group = addToolGroup(caption);
    // The buttons wrap into rows: every tool stays in sight in the narrow panel.
    auto* flow = new FlowLayout(group);
    for (InputTool tool : tools) {
        QAction* a = toolAction(tool);
        group->addAction(a);
        auto* button = new QToolButton(group);
        button->setDefaultAction(a);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        flow->addWidget(button);
    }
    return group;
}

void TfraModuleInput::buildToolPanel() {
    pcTool = new QTabWidget(splitterInput);
    pcTool->setObjectName(QStringLiteral("pcTool"));
    tsToolNormal = new QWidget(pcTool);
    tsToolManual = new QWidget(pcTool);
    pcTool->addTab(tsToolNormal, QStringLiteral("图片优化工具"));
    pcTool->addTab(tsToolManual, QStringLiteral("手工精细处理"));
    // The manual tab is hidden from the start, and InitModuleLayout hides it again.
    pcTool->setTabVisible(1, false);
    auto* panel = new QVBoxLayout(tsToolNormal);
    panel->setContentsMargins(2, 2, 2, 2);
    panel->setSpacing(2);

    // Adds the group's caption as a bold label and then the group itself, so the order of the
    // calls below is the order of the panel from the top.
    auto title = [&](QWidget* bar) {
        auto* label = new QLabel(bar->windowTitle(), tsToolNormal);
        label->setStyleSheet(QStringLiteral("font-weight: bold"));
        panel->addWidget(label);
        panel->addWidget(bar);
    };
    using T = InputTool;
    title(addToolBar(QStringLiteral("擦除工具"),
                     {T::BleachAll, T::DrawCoverBox, T::Eraser, T::Crop, T::DrawLine, T::DrawText}));
    title(addToolBar(QStringLiteral("常规工具栏"),
                     {T::SelectRegion, T::CopyObjects, T::Paste, T::Undo, T::Redo}));
    title(addToolBar(QStringLiteral("纸张工具"), {T::StraightenPage, T::RemoveInk}));
    lblPaperHint = new QLabel(PaperPictureSteps::OrderHint(), tsToolNormal);
    lblPaperHint->setObjectName(QStringLiteral("lblPaperHint"));
    panel->addWidget(lblPaperHint);
    title(addToolBar(QStringLiteral("漂白工具"),
                     {T::BleachCurrentPicture, T::BleachSelection, T::BleachUnselected, T::BoldFont}));
    title(addToolBar(QStringLiteral("层工具"), {T::SelectLayers, T::MergeLayers}));
    title(addToolBar(QStringLiteral("物体工具"),
                     {T::SelectObjects, T::DeleteSelectedObjects, T::DrawCurve, T::DrawArrow}));

    // 通用快捷工具: the fields the tools read.
    QWidget* fields = addToolGroup(QStringLiteral("通用快捷工具"));
    auto* form = new QFormLayout(fields);
    form->setContentsMargins(0, 0, 0, 0);
    // The ranges are an eraser of 2 to 300 (default 10), a line of 1 to 100 (default 2) and a font
    // of 8 to 500 (default 16). applyToolSettings later overwrites these defaults.
    auto spin = [&](const char* name, int lo, int hi, int value) {
        auto* s = new QSpinBox(fields);
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(lo, hi);
        s->setValue(value);
        return s;
    };
    barItemXiangPiWidth = spin("barItemXiangPiWidth", 2, 300, 10);
    barItemLineWidth = spin("barItemLineWidth", 1, 100, 2);
    barItemFontSize = spin("barItemFontSize", 8, 500, 16);
    barItemPenColor = new QComboBox(fields);
    barItemPenColor->setObjectName(QStringLiteral("barItemPenColor"));
    // The configuration keeps one of two pen colours.
    for (bool red : {false, true}) {
        QPixmap swatch(14, 14);
        swatch.fill(PenColorOf(red));
        // A grey outline keeps the black swatch visible on a dark skin.
        QPainter outline(&swatch);
        outline.setPen(QColor(0x99, 0x99, 0x99));
        outline.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
        barItemPenColor->addItem(QIcon(swatch), red ? QStringLiteral("红色") : QStringLiteral("黑色"));
    }
    barItemPenColor->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    form->addRow(QStringLiteral("橡皮宽度"), barItemXiangPiWidth);
    form->addRow(QStringLiteral("线宽"), barItemLineWidth);
    form->addRow(QStringLiteral("线条颜色"), barItemPenColor);
    form->addRow(QStringLiteral("字体"), barItemFontSize);
    title(fields);
    // Each field both stores its value and re-arms the current tool through fieldChanged, and
    // reports focus gained or lost through eventFilter.
    for (QSpinBox* s : {barItemXiangPiWidth, barItemLineWidth, barItemFontSize}) {
        connect(s, &QSpinBox::valueChanged, this, Guarded([this, s] { fieldChanged(s); }));
        watchFocus(s);
    }
    connect(barItemPenColor, &QComboBox::currentIndexChanged, this,
            Guarded(this, &TfraModuleInput::penColorChanged));

    // Builds a titled group holding one horizontal slider that starts at 0, with an optional label
    // in front of it.
    auto slider = [&](const QString& caption, const char* name, int lo, int hi, const QString& label) {
        QWidget* bar = addToolGroup(caption);
        auto* row = new QHBoxLayout(bar);
        row->setContentsMargins(0, 0, 0, 0);
        auto* s = new QSlider(Qt::Horizontal, bar);
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(lo, hi);
        s->setValue(0);
        if (!label.isEmpty())
            row->addWidget(new QLabel(label, bar));
        row->addWidget(s, 1);
        title(bar);
        return s;
    };
    // Brightness runs from -255 to 255 and contrast from 0 to 100. Either one acts only on the
    // active view, and a page change reads that view's own values back in
    // UpdateContrastBrightness.
    barItemTrackBarBright =
        slider(QStringLiteral("亮度"), "barItemTrackBarBright", -255, 255, QStringLiteral("亮   度"));
    barItemtrackBarContrast = slider(QStringLiteral("对比度"), "barItemtrackBarContrast", 0, 100, {});
    connect(barItemTrackBarBright, &QSlider::valueChanged, this, Guarded([this](int v) {
                if (ImageView* view = activeImageView())
                    view->setBrightness(v);
            }));
    connect(barItemtrackBarContrast, &QSlider::valueChanged, this, Guarded([this](int v) {
                if (ImageView* view = activeImageView())
                    view->setContrast(v);
            }));
    panel->addStretch(1);

    // Zoom controls below the bars.
    zoomBarTool = new QSlider(Qt::Horizontal, tsToolNormal);
    zoomBarTool->setObjectName(QStringLiteral("zoomBarTool"));
    zoomBarTool->setRange(10, 200);
    zoomBarTool->setValue(100);
    spinEdtZoom = new QSpinBox(tsToolNormal);
    spinEdtZoom->setObjectName(QStringLiteral("spinEdtZoom"));
    spinEdtZoom->setRange(10, 200);
    spinEdtZoom->setSingleStep(10);
    spinEdtZoom->setValue(100);
    spinEdtZoom->setSuffix(QStringLiteral("%"));
    btnToolChangeSize = new QToolButton(tsToolNormal);
    btnToolChangeSize->setDefaultAction(toolAction(InputTool::ResizeCurrentImages));
    btnToolChangeSize->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnTool_ChangeAllSize = new QToolButton(tsToolNormal);
    btnTool_ChangeAllSize->setDefaultAction(toolAction(InputTool::ResizeAllImages));
    btnTool_ChangeAllSize->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto* zoomRow = new QHBoxLayout;
    zoomRow->addWidget(zoomBarTool, 1);
    zoomRow->addWidget(spinEdtZoom);
    panel->addLayout(zoomRow);
    panel->addWidget(btnToolChangeSize);
    panel->addWidget(btnTool_ChangeAllSize);
    // The slider and the spin box mirror each other. The QSignalBlocker stops the mirrored control
    // from emitting again, which would call setViewZoom twice. m_syncingZoom, set by updateZoom,
    // skips the call altogether, because updateZoom applies the zoom itself afterwards.
    connect(zoomBarTool, &QSlider::valueChanged, this, Guarded([this](int v) {
                {
                    const QSignalBlocker block(spinEdtZoom);
                    spinEdtZoom->setValue(v);
                }
                if (!m_syncingZoom)
                    setViewZoom(v);
            }));
    connect(spinEdtZoom, &QSpinBox::valueChanged, this, Guarded([this](int v) {
                {
                    const QSignalBlocker block(zoomBarTool);
                    zoomBarTool->setValue(v);
                }
                if (!m_syncingZoom)
                    setViewZoom(v);
            }));
    // The fixed width, together with the disabled splitter handles in ChangeToolPosition, keeps
    // the panel at 330 px.
    pcTool->setFixedWidth(330);
    paintToolIcons();
}

// The early return on an unchanged colour makes repeated style or palette events cheap. Each icon
// is drawn from :/tools/<action name>.svg in the resources registered by Q_INIT_RESOURCE.
void TfraModuleInput::paintToolIcons() {
    Q_INIT_RESOURCE(ToolIcons);
    const QColor colour = palette().color(QPalette::WindowText);
    if (colour == m_iconColor)
        return;
    m_iconColor = colour;
    // Drawn large and scaled down by the buttons, so they stay sharp on scaled screens.
    constexpr int side = 48;
    for (const InputToolInfo& tool : InputTools()) {
        QSvgRenderer svg(QStringLiteral(":/tools/%1.svg").arg(QString::fromLatin1(tool.action)));
        // The premultiplied image starts transparent, so the SourceIn fill below colours only the
        // pixels the drawing covered, keeping their alpha.
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        svg.render(&painter);
        // The drawing is one colour: keep its shape, take the text colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), colour);
        painter.end();
        toolAction(tool.tool)->setIcon(QIcon(QPixmap::fromImage(image)));
    }
}

void TfraModuleInput::changeEvent(QEvent* event) {
    // A new skin brings its own text colour.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange)
        paintToolIcons();
    TfraModuleBase::changeEvent(event);
}

// Only tools that arm a mode are touched: the one whose mode equals the armed state is checked and
// the rest are unchecked. With no page open the state counts as otNone, so all of them end up
// unchecked.
void TfraModuleInput::syncToolChecks() {
    TfraCuoTi* item = CurItem();
    const TOTState state = item ? item->ops().ArmedTool() : otNone;
    for (const InputToolInfo& tool : InputTools())
        if (tool.mode != otNone)
            toolAction(tool.tool)->setChecked(state == tool.mode);
}

// Resets the panel to the optimisation tab and shows the slider in place of the tabs, without
// touching any open page.
void TfraModuleInput::InitModuleLayout() {
    pcTool->setCurrentWidget(tsToolNormal);
    pcTool->setTabVisible(1, false);
    pcInput->hide();
    imgSliderInput->show();
}

void TfraModuleInput::ChangeToolPosition(bool left) {
    // insertWidget moves the existing pcTool to index 0 or 1. The stretch factors then give all
    // spare width to m_center.
    splitterInput->insertWidget(left ? 0 : 1, pcTool);
    splitterInput->setStretchFactor(splitterInput->indexOf(m_center), 1);
    splitterInput->setStretchFactor(splitterInput->indexOf(pcTool), 0);
    // The tool panel keeps its width: the splitter refuses every resize.
    for (int i = 0; i < splitterInput->count(); ++i)
        splitterInput->handle(i)->setEnabled(false);
}

// ---------------------------------------------------------------- pages

TfraCuoTi* TfraModuleInput::CreateCuoTi() {
    // The sheet is the tab's page, with the editor as its direct child; GetItem finds the editor
    // there, and the tab deletes the sheet together with it.
    auto* sheet = new QWidget;
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* item = new TfraCuoTi(sheet);
    // A new ID and the directory "-1" make the page new, so Exist() stays false until its first
    // save.
    item->setTiMuID(NewID());
    item->setMuLuID(QStringLiteral("-1"));
    layout->addWidget(item);
    item->OnZoom = [this](double zoom) { updateZoom(zoom); };
    // Any change in a page's modified state renames every tab, so a " *" appears or disappears at
    // once.
    connect(item, &TfraCuoTi::modifiedChanged, this, &TfraModuleInput::ResortItem);
    // Only the current page's history drives the Undo and Redo buttons; a change on a hidden page
    // is ignored until that page is shown.
    connect(item, &TfraCuoTi::historyChanged, this, [this, item] {
        if (item == CurItem())
            updateUndoActions();
    });
    // A tool ends by itself too (Esc, a right click, a finished crop): its button follows.
    connect(&item->ops(), &ImageEditorOperations::stateChanged, this, [this, item] {
        if (item == CurItem())
            syncToolChecks();
    });
    item->InitLayout();
    // The caption "错题N" lasts only until pcInputChange below calls ResortItem, which renames every
    // tab "题目N".
    const int index = pcInput->addTab(sheet, QStringLiteral("错题%1").arg(pcInput->count() + 1));
    pcInput->setCurrentIndex(index);
    pcInputChange(); // also when the new page was already the current one
    return item;
}

// The page is created, added and made current before the load, so the stored question fills a page
// that is already visible.
TfraCuoTi* TfraModuleInput::CreateCuoTi(const QString& iid) {
    TfraCuoTi* item = CreateCuoTi();
    item->LoadTiMu(iid);
    return item;
}

TfraCuoTi* TfraModuleInput::GetItem(int index) const {
    // A negative index, such as -1 from currentIndex() with no tabs, gives no sheet and therefore
    // nullptr.
    QWidget* sheet = index >= 0 ? pcInput->widget(index) : nullptr;
    return sheet ? sheet->findChild<TfraCuoTi*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

TfraCuoTi* TfraModuleInput::CurItem() const {
    return GetItem(pcInput->currentIndex());
}

int TfraModuleInput::pageCount() const {
    return pcInput->count();
}

// The first page whose ID matches becomes current. If none matches, the current page stays as it
// was and the result is false.
bool TfraModuleInput::FindTiMu(const QString& iid) {
    for (int i = 0; i < pcInput->count(); ++i) {
        if (TfraCuoTi* item = GetItem(i); item && item->TiMuID() == iid) {
            pcInput->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

// Numbers the pages by their position, so a moved or closed tab renumbers the rest. For example, a
// modified second page reads "题目2 *".
void TfraModuleInput::ResortItem() {
    for (int i = 0; i < pcInput->count(); ++i) {
        TfraCuoTi* item = GetItem(i);
        // A page with unsaved changes says so, as editors do.
        const bool modified = item && item->modifiedForCaption();
        pcInput->setTabText(
            i, QStringLiteral("题目%1%2").arg(i + 1).arg(modified ? QStringLiteral(" *") : QString()));
    }
}

void TfraModuleInput::pcInputCanClose(int index) {
    // Skipped while pages are being torn down, or for an index the tab widget no longer has.
    if (!m_pageHandlers || index < 0 || index >= pcInput->count())
        return;
    // Every dialog below, and any dialog opened while saving, is framed by the popup events.
    PopupGuard guard(*this);
    TfraCuoTi* item = GetItem(index);
    if (item)
        item->ops().FinishTyping(); // text being typed counts as a change
    if (item && item->isModified()) {
        switch (askSaveDiscardCancel(QStringLiteral("关闭本题？未保存的修改将丢失。"))) {
        case SaveChoice::Save:
            // A failed or cancelled save keeps the page open.
            if (!saveItem(item))
                return;
            break;
        case SaveChoice::Discard:
            break;
        case SaveChoice::Cancel:
            return;
        }
    } else if (!AskYesNo(QStringLiteral("关闭本题？"))) {
        return;
    }
    // removeTab does not delete the page. The unique_ptr deletes the sheet when the method ends,
    // after pcInputChange has already run on the remaining tabs.
    std::unique_ptr<QWidget> sheet(pcInput->widget(index));
    pcInput->removeTab(index);
    pcInputChange();
}

// Brings the module in line with the current page: with no pages, the slider comes back and
// brightness and contrast reset to 0; otherwise, the zoom controls follow the active view and the
// sliders read its brightness and contrast. After that, the captions, the Undo and Redo state and
// the tool checks are refreshed.
void TfraModuleInput::pcInputChange() {
    if (!m_pageHandlers)
        return;
    if (pcInput->count() == 0) {
        imgSliderInput->show();
        pcInput->hide();
        InitContrastBrightness();
    } else {
        imgSliderInput->hide();
        pcInput->show();
        // A text page has no image view, so the zoom controls and sliders keep their last values.
        if (ImageView* view = activeImageView()) {
            updateZoom(view->zoom());
            UpdateContrastBrightness();
        }
    }
    // The close button sits on the active tab only.
    for (int i = 0; i < pcInput->count(); ++i)
        for (auto side : {QTabBar::LeftSide, QTabBar::RightSide})
            if (QWidget* b = pcInput->tabBar()->tabButton(i, side))
                b->setVisible(i == pcInput->currentIndex());
    ResortItem();
    updateUndoActions();
    syncToolChecks();
}

void TfraModuleInput::actClearAllExecute() {
    if (pcInput->count() > 0 && AskYesNo(QStringLiteral("是否确认要清空全部项？")))
        ClearAll();
}

// Removes every page without asking, even pages with unsaved changes; actClearAllExecute is the
// path that asks first.
void TfraModuleInput::ClearAll() {
    if (pcInput->count() == 0)
        return;
    // With page handling off, removing tab 0 again and again does not run pcInputChange for each
    // remaining page. The empty state is set once, below.
    m_pageHandlers = false;
    while (pcInput->count() > 0) {
        std::unique_ptr<QWidget> sheet(pcInput->widget(0));
        pcInput->removeTab(0);
    }
    m_pageHandlers = true;
    imgSliderInput->show();
    pcInput->hide();
    InitContrastBrightness();
    updateUndoActions();
    syncToolChecks();
}

// Both buttons are disabled when no picture is shown, whether because no page is open or because a
// text page is active.
void TfraModuleInput::updateUndoActions() {
    const ImageView* view = activeImageView();
    toolAction(InputTool::Undo)->setEnabled(view && view->image().canUndo());
    toolAction(InputTool::Redo)->setEnabled(view && view->image().canRedo());
}

// ---------------------------------------------------------------- captures

ImageView* TfraModuleInput::targetView(TfraCuoTi* item, int tag) const {
    // Picks the page by tag/2. For example, tags 4 and 5 give imgAnnex, and a tag of 6 or more
    // gives nullptr; CaptureBMP only passes tags 0 to 5.
    switch (tag / 2) {
    case 0:
        return item->imgTiMu;
    case 1:
        return item->imgDaAn;
    case 2:
        return item->imgAnnex;
    default:
        return nullptr;
    }
}

// A null picture, one that is too small, or a tag outside 0 to 5 is dropped without a message. Tag
// 0 always opens a new page; the other tags act on the current page.
void TfraModuleInput::CaptureBMP(const QImage& ibmp, int tag) {
    if (ibmp.isNull() || CaptureLayers::IsTooSmall(ibmp) || tag < 0 || tag > 5)
        return;
    if (tag == 0)
        CreateCuoTi();
    TfraCuoTi* item = CurItem();
    if (!item)
        return; // joins need an open question; the capture command refuses them before this
    ImageView* view = targetView(item, tag);
    if (tag % 2 == 0)
        CaptureLayers::ReplaceImage(view->image(), ibmp);
    else
        CaptureLayers::AppendImage(view->image(), ibmp);
    // The new piece can be dragged into place at once.
    view->setObjectMode(ImageView::ObjectMode::None);
    view->setMouseMode(ImageView::MouseMode::Layers);
    view->viewport()->update();
    // The keys act on the captured picture (1 bleaches it), not on a text box that had the focus.
    if (item->CurImg() == view)
        view->setFocus();
    syncToolChecks();
}

// ---------------------------------------------------------------- tools

ImageView* TfraModuleInput::activeImageView() const {
    TfraCuoTi* item = CurItem();
    return item ? item->CurImg() : nullptr;
}

bool TfraModuleInput::currentToolIsText() const {
    TfraCuoTi* item = CurItem();
    return item && item->State() == otText;
}

// The picture claims Esc only when the focus is on the active view or inside it, and the editor
// has something to cancel. Otherwise Esc is left to whoever else handles it.
bool TfraModuleInput::pictureTakesEsc(const QWidget* focus) const {
    TfraCuoTi* item = CurItem();
    ImageView* view = item ? item->CurImg() : nullptr;
    if (!view || !focus || (focus != view && !view->isAncestorOf(focus)))
        return false;
    return item->ops().HasSomethingToCancel();
}

void TfraModuleInput::RunTool(InputTool tool) {
    // A click toggles a mode button by itself; what counts is the mode the editor is in after.
    const auto showMode = qScopeGuard([this] { syncToolChecks(); });
    TfraCuoTi* item = CurItem();
    if (!item || !item->CurImg())
        return;
    ImageEditorOperations& ops = item->ops();
    // Text typed into a box on the picture is part of it before any tool acts.
    for (int i = 0; i < pcInput->count(); ++i)
        if (TfraCuoTi* page = GetItem(i))
            page->ops().FinishTyping();
    // Leaving the eraser for another tool clears its state; choosing the eraser again keeps it.
    if (ops.State() == otEraser && tool != InputTool::Eraser)
        ops.ClearEraser();
    // The pen colour is read from the combo box before every tool, so a colour change applies to
    // the next drawing.
    item->setPenColor(PenColorOf(barItemPenColor->currentIndex() == 1));
    switch (tool) {
    case InputTool::BleachAll:
        // Bleaches every open page, not only the current one.
        BleachAllItems();
        break;
    case InputTool::DrawCoverBox:
        ops.Draw_Ractangle();
        break;
    case InputTool::Eraser:
        ops.Eraser(barItemXiangPiWidth->value());
        break;
    case InputTool::Crop:
        ops.Crop();
        break;
    case InputTool::Undo:
        item->Undo();
        break;
    case InputTool::Redo:
        item->Redo();
        break;
    case InputTool::BleachCurrentPicture:
        ops.PiaoBaiSingle(item->CurImg());
        break;
    case InputTool::BleachSelection:
        ops.PiaoBai_Sel();
        break;
    case InputTool::BleachUnselected:
        ops.PiaoBai_Sel_Inverse();
        break;
    case InputTool::SelectObjects:
        ops.Obj_Sel();
        break;
    case InputTool::DeleteSelectedObjects:
        ops.Obj_Del();
        break;
    case InputTool::DrawLine:
        ops.Draw_Line(barItemLineWidth->value());
        break;
    case InputTool::DrawArrow:
        ops.Draw_Arrow(barItemLineWidth->value());
        break;
    case InputTool::DrawCurve:
        ops.Draw_PolyLine(barItemLineWidth->value());
        break;
    case InputTool::DrawText:
        ops.Draw_Text(barItemFontSize->value());
        break;
    case InputTool::ResizeCurrentImages:
        // -1 for the page means the current page; -1 for the zoom means each view's own zoom.
        ResizeImage(-1, -1);
        break;
    case InputTool::ResizeAllImages:
        ResizeAllImage();
        break;
    case InputTool::CopyObjects:
        ops.ObjCopy();
        break;
    case InputTool::Paste:
        PasteFromClipboard();
        break;
    case InputTool::SelectLayers:
        ops.SelLayer();
        break;
    case InputTool::SelectRegion:
        ops.SelRegion();
        break;
    case InputTool::MergeLayers:
        item->ImgMergeAll(item->CurImg());
        break;
    case InputTool::BoldFont:
        ops.BoldFont();
        break;
    case InputTool::StraightenPage:
        StraightenPage(item);
        break;
    case InputTool::RemoveInk:
        RemoveInk(item);
        break;
    }
}

// The corner dialog opens inside its own popup guard. A refusal from the paper tools becomes a
// warning, and the picture is left to PaperPictureSteps.
void TfraModuleInput::StraightenPage(TfraCuoTi* item) {
    try {
        PaperPictureSteps::StraightenPage(item->CurImg()->image(),
                                          [this](const QImage& photo, const PageCorners& found) {
                                              PopupGuard guard(*this);
                                              return PageCornersDialog::ask(this, photo, found);
                                          });
    } catch (const PaperTools::Refused& refused) {
        ShowWarning(QString::fromUtf8(refused.what()));
    }
}

void TfraModuleInput::RemoveInk(TfraCuoTi* item) {
    try {
        // The ink colours are read from the settings on every run, so a change there applies to
        // the next removal.
        const QList<InkColour> colours = InkColours::fromSetting(IniOptions().ParamInkColors);
        if (PaperPictureSteps::RemoveInk(item->CurImg()->image(), colours) ==
            PaperPictureSteps::Outcome::Bleached)
            ShowWarning(PaperPictureSteps::BleachedText());
    } catch (const PaperTools::Refused& refused) {
        ShowWarning(QString::fromUtf8(refused.what()));
    }
}

void TfraModuleInput::BleachAllItems() {
    // The progress advances once per tab, including a tab that has no editor.
    ProgressSession progress(QStringLiteral("开始漂白题目..."), pcInput->count());
    for (int i = 0; i < pcInput->count(); ++i) {
        if (TfraCuoTi* item = GetItem(i))
            item->ops().PiaoBai();
        progress.step();
    }
}

void TfraModuleInput::PasteFromClipboard() {
    TfraCuoTi* item = CurItem();
    if (!item)
        return;
    // The clipboard is tried in order: a picture is pasted as a picture, otherwise text becomes a
    // text object at the font-size field's size, and failing both the editor pastes its own copied
    // objects.
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    if (mime && mime->hasImage()) {
        item->ops().PastePic(qvariant_cast<QImage>(mime->imageData()));
    } else if (mime && mime->hasText()) {
        item->ops().ObjTextAdd(barItemFontSize->value(), mime->text());
    } else {
        item->ops().ObjPaste();
    }
}

// ---------------------------------------------------------------- zoom and size

void TfraModuleInput::updateZoom(double zoom) {
    // Rounds the zoom, so 87.6 becomes 88. The controls clamp a value outside 10 to 200: at a view
    // zoom of 350 they show 200, while setViewZoom(350) finds the view already at 350 and leaves
    // it alone.
    const int z = int(std::lround(zoom));
    m_syncingZoom = true;
    spinEdtZoom->setValue(z);
    zoomBarTool->setValue(z);
    m_syncingZoom = false;
    // The current view follows (a view's own zoom beyond the controls' range is kept).
    setViewZoom(z);
}

// Does nothing without an active view. A view at 87.6 showing 88 is left at 87.6.
void TfraModuleInput::setViewZoom(int zoom) {
    ImageView* view = activeImageView();
    // A view's own zoom that rounds to the shown value is left alone (wheel zoom keeps its steps).
    if (view && std::lround(view->zoom()) != zoom)
        view->setZoom(zoom);
}

// Resamples every picture of the chosen page, then sets the controls and the active view back to
// 100, because each picture now has its real size.
void TfraModuleInput::ResizeImage(int index, int myzoom) {
    TfraCuoTi* item = index == -1 ? CurItem() : GetItem(index);
    if (!item)
        return;
    for (ImageView* view : item->imageViews())
        ResizeViewImage(view, myzoom);
    updateZoom(100);
}

// Uses the active view's zoom for the pictures of every page. For example, at 50 every picture is
// halved. An exact 100 returns at once; 100.4 runs through, but every size it reaches is
// unchanged, so nothing is resampled.
void TfraModuleInput::ResizeAllImage() {
    ImageView* view = activeImageView();
    if (!view)
        return;
    const double p = view->zoom();
    if (p == 100.0)
        return;
    for (int i = 0; i < pcInput->count(); ++i)
        ResizeImage(i, int(std::lround(p)));
}

// Used when no page is open, so the sliders no longer show the values of a closed page.
void TfraModuleInput::InitContrastBrightness() {
    barItemtrackBarContrast->setValue(0);
    barItemTrackBarBright->setValue(0);
}

void TfraModuleInput::UpdateContrastBrightness() {
    if (ImageView* view = activeImageView()) {
        barItemtrackBarContrast->setValue(view->contrast());
        barItemTrackBarBright->setValue(view->brightness());
    }
}

// ---------------------------------------------------------------- saving

bool TfraModuleInput::SaveAll() {
    // With no pages this reports success without a message.
    if (pcInput->count() == 0)
        return true;
    // One directory is asked for, and only if some page is new. When no page is new the directory
    // stays empty, and every page receives that same argument.
    bool anyNew = false;
    for (int i = 0; i < pcInput->count(); ++i)
        if (TfraCuoTi* item = GetItem(i); item && !item->Exist())
            anyNew = true;
    QString destination;
    if (anyNew) {
        destination = askNewQuestionsDirectory();
        if (destination.isEmpty())
            return false;
    }
    for (int i = 0; i < pcInput->count(); ++i)
        if (TfraCuoTi* item = GetItem(i); item && !item->Save(destination))
            return false; // the pupil cancelled at this question: the ones after it stay unsaved
    ShowInfo(QStringLiteral("保存成功！"));
    // The success message appears only when every page has saved.
    return true;
}

QString TfraModuleInput::askNewQuestionsDirectory() {
    // An empty result means the pupil chose no directory; the warning says so, and the empty value
    // tells the caller to stop.
    const QString destination = SelectSaveDestination(this);
    if (destination.isEmpty())
        ShowWarning(QStringLiteral("保存没有成功！\n请指定要保存的目录！"));
    return destination;
}

bool TfraModuleInput::saveItem(TfraCuoTi* item) {
    // A page already stored saves into its own directory without asking; a new page asks for one.
    const QString destination = item->Exist() ? item->MuLuID() : askNewQuestionsDirectory();
    if (destination.isEmpty())
        return false;
    return item->Save(destination);
}

bool TfraModuleInput::confirmCloseAll() {
    // Every page is checked, and typing is finished on each one first, so the answer covers all of
    // them.
    bool anyModified = false;
    for (int i = 0; i < pcInput->count(); ++i)
        if (TfraCuoTi* item = GetItem(i)) {
            item->ops().FinishTyping(); // text being typed counts as a change
            anyModified = anyModified || item->isModified();
        }
    if (!anyModified)
        return true;
    PopupGuard guard(*this);
    switch (askSaveDiscardCancel(QStringLiteral("有题目还没有保存，是否保存？"))) {
    case SaveChoice::Save:
        // Saves all pages, not only the modified ones. The close goes ahead only if SaveAll
        // succeeds.
        return SaveAll();
    case SaveChoice::Discard:
        return true;
    case SaveChoice::Cancel:
        break;
    }
    return false;
}

// Runs inside the popup guard added by actSaveAsItem's connection. The directory is asked for
// first, even before the current page is looked up.
void TfraModuleInput::SaveAsItem() {
    if (pcInput->count() == 0)
        return;
    const QString destination = SelectSaveDestination(this);
    TfraCuoTi* item = CurItem();
    if (destination.isEmpty() || !item)
        return;
    // A new page is simply saved into the chosen directory; a stored page is copied there through
    // TTiMu::SaveAs, unless that is the directory it is already in.
    if (!item->Exist())
        item->Save(destination);
    else if (item->MuLuID() == destination)
        ShowWarning(QStringLiteral("当前题目在选取目录中已经存在，无法另存！"));
    else
        TTiMu::SaveAs(item->TiMuID(), destination);
}

// ---------------------------------------------------------------- other actions

ViewerSender& TfraModuleInput::viewer() {
    // An own ViewerClient is made and kept in m_ownViewer only when m_viewer is not set.
    if (!m_viewer) {
        m_ownViewer = std::make_unique<ViewerClient>(AppPath());
        m_viewer = m_ownViewer.get();
    }
    return *m_viewer;
}

void TfraModuleInput::actOpenFileExecute() {
    PopupGuard guard(*this);
    QString path;
    // When the ChooseImageFile hook is set, it replaces the file dialog.
    if (ChooseImageFile) {
        path = ChooseImageFile();
    } else {
        // Builds one pattern for every readable format plus PDF, and one entry per type. For
        // example, the formats png and pdf give "一般图像文件 (*.png *.pdf);;所有文件 (*.*);;PNG
        // (*.png);;PDF (*.pdf)".
        QStringList patterns;
        QStringList perType;
        // The viewer shows PDF exam papers page by page, as it shows pictures.
        QList<QByteArray> formats = QImageReader::supportedImageFormats();
        formats << QByteArrayLiteral("pdf");
        for (const QByteArray& f : formats) {
            patterns << QStringLiteral("*.") + QString::fromLatin1(f);
            perType
                << QStringLiteral("%1 (*.%2)").arg(QString::fromLatin1(f).toUpper(), QString::fromLatin1(f));
        }
        const QString filter =
            QStringLiteral("一般图像文件 (%1);;所有文件 (*.*);;").arg(patterns.join(u' ')) +
            perType.join(QStringLiteral(";;"));
        path = QFileDialog::getOpenFileName(this, QStringLiteral("打开图片"),
                                            PictureFolderOr(IniOptions().ConstCurImageDir), filter);
    }
    if (path.isEmpty())
        return;
    // The next dialog starts where this picture was found.
    IniOptions().ConstCurImageDir = QFileInfo(path).absolutePath();
    // The picture goes to the viewer; the pupil captures from there.
    if (!viewer().SendToViewer(path))
        ShowWarning(QStringLiteral("无法打开看图工具！"));
}

// The guard ends when the file dialog closes. The import then frames its own PDF page dialog.
void TfraModuleInput::actImportFileExecute() {
    QString path;
    {
        PopupGuard guard(*this);
        if (ChooseImportFile) {
            path = ChooseImportFile();
        } else {
            QStringList patterns{QStringLiteral("*.pdf")};
            for (const QByteArray& f : QImageReader::supportedImageFormats())
                patterns << QStringLiteral("*.") + QString::fromLatin1(f);
            path = QFileDialog::getOpenFileName(
                this, QStringLiteral("从文件导入"), PictureFolderOr(IniOptions().ConstCurImageDir),
                QStringLiteral("图片和 PDF 文件 (%1);;PDF 文件 (*.pdf);;所有文件 (*.*)")
                    .arg(patterns.join(u' ')));
        }
    }
    if (path.isEmpty())
        return;
    IniOptions().ConstCurImageDir = QFileInfo(path).absolutePath();
    ImportFile(path);
}

QString TfraModuleInput::TooManyPagesText() {
    return QStringLiteral("请将现有题目处理完毕后再继续采集！\r一次性采集过多，容易导致系统不稳定...");
}

// The page limit is checked before any reading. It returns false when it refuses or when nothing
// could be imported, which is what makes dropEvent stop.
bool TfraModuleInput::ImportFile(const QString& path) {
    if (pageCount() >= PictureLimits::CapturePagesMost) {
        // The message keeps \r in its text; the warning shown here uses \n instead.
        ShowWarning(TooManyPagesText().replace(u'\r', u'\n'));
        return false;
    }
    const QImage picture = importedPicture(path);
    if (picture.isNull())
        return false;
    // Tag 0 always makes a new page, so an import never overwrites the current question.
    CaptureBMP(picture, 0);
    showWhole(picture.size());
    return true;
}

// A phone photo is many times the screen: it opens whole, at the largest step of the zoom controls
// that shows all of it, not as a corner of the desk. A picture that fits keeps its real size.
void TfraModuleInput::showWhole(QSize picture) {
    // For example, a 4000×3000 photo in an 800×600 viewport fits at 0.2, so the zoom is 20 %. A
    // 3000×2000 photo in 900×500 fits at min(0.3, 0.25) = 0.25, which gives 25 and is cut to the
    // step below, 20. A fit of 0.04 gives 0 and is raised to the minimum of 10.
    ImageView* view = activeImageView();
    if (!view || picture.isEmpty())
        return;
    // The new page is laid out now rather than at the next turn of the event loop: its size counts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QSize room = view->viewport()->size();
    const double fits =
        std::min(double(room.width()) / picture.width(), double(room.height()) / picture.height());
    // A viewport that is not laid out yet has no size, and then the zoom is left alone.
    if (fits >= 1 || room.isEmpty())
        return;
    const int step = spinEdtZoom->singleStep();
    updateZoom(std::max(spinEdtZoom->minimum(), int(fits * 100) / step * step));
}

// Every refusal warns with the file name and the reason, then returns a null image. Choosing no
// PDF page also returns a null image, but without a warning.
QImage TfraModuleInput::importedPicture(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const auto refuse = [&name](const QString& why) {
        ShowWarning(QStringLiteral("无法导入“%1”：%2").arg(name, why));
        return QImage();
    };
    if (!QFileInfo(path).isFile())
        return refuse(QStringLiteral("文件不存在。"));
    // PDF files are recognised before any image reading. Pages are counted from 0, and the message
    // shows them counted from 1.
    if (PdfPaper::isPdfFile(path)) {
        try {
            const PdfPaper paper(path);
            std::optional<int> page;
            {
                PopupGuard guard(*this);
                page = PdfPageDialog::ask(this, paper);
            }
            if (!page)
                return {}; // the pupil chose no page
            // Sharp enough to read and to bleach, as a scan at 200 dpi is.
            const QImage rendered = paper.render(*page, 200);
            if (rendered.isNull())
                return refuse(QStringLiteral("PDF 的第 %1 页无法显示。").arg(*page + 1));
            return rendered;
        } catch (const PdfPaper::Refused& refused) {
            return refuse(QString::fromUtf8(refused.what()));
        }
    }
    QImageReader reader(path);
    // A phone photo stands as the phone held it.
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    if (picture.isNull())
        return refuse(QStringLiteral("它不是能读取的图片或 PDF 文件（%1）。").arg(reader.errorString()));
    // The same size check as CaptureBMP, done here so that a small picture gets a warning instead
    // of being dropped without one.
    if (CaptureLayers::IsTooSmall(picture))
        return refuse(
            QStringLiteral("图片太小（%1 × %2 像素）。").arg(picture.width()).arg(picture.height()));
    return picture;
}

namespace {
// The local files among what is dragged.
QStringList droppedFiles(const QMimeData* mime) {
    // Only URLs that point to local files are kept, so a drag carrying only web links gives an
    // empty list.
    QStringList files;
    if (mime && mime->hasUrls())
        for (const QUrl& url : mime->urls())
            if (url.isLocalFile())
                files << url.toLocalFile();
    return files;
}
} // namespace

// A drag is accepted only if it carries at least one local file; otherwise the drop is refused.
void TfraModuleInput::dragEnterEvent(QDragEnterEvent* event) {
    if (!droppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TfraModuleInput::dropEvent(QDropEvent* event) {
    const QStringList files = droppedFiles(event->mimeData());
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    // After the drop has ended: importing may ask (which PDF page) and the dragging program waits
    // for the drop's answer meanwhile.
    QTimer::singleShot(0, this, Guarded([this, files] {
                           // Files are imported in the order they were dropped. The first one that
                           // fails, or that hits the page limit, stops the rest.
                           for (const QString& file : files)
                               if (!ImportFile(file))
                                   break;
                       }));
}

// Recognition is left to the OnOCR hook, and needs an open page.
void TfraModuleInput::actOCRExecute() {
    if (CurItem()) {
        if (OnOCR)
            OnOCR();
    } else {
        ShowWarning(QStringLiteral("没有可识别的图片！"));
    }
}

// ---------------------------------------------------------------- tool-bar fields

void TfraModuleInput::applyToolSettings(int eraserWidth, int lineWidth, int fontSize, bool penColor) {
    barItemXiangPiWidth->setValue(eraserWidth);
    barItemLineWidth->setValue(lineWidth);
    barItemFontSize->setValue(fontSize);
    barItemPenColor->setCurrentIndex(penColor ? 1 : 0);
}

// Stores the field's value in the settings, then applies it to the current page. A new eraser
// width re-arms the armed eraser, and a new line width re-arms the armed line, arrow or curve. A
// new font size goes to ChangeFont. Both of the latter clear an armed eraser first.
void TfraModuleInput::fieldChanged(QSpinBox* field) {
    TIniOptions& o = IniOptions();
    TfraCuoTi* item = CurItem();
    const int v = field->value();
    if (field == barItemXiangPiWidth) {
        o.ParamWidthErazer = v;
        if (item && item->State() == otEraser)
            RunTool(InputTool::Eraser);
        return;
    }
    if (field == barItemLineWidth)
        o.ParamWidthLine = v;
    else
        o.ParamSizeFont = v;
    if (!item)
        return;
    if (item->State() == otEraser)
        item->ops().ClearEraser();
    if (field == barItemLineWidth) {
        switch (item->State()) {
        case otDraw_Arrow:
            RunTool(InputTool::DrawArrow);
            break;
        case otDraw_Line:
            RunTool(InputTool::DrawLine);
            break;
        case otDraw_Polyline:
            RunTool(InputTool::DrawCurve);
            break;
        default:
            break;
        }
    } else {
        item->ops().ChangeFont(v);
    }
}

// The stored value is true when the red pen is chosen.
void TfraModuleInput::penColorChanged() {
    IniOptions().ParamPenColor = barItemPenColor->currentIndex() == 1;
}

void TfraModuleInput::handChanged(bool left) {
    IniOptions().ParamLeftHand = left;
    ChangeToolPosition(left);
}

void TfraModuleInput::watchFocus(QSpinBox* field) {
    field->installEventFilter(this);
}

// Only focus entering or leaving the three spin boxes calls OnSetParam or OnExitSetParam. The
// event is always passed on, so the spin boxes still receive their focus.
bool TfraModuleInput::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        for (QSpinBox* s : {barItemXiangPiWidth, barItemLineWidth, barItemFontSize}) {
            if (watched != s)
                continue;
            const auto& handler = event->type() == QEvent::FocusIn ? OnSetParam : OnExitSetParam;
            if (handler)
                handler();
        }
    }
    return TfraModuleBase::eventFilter(watched, event);
}
