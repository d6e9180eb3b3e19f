#pragma once

#include <QLabel>

// The word after a capture ("已截取到 错题1 的题目图片，按 F4 查看"): a small frameless window
// near the bottom of the screen that never takes the focus from the program the pupil works in,
// and closes itself after its display time.
class CaptureNotice : public QLabel {
    Q_OBJECT
public:
    static constexpr int DisplayTime = 3000;
    explicit CaptureNotice(const QString& text, int displayTimeMs = DisplayTime);
    // Its place on a screen's free area: centred across, a little above the bottom.
    static QPoint Position(QSize size, const QRect& area);
    // Shows it on the primary screen.
    void showOnScreen();
};
