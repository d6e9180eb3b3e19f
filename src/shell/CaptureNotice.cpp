/*
 * Builds and places the capture notice. The constructor makes the label a focusless, stay-on-top
 * tool window that deletes itself on close and starts its own close timer. showOnScreen then moves
 * it to the spot Position computes on the primary screen's free area and shows it.
 */
#include "shell/CaptureNotice.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

CaptureNotice::CaptureNotice(const QString& text, int displayTimeMs)
    : QLabel(text, nullptr,
             Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus) {
    setObjectName(QStringLiteral("captureNotice"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setAlignment(Qt::AlignCenter);
    QFont f = font();
    f.setPointSizeF(f.pointSizeF() * 1.2);
    setFont(f);
    setStyleSheet(QStringLiteral("#captureNotice { background: #303030; color: white; padding: 12px 24px; "
                                 "border: 1px solid #0078d7; }"));
    adjustSize();
    // The notice itself is the timer's context, so a notice that closes earlier, for example one
    // replaced by the next capture, drops its pending close.
    QTimer::singleShot(displayTimeMs, this, &QWidget::close);
}

QPoint CaptureNotice::Position(QSize size, const QRect& area) {
    // For a 200×40 notice on area (0,0,800,600): x = (800−200)/2 = 300 and y = 599+1−40−60 = 500,
    // which leaves a tenth of the height below it.
    return {area.left() + (area.width() - size.width()) / 2,
            area.bottom() + 1 - size.height() - area.height() / 10};
}

void CaptureNotice::showOnScreen() {
    QRect area(0, 0, 800, 600);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    move(Position(size(), area));
    show();
    raise();
}
