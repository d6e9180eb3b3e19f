#include "ui/PageCornersDialog.h"

PageCornersDialog::PageCornersDialog(const QImage& photo, const PageCorners& start, QWidget* parent)
    : QDialog(parent), m_photo(photo), m_corners(start) {
    setWindowTitle(QStringLiteral("拉直页面"));
}

PageCorners PageCornersDialog::corners() const {
    return m_corners;
}

std::optional<PageCorners> PageCornersDialog::ask(QWidget* parent, const QImage& photo,
                                                  const PageCorners& start) {
    PageCornersDialog dialog(photo, start, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.corners();
}
