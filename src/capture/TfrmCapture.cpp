#include "capture/TfrmCapture.h"

#include "ui/ErrorDisplay.h"
#include "ui/MessageBoxes.h"

#include <QCursor>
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
constexpr int kHandle = 8;      // side of a handle's square
constexpr int kLoupeCells = 15; // pixels of the picture the magnifier shows across
constexpr int kLoupeZoom = 8;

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

// The frozen picture with the selection drawn over it: dimmed outside, bordered, with its handles
// and size; a magnifier follows the pointer while a drag runs.
class CaptureView : public QWidget {
public:
    explicit CaptureView(TfrmCapture* owner) : QWidget(owner), m_owner(owner) {
        setCursor(Qt::CrossCursor);
        setMouseTracking(true); // the cursor shows what a press would take
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QPoint origin = m_owner->m_origin;
        p.drawImage(rect(), m_owner->m_shot, m_owner->devicePixels(QRect(origin, size())));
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
        if (m_owner->m_selection.dragging())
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
        m_owner->m_selection.press(m_pointer + m_owner->m_origin);
        update();
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        const QPoint at = e->position().toPoint() + m_owner->m_origin;
        if (e->button() == Qt::LeftButton &&
            m_owner->m_selection.partAt(at) == CaptureSelection::Part::Inside) {
            m_owner->m_selection.release();
            m_owner->accept();
            return;
        }
        mousePressEvent(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        m_pointer = e->position().toPoint();
        CaptureSelection& s = m_owner->m_selection;
        if (!s.dragging()) {
            setCursor(cursorOver(s.partAt(m_pointer + m_owner->m_origin)));
            return;
        }
        if (s.moveTo(m_pointer + m_owner->m_origin))
            m_owner->selectionChanged();
        update();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton || !m_owner->m_selection.dragging())
            return;
        mouseMoveEvent(e);
        m_owner->m_selection.release();
        update();
    }
    void wheelEvent(QWheelEvent* e) override { e->accept(); } // the wheel does nothing here

private:
    void drawHint(QPainter& p) {
        QFont f = font();
        f.setPointSizeF(f.pointSizeF() * 1.4);
        p.setFont(f);
        const QString hint = TfrmCapture::HintText();
        QRect box = QFontMetrics(f).boundingRect(hint).adjusted(-20, -12, 20, 12);
        box.moveCenter(rect().center());
        drawLabel(p, box, hint);
    }
    void drawSize(QPainter& p, const QRect& sel) {
        const QSize pixels = m_owner->devicePixels(sel.translated(m_owner->m_origin)).size();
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
        const QPoint centre = (QPointF(m_pointer + m_owner->m_origin) * ratio).toPoint();
        const QRect source(centre - QPoint(kLoupeCells / 2, kLoupeCells / 2),
                           QSize(kLoupeCells, kLoupeCells));
        const int side = kLoupeCells * kLoupeZoom;
        QRect loupe(m_pointer + QPoint(24, 24), QSize(side, side));
        if (loupe.right() > width())
            loupe.moveRight(m_pointer.x() - 24);
        if (loupe.bottom() > height())
            loupe.moveBottom(m_pointer.y() - 24);
        p.fillRect(loupe, Qt::black);
        p.drawImage(loupe, m_owner->m_shot.copy(source));
        const QRect cell(loupe.topLeft() + QPoint(kLoupeCells / 2, kLoupeCells / 2) * kLoupeZoom,
                         QSize(kLoupeZoom, kLoupeZoom));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(kBorder, 1));
        p.drawRect(cell);
        p.setPen(QPen(Qt::white, 2));
        p.drawRect(loupe);
    }

    TfrmCapture* m_owner;
    QPoint m_pointer; // in the view's pixels
};

TfrmCapture::TfrmCapture(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmCapture"));
    img1 = new CaptureView(this);
    pnlTool = new QWidget(this);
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
    if (QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(screen->geometry());
    // A Wayland client cannot place its window; the compositor gives it the whole screen instead.
    if (QGuiApplication::platformName() == QLatin1String("wayland"))
        setWindowState(Qt::WindowFullScreen);
    img1->setGeometry(rect());
    updateBounds();
    if (!frmCapture)
        frmCapture = this;
}

TfrmCapture::~TfrmCapture() {
    if (frmCapture == this)
        frmCapture = nullptr;
}

QImage TfrmCapture::GrabScreens() {
    const QList<QScreen*> screens = QGuiApplication::screens();
    QRect desktop;
    qreal ratio = 1.0;
    for (QScreen* s : screens) {
        desktop |= s->geometry();
        ratio = std::max(ratio, s->devicePixelRatio());
    }
    // On a scaled desktop the picture keeps the screens' own pixels, not the smaller logical size.
    const QSize logical = desktop.size().isEmpty() ? QSize(1, 1) : desktop.size();
    QImage all((QSizeF(logical) * ratio).toSize(), QImage::Format_RGB32);
    all.fill(Qt::black);
    {
        QPainter p(&all);
        for (QScreen* s : screens) {
            const QPixmap shot = s->grabWindow(0); // the pointer is not drawn
            const QRectF place(QPointF(s->geometry().topLeft() - desktop.topLeft()) * ratio,
                               QSizeF(s->geometry().size()) * ratio);
            p.drawPixmap(place, shot, QRectF(shot.rect()));
        }
    }
    all.setDevicePixelRatio(ratio);
    return all;
}

void TfrmCapture::Init() {
    QRect desktop;
    for (QScreen* s : QGuiApplication::screens())
        desktop |= s->geometry();
    Init(GrabScreens());
    const QScreen* primary = QGuiApplication::primaryScreen();
    m_origin = primary ? primary->geometry().topLeft() - desktop.topLeft() : QPoint();
    updateBounds();
}

void TfrmCapture::updateBounds() {
    // Only what the window shows can be selected.
    const QRect picture(QPoint(0, 0), m_shot.deviceIndependentSize().toSize());
    m_selection.setBounds(picture.intersected(QRect(m_origin, size())));
}

QString TfrmCapture::HintText() {
    return QStringLiteral("拖动鼠标框选题目　Enter 完成　Esc 取消");
}

void TfrmCapture::Init(const QImage& screenshot) {
    m_shot = screenshot.convertToFormat(QImage::Format_RGB32);
    m_origin = QPoint();
    m_selection.clear();
    updateBounds();
    pnlTool->hide();
    img1->setGeometry(rect());
    img1->update();
}

QRect TfrmCapture::devicePixels(const QRect& logical) const {
    const qreal r = m_shot.devicePixelRatio();
    return QRectF(QPointF(logical.topLeft()) * r, QSizeF(logical.size()) * r).toAlignedRect();
}

void TfrmCapture::setSelectionRect(const QRect& rect) {
    m_selection.setRect(rect);
    selectionChanged();
    img1->update();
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

QPoint TfrmCapture::ToolPanelPosition(QPoint pointer, QSize panelSize, QSize screenSize) {
    int x = pointer.x();
    int y = pointer.y();
    if (x < panelSize.width())
        x = panelSize.width() + 18;
    if (y + panelSize.height() > screenSize.height())
        y = screenSize.height() - panelSize.height();
    return {x - panelSize.width(), y};
}

void TfrmCapture::selectionChanged() {
    const QPoint pointer = mapFromGlobal(QCursor::pos());
    pnlTool->move(ToolPanelPosition(pointer, pnlTool->size(), size()));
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
        img1->update();
    }
}

void TfrmCapture::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    img1->setGeometry(rect());
    updateBounds();
    raise();
    activateWindow();
}
