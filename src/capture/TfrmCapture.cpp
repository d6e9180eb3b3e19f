#include "capture/TfrmCapture.h"

#include "capture/CaptureScreens.h"
#include "ui/ErrorDisplay.h"
#include "ui/Magnifier.h"
#include "ui/MessageBoxes.h"

#include <QFileDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

TfrmCapture* frmCapture = nullptr;

namespace {
const QColor kDim(0, 0, 0, 90);
const QColor kBorder(0, 120, 215);
constexpr int kHandle = 8; // side of a handle's square

Qt::CursorShape cursorOver(CaptureSelection::Part part) {
    using Part = CaptureSelection::Part;
    switch (part) {
    case Part::Inside:
        return Qt::SizeAllCursor;
    case Part::TopLeft:
    case Part::BottomRight:
        return Qt::SizeFDiagCursor;
    case Part::TopRight:
    case Part::BottomLeft:
        return Qt::SizeBDiagCursor;
    case Part::Top:
    case Part::Bottom:
        return Qt::SizeVerCursor;
    case Part::Left:
    case Part::Right:
        return Qt::SizeHorCursor;
    default:
        return Qt::CrossCursor;
    }
}

// A line of white text centred on a dark rounded box.
void drawLabel(QPainter& p, const QRect& box, const QString& text) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 180));
    p.drawRoundedRect(box, 4, 4);
    p.setPen(Qt::white);
    p.drawText(box, Qt::AlignCenter, text);
}
} // namespace

// One screen's part of the frozen picture with the selection drawn over it: dimmed outside,
// bordered, with its handles and size; a magnifier follows the pointer while a drag runs. The
// primary screen's view fills the capture window; another screen's is a window over that screen.
class CaptureView : public QWidget {
public:
    CaptureView(TfrmCapture* owner, QWidget* parent, Qt::WindowFlags flags = {})
        : QWidget(parent, flags), m_owner(owner) {
        setCursor(Qt::CrossCursor);
        setMouseTracking(true); // the cursor shows what a press would take
    }
    // The top left corner of the view's screen in the picture.
    QPoint origin;
    // The part of the picture the view shows.
    QRect place() const { return QRect(origin, size()); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(rect(), m_owner->m_shot, m_owner->devicePixels(place()));
        const QRect sel = m_owner->m_selection.rect().translated(-origin);
        if (sel.isEmpty()) {
            p.fillRect(rect(), kDim);
            if (!m_owner->m_selection.dragging())
                drawHint(p);
            return;
        }
        QRegion outside(rect());
        outside -= sel;
        p.setClipRegion(outside);
        p.fillRect(rect(), kDim);
        p.setClipping(false);
        // The border lies just outside, so that the selection shows the screen as it is.
        p.setPen(QPen(kBorder, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(sel).adjusted(-1, -1, 1, 1));
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(kBorder);
        for (int part = int(CaptureSelection::Part::TopLeft); part <= int(CaptureSelection::Part::Left);
             ++part) {
            const QPoint c = CaptureSelection::handleCentre(sel, CaptureSelection::Part(part));
            p.drawRect(QRect(c - QPoint(kHandle / 2, kHandle / 2), QSize(kHandle, kHandle)));
        }
        drawSize(p, sel);
        if (m_owner->m_selection.dragging() && m_owner->m_dragView == this)
            drawMagnifier(p);
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::RightButton) {
            m_owner->reject();
            return;
        }
        if (e->button() != Qt::LeftButton)
            return;
        m_pointer = e->position().toPoint();
        m_owner->m_dragView = this;
        m_owner->m_selection.press(m_pointer + origin);
        m_owner->updateViews();
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        const QPoint at = e->position().toPoint() + origin;
        if (e->button() == Qt::LeftButton &&
            m_owner->m_selection.partAt(at) == CaptureSelection::Part::Inside) {
            m_owner->m_selection.release();
            m_owner->accept();
            return;
        }
        mousePressEvent(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        // A drag keeps reporting to the view it started in, also beyond its screen.
        m_pointer = e->position().toPoint();
        CaptureSelection& s = m_owner->m_selection;
        if (!s.dragging()) {
            setCursor(cursorOver(s.partAt(m_pointer + origin)));
            return;
        }
        if (s.moveTo(m_pointer + origin))
            m_owner->selectionChanged();
        m_owner->updateViews();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton || !m_owner->m_selection.dragging())
            return;
        mouseMoveEvent(e);
        m_owner->m_selection.release();
        m_owner->updateViews();
    }
    void wheelEvent(QWheelEvent* e) override { e->accept(); } // the wheel does nothing here
    void resizeEvent(QResizeEvent*) override { m_owner->updateBounds(); }
    void keyPressEvent(QKeyEvent* e) override {
        // A screen's own window passes the keys to the capture window.
        if (isWindow())
            m_owner->keyPressEvent(e);
        else
            QWidget::keyPressEvent(e);
    }

private:
    void drawHint(QPainter& p) {
        QFont f = font();
        f.setPointSizeF(f.pointSizeF() * 1.4);
        p.setFont(f);
        const QString& hint = m_owner->m_hint;
        QRect box = QFontMetrics(f).boundingRect(hint).adjusted(-20, -12, 20, 12);
        box.moveCenter(rect().center());
        drawLabel(p, box, hint);
    }
    void drawSize(QPainter& p, const QRect& sel) {
        const QSize pixels = m_owner->devicePixels(sel.translated(origin)).size();
        const QString text = QStringLiteral("%1 × %2").arg(pixels.width()).arg(pixels.height());
        p.setFont(font());
        QRect box = QFontMetrics(font()).boundingRect(text).adjusted(-6, -3, 6, 3);
        box.moveBottomLeft(sel.topLeft() - QPoint(0, 6));
        if (box.top() < 0) // no room above: inside the top left corner
            box.moveTopLeft(sel.topLeft() + QPoint(6, 6));
        drawLabel(p, box, text);
    }
    // The pixels around the pointer, enlarged, with the one under the pointer framed.
    void drawMagnifier(QPainter& p) {
        const qreal ratio = m_owner->m_shot.devicePixelRatio();
        const QPoint centre = (QPointF(m_pointer + origin) * ratio).toPoint();
        Magnifier::draw(p, m_owner->m_shot, centre, m_pointer, rect(), kBorder);
    }

