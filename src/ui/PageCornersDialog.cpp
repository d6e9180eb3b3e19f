/*
 * A dialog in which the user drags or nudges four handles onto a page's corners in a photo, and
 * which returns those corners on OK. The dialog holds the photo and the corners in photo pixels.
 * The CornersView inside it reads them through its owner, maps them to view coordinates with a
 * scale and a centring offset, and changes them only through moveCorner, which clamps them into
 * the photo. Dragging, the arrow keys and Tab act on the chosen corner, and Reset restores the
 * starting corners. ask runs the dialog modally and gives no corners when it is cancelled.
 */
#include "ui/PageCornersDialog.h"

#include "ui/ErrorDisplay.h"
#include "ui/Magnifier.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
const QColor kLine(0, 120, 215);
const QColor kDim(0, 0, 0, 110);
constexpr qreal kHandleRadius = 7;
// Larger than the drawn radius, so a press just outside a handle's circle still takes it.
constexpr qreal kGrabRadius = 16; // how near a press must be to take a handle
// Room around the photo, so that a handle on the photo's edge shows whole and can be taken.
constexpr int kMargin = 12;
} // namespace

// The photo fitted into the view (never enlarged), the page's outline between the four corners,
// the desk outside it dimmed, and the corners as round handles.
class CornersView : public QWidget {
public:
    explicit CornersView(PageCornersDialog* owner) : QWidget(owner), m_owner(owner) {
        setObjectName(QStringLiteral("cornersView"));
        setFocusPolicy(Qt::StrongFocus);
        setMouseTracking(true);
        setMinimumSize(320, 240);
    }
    // Photo pixels to view pixels and back.
    qreal scale() const {
        const QSize photo = m_owner->m_photo.size();
        // An empty photo keeps the scale at 1, so nothing is divided by zero.
        if (photo.isEmpty())
            return 1;
        // The smaller of the two fitting ratios, capped at 1. A 2000×1000 photo in a 1024×536 view
        // gives (1024−24)/2000 = 0.5 and (536−24)/1000 = 0.512, so the scale is 0.5.
        return std::min({1.0, (width() - 2 * kMargin) / qreal(photo.width()),
                         (height() - 2 * kMargin) / qreal(photo.height())});
    }
    QPointF offset() const {
        const QSizeF shown = QSizeF(m_owner->m_photo.size()) * scale();
        // Centres the shown photo; along the direction that limits the fit, the offset is exactly
        // the margin.
        return QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2);
    }
    QPointF toScreen(QPointF photo) const { return offset() + photo * scale(); }
    QPointF toPhoto(QPointF screen) const { return (screen - offset()) / scale(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x40, 0x40, 0x40));
        const QRectF shown(offset(), QSizeF(m_owner->m_photo.size()) * scale());
        // The cached pixmap is rescaled only when the shown size changes, for example on a resize,
        // not on every corner move.
        if (m_shown.size() != shown.size().toSize())
            m_shown = QPixmap::fromImage(m_owner->m_photo.scaled(shown.size().toSize(), Qt::IgnoreAspectRatio,
                                                                 Qt::SmoothTransformation));
        p.drawPixmap(shown.topLeft(), m_shown);

        QPolygonF page;
        for (int i = 0; i < 4; ++i)
            page << m_owner->cornerOnScreen(i);
        QPainterPath desk;
        desk.addRect(shown);
        QPainterPath inside;
        inside.addPolygon(page);
        inside.closeSubpath();
        p.setRenderHint(QPainter::Antialiasing);
        // Subtracting the page polygon from the photo rectangle dims only the desk, and nothing
        // outside the photo.
        p.fillPath(desk.subtracted(inside), kDim);
        p.setPen(QPen(kLine, 2));
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(page);
        for (int i = 0; i < 4; ++i) {
            // The chosen corner is drawn in inverted colours.
            const bool chosen = i == m_owner->m_chosen;
            p.setPen(QPen(chosen ? kLine : Qt::white, 2));
            p.setBrush(chosen ? Qt::white : kLine);
            p.drawEllipse(page[i], kHandleRadius, kHandleRadius);
        }
        if (m_dragged >= 0) {
            const QPointF corner = m_owner->m_corners.points[std::size_t(m_dragged)];
            // The loupe enlarges the photo pixel under the dragged corner and is placed beside its
            // handle, inside the view.
            Magnifier::draw(p, m_owner->m_photo, corner.toPoint(), page[m_dragged].toPoint(), rect(), kLine);
        }
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton)
            return;
        const QPointF at = e->position();
        int nearest = -1;
        // Only handles within the grab radius qualify, and the nearest wins. With <=, of two
        // handles at equal distance the later one wins.
        qreal best = kGrabRadius;
        for (int i = 0; i < 4; ++i) {
            const QPointF d = m_owner->cornerOnScreen(i) - at;
            const qreal distance = std::hypot(d.x(), d.y());
            if (distance <= best) {
                best = distance;
                nearest = i;
            }
        }
        if (nearest < 0)
            return;
        m_dragged = nearest;
        m_owner->m_chosen = nearest;
        // The handle keeps its place under the pointer: a press off its centre does not make it jump.
        m_grab = m_owner->cornerOnScreen(nearest) - at;
        update();
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        // Without a drag, moving only changes the cursor over a handle.
        if (m_dragged < 0) {
            bool over = false;
            for (int i = 0; i < 4; ++i) {
                const QPointF d = m_owner->cornerOnScreen(i) - e->position();
                over = over || std::hypot(d.x(), d.y()) <= kGrabRadius;
            }
            setCursor(over ? Qt::SizeAllCursor : Qt::ArrowCursor);
            return;
        }
        // The grab offset is added before converting to photo pixels, and moveCorner clamps the
        // result into the photo.
        m_owner->moveCorner(m_dragged, toPhoto(e->position() + m_grab));
        update();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton || m_dragged < 0)
            return;
        // The release position is applied as a last move before the drag ends.
        mouseMoveEvent(e);
        m_dragged = -1;
        update();
    }
    void keyPressEvent(QKeyEvent* e) override {
        // The arrows move the chosen corner by one photo pixel (ten with Shift); Tab goes to the next corner.
        const qreal step = e->modifiers() & Qt::ShiftModifier ? 10 : 1;
        QPointF by;
        switch (e->key()) {
        case Qt::Key_Left:
            by = {-step, 0};
            break;
        case Qt::Key_Right:
            by = {step, 0};
            break;
        case Qt::Key_Up:
            by = {0, -step};
            break;
        case Qt::Key_Down:
            by = {0, step};
            break;
        default:
            // Other keys are ignored here and pass on to the dialog, so Enter and Esc still reach
            // OK and Cancel.
            QWidget::keyPressEvent(e);
            return;
        }
        const int chosen = m_owner->m_chosen;
        // Moves from the corner's current photo position; clamping stops it at the photo's edge.
        m_owner->moveCorner(chosen, m_owner->m_corners.points[std::size_t(chosen)] + by);
        update();
    }
    bool focusNextPrevChild(bool next) override {
        // Tab walks round the corners inside the view instead of leaving it.
        m_owner->m_chosen = (m_owner->m_chosen + (next ? 1 : 3)) % 4;
        update();
        // Returning true keeps the focus inside the view.
        return true;
    }

