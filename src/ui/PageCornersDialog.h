#pragma once

#include "paper/PageCorners.h"

#include <QDialog>
#include <QImage>

#include <optional>

// 拉直页面: the photo with the sheet's four corners as handles the pupil drags (a magnifier shows the
// pixels under the pointer while dragging). 确定 gives the corners, in the photo's pixels.
class PageCornersDialog : public QDialog {
    Q_OBJECT
public:
    PageCornersDialog(const QImage& photo, const PageCorners& start, QWidget* parent = nullptr);

    PageCorners corners() const;
    // Shows the dialog; the corners on 确定, nothing on 取消.
    static std::optional<PageCorners> ask(QWidget* parent, const QImage& photo, const PageCorners& start);

private:
    QImage m_photo;
    PageCorners m_corners;
};