    TfrmCapture* m_owner;
    QPoint m_pointer; // in the view's pixels
};

TfrmCapture::TfrmCapture(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_hint(HintText(0)) {
    setObjectName(QStringLiteral("frmCapture"));
    auto* primaryView = new CaptureView(this, this);
    img1 = primaryView;
    m_views << primaryView;
    pnlTool = new QWidget(img1);
    pnlTool->setObjectName(QStringLiteral("pnlTool"));
    pnlTool->setAutoFillBackground(true);
    btnSaveAs = new QPushButton(QStringLiteral("另存为"), pnlTool);
    btnCancel = new QPushButton(QStringLiteral("取消"), pnlTool);
    btnOK = new QPushButton(QStringLiteral("完成"), pnlTool);
    for (QPushButton* b : {btnSaveAs, btnCancel, btnOK}) {
        b->setMinimumSize(72, 32); // easy to hit
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
    }
    auto* row = new QHBoxLayout(pnlTool);
    row->setContentsMargins(4, 4, 4, 4);
    row->addWidget(btnSaveAs);
    row->addWidget(btnCancel);
    row->addWidget(btnOK);
    pnlTool->adjustSize();
    pnlTool->hide();
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnSaveAs, &QPushButton::clicked, this, Guarded(this, &TfrmCapture::saveAs));
    chooseSaveFile = [](QWidget* parent) {
        return QFileDialog::getSaveFileName(
            parent, QStringLiteral("另存为"), QString(),
            QStringLiteral("PNG 图片 (*.png);;JPEG 图片 (*.jpg *.jpeg);;BMP 图片 (*.bmp)"));
    };
    // The window covers the primary screen exactly.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        setScreen(screen);
        setGeometry(screen->geometry());
    }
    // A Wayland client cannot place its window; the compositor gives it the whole screen instead.
    if (QGuiApplication::platformName() == QLatin1String("wayland"))
        setWindowState(Qt::WindowFullScreen);
    img1->setGeometry(rect());
    placeViews();
    if (!frmCapture)
        frmCapture = this;
}

