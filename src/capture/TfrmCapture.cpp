#include "capture/TfrmCapture.h"

#include "data/ErrorDisplay.h"
#include "data/MessageBoxes.h"

#include <QCursor>
#include <QFileDialog>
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

// The frozen picture with the selection drawn over it; only rectangle selection is possible.
class CaptureView : public QWidget {
public:
    explicit CaptureView(TfrmCapture* owner) : QWidget(owner), m_owner(owner) {
        setCursor(Qt::CrossCursor);
        setMouseTracking(false);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(rect(), m_owner->m_shot, m_owner->devicePixels(QRect(m_owner->m_origin, size())));
        const QRect sel = m_owner->m_selection.translated(-m_owner->m_origin);
        if (sel.isValid()) {
            QRegion outside(rect());
            outside -= sel;
            p.setClipRegion(outside);
            p.fillRect(rect(), QColor(0, 0, 0, 90));
            p.setClipping(false);
            p.setPen(QPen(QColor(0, 120, 215), 1, Qt::DashLine));
            p.drawRect(sel.adjusted(0, 0, -1, -1));
        }
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::RightButton) {
            m_owner->reject();
            return;
        }
        if (e->button() == Qt::LeftButton) {
            m_start = e->position().toPoint() + m_owner->m_origin;
            m_dragging = true;
        }
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!m_dragging)
            return;
        m_owner->m_selection = QRect(m_start, e->position().toPoint() + m_owner->m_origin).normalized();
        m_owner->selectionChanged();
        update();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && m_dragging) {
            mouseMoveEvent(e);
            m_dragging = false;
        }
    }
    void wheelEvent(QWheelEvent* e) override { e->accept(); } // the wheel does nothing here

private:
    TfrmCapture* m_owner;
    QPoint m_start;
    bool m_dragging = false;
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
}

void TfrmCapture::Init(const QImage& screenshot) {
    m_shot = screenshot.convertToFormat(QImage::Format_RGB32);
    m_origin = QPoint();
    m_selection = QRect();
    pnlTool->hide();
    img1->setGeometry(rect());
    img1->update();
}

QRect TfrmCapture::devicePixels(const QRect& logical) const {
    const qreal r = m_shot.devicePixelRatio();
    return QRectF(QPointF(logical.topLeft()) * r, QSizeF(logical.size()) * r).toAlignedRect();
}

void TfrmCapture::setSelectionRect(const QRect& rect) {
    const QRect shown(QPoint(0, 0), m_shot.deviceIndependentSize().toSize());
    m_selection = rect.normalized().intersected(shown);
    selectionChanged();
    img1->update();
}

QImage TfrmCapture::selection() const {
    if (m_selection.isEmpty())
        return {};
    QImage picture = m_shot.copy(devicePixels(m_selection).intersected(m_shot.rect()));
    picture.setDevicePixelRatio(1.0); // the question keeps every pixel at its own size
    return picture;
}

void TfrmCapture::clear() {
    m_shot = QImage();
    m_selection = QRect();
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
    QDialog::keyPressEvent(event);
}

void TfrmCapture::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    img1->setGeometry(rect());
    raise();
    activateWindow();
}