private:
    PageCornersDialog* m_owner;
    QPixmap m_shown; // the photo at the size shown
    // The index of the corner being dragged, or -1 when no drag is in progress.
    int m_dragged = -1;
    // The offset from the pointer to the handle's centre at the press, in view pixels.
    QPointF m_grab;
};

PageCornersDialog::PageCornersDialog(const QImage& photo, const PageCorners& start, QWidget* parent)
    : QDialog(parent), m_photo(photo), m_start(start), m_corners(start) {
    setObjectName(QStringLiteral("frmPageCorners"));
    setWindowTitle(QStringLiteral("拉直页面"));
    // The hint depends on whether the starting corners were found in the photo.
    auto* hint = new QLabel(
        start.found
            ? QStringLiteral("拖动四个圆点，让它们落在纸张的四个角上（方向键微调选中的角），然后按“确定”。")
            : QStringLiteral("没有找到纸张的边：请把四个圆点拖到纸张的四个角上，然后按“确定”。"),
        this);
    hint->setWordWrap(true);
    auto* view = new CornersView(this);
    photoView = view;
    btnReset = new QPushButton(QStringLiteral("重置"), this);
    btnReset->setObjectName(QStringLiteral("btnReset"));
    // Only OK stays auto-default, so Enter presses OK even while Reset or Cancel has focus.
    btnReset->setAutoDefault(false);
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnReset);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addWidget(view, 1);
    layout->addLayout(buttons);
    connect(btnReset, &QPushButton::clicked, this, Guarded([this, view] {
                // The starting corners come back, and the chosen corner stays as it was.
                m_corners = m_start;
                view->update();
            }));
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // As large as the screen comfortably allows: the corners are placed by eye.
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // 85% of the available screen area, or 1000×750 when there is no screen.
    const QSize room = screen ? screen->availableGeometry().size() * 0.85 : QSize(1000, 750);
    // A 1280×720 available area gives room 1088×612, so the dialog opens at 1000×612; larger
    // screens keep 1000×750.
    resize(QSize(1000, 750).boundedTo(room));
    // Focus goes to the view, so the arrow keys work at once.
    view->setFocus();
}

PageCornersDialog::~PageCornersDialog() = default;

PageCorners PageCornersDialog::corners() const {
    return m_corners;
}

QPointF PageCornersDialog::cornerOnScreen(int index) const {
    // at() throws for an index outside 0 to 3.
    return static_cast<const CornersView*>(photoView)->toScreen(m_corners.points.at(std::size_t(index)));
}

void PageCornersDialog::moveCorner(int index, QPointF to) {
    // max with 0 keeps the upper bound from going below the lower one when the photo is empty.
    const qreal right = std::max(0, m_photo.width() - 1);
    const qreal bottom = std::max(0, m_photo.height() - 1);
    // On an 800×600 photo, (−5, 650) becomes (0, 599).
    m_corners.points.at(std::size_t(index)) =
        QPointF(std::clamp(to.x(), 0.0, right), std::clamp(to.y(), 0.0, bottom));
}

std::optional<PageCorners> PageCornersDialog::ask(QWidget* parent, const QImage& photo,
                                                  const PageCorners& start) {
    PageCornersDialog dialog(photo, start, parent);
    // Any close other than OK, including Cancel and Esc, gives no corners.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.corners();
}