TfrmCapture::~TfrmCapture() {
    if (frmCapture == this)
        frmCapture = nullptr;
}

namespace {
QList<QRect> screenGeometries(const QList<QScreen*>& screens) {
    QList<QRect> geometries;
    for (const QScreen* s : screens)
        geometries << s->geometry();
    return geometries;
}
} // namespace

QImage TfrmCapture::GrabScreens() {
    const QList<QScreen*> screens = QGuiApplication::screens();
    qreal ratio = 1.0;
    for (const QScreen* s : screens)
        ratio = std::max(ratio, s->devicePixelRatio());
    const QList<QRect> places = CaptureScreens::Places(screenGeometries(screens));
    const QRect desktop = CaptureScreens::Desktop(places);
    // On a scaled desktop the picture keeps the screens' own pixels, not the smaller logical size.
    const QSize logical = desktop.size().isEmpty() ? QSize(1, 1) : desktop.size();
    QImage all((QSizeF(logical) * ratio).toSize(), QImage::Format_RGB32);
    all.fill(Qt::black);
    {
        QPainter p(&all);
        for (int i = 0; i < screens.size(); ++i) {
            const QPixmap shot = screens[i]->grabWindow(0); // the pointer is not drawn
            p.drawPixmap(QRectF(CaptureScreens::DevicePixels(places[i], ratio)), shot, QRectF(shot.rect()));
        }
    }
    all.setDevicePixelRatio(ratio);
    return all;
}

void TfrmCapture::Init() {
    Init(GrabScreens());
}

