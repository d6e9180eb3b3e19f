#pragma once

#include "paper/PageCorners.h"

#include <QDialog>
#include <QImage>

#include <optional>

class CornersView;
class QPushButton;

// 拉直页面: the photo with the sheet's four corners as handles the pupil drags (a magnifier shows the
// pixels under the pointer while dragging). 确定 gives the corners, in the photo's pixels.
class PageCornersDialog : public QDialog {
    Q_OBJECT
public:
    PageCornersDialog(const QImage& photo, const PageCorners& start, QWidget* parent = nullptr);
    ~PageCornersDialog() override;

    PageCorners corners() const;
    // Shows the dialog; the corners on 确定, nothing on 取消.
    static std::optional<PageCorners> ask(QWidget* parent, const QImage& photo, const PageCorners& start);

    // Where corner `index` (top-left, top-right, bottom-right, bottom-left) shows in the photo view.
    QPointF cornerOnScreen(int index) const;
    int chosenCorner() const { return m_chosen; }

    QWidget* photoView;
    QPushButton* btnReset; // back to the corners the dialog started with
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    friend class CornersView;
    // Moves a corner, kept on the photo.
    void moveCorner(int index, QPointF to);
    QImage m_photo;
    PageCorners m_start;
    PageCorners m_corners;
    int m_chosen = 0; // the corner the arrow keys move
};