void TfrmCapture::placeViews() {
    const QList<QScreen*> screens = QGuiApplication::screens();
    const QList<QRect> places = CaptureScreens::Places(screenGeometries(screens));
    QScreen* primary = QGuiApplication::primaryScreen();
    const bool wayland = QGuiApplication::platformName() == QLatin1String("wayland");
    int next = 1;
    for (int i = 0; i < screens.size(); ++i) {
        if (screens[i] == primary) {
            m_views.first()->origin = places[i].topLeft();
            continue;
        }
        if (next == m_views.size()) {
            m_views << new CaptureView(this, this,
                                       Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
            m_views.last()->setObjectName(QStringLiteral("screenView%1").arg(next));
        }
        CaptureView* view = m_views[next++];
        view->origin = places[i].topLeft();
        view->setScreen(screens[i]);
        view->setGeometry(screens[i]->geometry());
        // As the capture window itself: the compositor makes it cover its own output.
        if (wayland)
            view->setWindowState(Qt::WindowFullScreen);
    }
    while (m_views.size() > next)
        delete m_views.takeLast();
}

QList<QWidget*> TfrmCapture::screenViews() const {
    return {m_views.begin(), m_views.end()};
}

void TfrmCapture::updateViews() {
    for (CaptureView* view : m_views)
        view->update();
}

void TfrmCapture::updateBounds() {
    // Only what the views show can be selected.
    QRect shown;
    for (const CaptureView* view : m_views)
        shown |= view->place();
    const QRect picture(QPoint(0, 0), m_shot.deviceIndependentSize().toSize());
    m_selection.setBounds(picture.intersected(shown));
}

QString TfrmCapture::HintText(int tag) {
    static const char* const kinds[] = {"题目", "答案", "附加内容"};
    return QStringLiteral("拖动鼠标框选%1　Enter 完成　Esc 取消")
        .arg(QString::fromUtf8(kinds[std::clamp(tag, 0, 5) / 2]));
}

void TfrmCapture::setTag(int tag) {
    m_hint = HintText(tag);
    updateViews();
}

void TfrmCapture::Init(const QImage& screenshot) {
    m_shot = screenshot.convertToFormat(QImage::Format_RGB32);
    m_selection.clear();
    m_dragView = nullptr;
    placeViews();
    updateBounds();
    pnlTool->hide();
    img1->setGeometry(rect());
    updateViews();
}

QRect TfrmCapture::devicePixels(const QRect& logical) const {
    return CaptureScreens::DevicePixels(logical, m_shot.devicePixelRatio());
}

void TfrmCapture::setSelectionRect(const QRect& rect) {
    m_selection.setRect(rect);
    selectionChanged();
    updateViews();
}

QImage TfrmCapture::selection() const {
    if (m_selection.isEmpty())
        return {};
    QImage picture = m_shot.copy(devicePixels(m_selection.rect()).intersected(m_shot.rect()));
    picture.setDevicePixelRatio(1.0); // the question keeps every pixel at its own size
    return picture;
}

void TfrmCapture::clear() {
    m_shot = QImage();
    m_selection.clear();
}

QPoint TfrmCapture::ToolPanelPosition(const QRect& selection, QSize panelSize, const QRect& screen) {
    // Clear of the border and the handles around the selection.
    constexpr int gap = kHandle / 2 + 4;
    const auto onScreenX = [&](int x) {
        return std::clamp(x, screen.left(), std::max(screen.left(), screen.right() + 1 - panelSize.width()));
    };
    const int x = onScreenX(selection.right() + 1 - panelSize.width());
    const int below = selection.bottom() + 1 + gap;
    if (below + panelSize.height() <= screen.bottom() + 1)
        return {x, below};
    const int above = selection.top() - gap - panelSize.height();
    if (above >= screen.top())
        return {x, above};
    // The selection fills the screen from top to bottom: in its bottom right corner.
    const int bottom = std::min(selection.bottom(), screen.bottom()) + 1;
    return {onScreenX(std::min(selection.right(), screen.right()) + 1 - gap - panelSize.width()),
            std::max(screen.top(), bottom - gap - panelSize.height())};
}

void TfrmCapture::selectionChanged() {
    // The panel goes on the screen that shows most of the selection.
    const QRect sel = m_selection.rect();
    CaptureView* host = m_views.first();
    qint64 most = -1;
    for (CaptureView* view : m_views) {
        const QRect common = view->place().intersected(sel);
        const qint64 area = common.isEmpty() ? 0 : qint64(common.width()) * common.height();
        if (area > most) {
            most = area;
            host = view;
        }
    }
    if (pnlTool->parentWidget() != host)
        pnlTool->setParent(host);
    pnlTool->move(ToolPanelPosition(sel.translated(-host->origin), pnlTool->size(), host->rect()));
    pnlTool->show();
    pnlTool->raise();
}

void TfrmCapture::saveAs() {
    const QImage picture = selection();
    if (picture.isNull())
        return;
    const QString file = chooseSaveFile ? chooseSaveFile(this) : QString();
    if (!file.isEmpty()) {
        QImageWriter writer(file); // the format follows the file name's extension
        if (!writer.write(picture))
            throw std::runtime_error(
                QStringLiteral("图片保存失败：%1").arg(writer.errorString()).toStdString());
    }
    reject(); // the picture is not passed on
}

void TfrmCapture::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        reject();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !m_selection.isEmpty()) {
        event->accept();
        accept();
        return;
    }
    QPoint step;
    switch (event->key()) {
    case Qt::Key_Left:
        step = {-1, 0};
        break;
    case Qt::Key_Right:
        step = {1, 0};
        break;
    case Qt::Key_Up:
        step = {0, -1};
        break;
    case Qt::Key_Down:
        step = {0, 1};
        break;
    default:
        QDialog::keyPressEvent(event);
        return;
    }
    event->accept();
    const bool changed = event->modifiers() & Qt::ShiftModifier ? m_selection.resizeBy(step.x(), step.y())
                                                                : m_selection.nudge(step.x(), step.y());
    if (changed) {
        selectionChanged();
        updateViews();
    }
}

void TfrmCapture::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    img1->setGeometry(rect());
    // Windows of their own: shown and hidden with the capture window.
    for (CaptureView* view : m_views)
        if (view->isWindow())
            view->show();
    updateBounds();
    raise();
    activateWindow();
}

void TfrmCapture::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    img1->setGeometry(rect()); // a compositor sizes a whole-screen window only once it is shown
}

void TfrmCapture::hideEvent(QHideEvent* event) {
    for (CaptureView* view : m_views)
        if (view->isWindow())
            view->hide();
    QDialog::hideEvent(event);
}
