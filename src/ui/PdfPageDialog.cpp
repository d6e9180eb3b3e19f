/*
 * Lets the pupil pick one page of a PDF from a wrapping grid of thumbnails. PageThumbnails gives
 * the list one row per page and renders a page's image only when the view first asks for its icon,
 * keeping it for later paints. The dialog preselects the first page, page() reads the view's
 * current row, and ask() skips the dialog for a one-page file.
 */
#include "ui/PdfPageDialog.h"

#include "paper/PdfPaper.h"

#include <QAbstractListModel>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

namespace {
const QSize kThumbnail(150, 200);

// The pages of the PDF, each drawn the first time the list shows it: a long paper opens at once.
class PageThumbnails : public QAbstractListModel {
public:
    // m_images starts with one null image per page, and a null entry means the page is not
    // rendered yet. The paper is held by reference and must outlive the model.
    PageThumbnails(const PdfPaper& paper, QObject* parent)
        : QAbstractListModel(parent), m_paper(paper), m_images(paper.pageCount()) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        // A flat list: only the invisible root has rows.
        return parent.isValid() ? 0 : int(m_images.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        const int page = index.row();
        switch (role) {
        case Qt::DisplayRole:
            return QStringLiteral("第 %1 页").arg(page + 1);
        case Qt::DecorationRole:
            // Fits the page's point size into 150×200 and keeps its shape. For example, an A4 page
            // of 595×842 points becomes 141×200 pixels. expandedTo keeps a degenerate page from
            // asking for a zero-sized render.
            if (m_images[page].isNull()) {
                const QSize size =
                    m_paper.pageSizePoints(page).scaled(QSizeF(kThumbnail), Qt::KeepAspectRatio).toSize();
                m_images[page] = m_paper.render(page, size.expandedTo(QSize(1, 1)));
            }
            return m_images[page];
        default:
            return {};
        }
    }

private:
    const PdfPaper& m_paper;
    mutable std::vector<QImage> m_images;
};
} // namespace

PdfPageDialog::PdfPageDialog(const PdfPaper& paper, QWidget* parent) : QDialog(parent), m_paper(paper) {
    setWindowTitle(QStringLiteral("选择页面"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(QStringLiteral("这个 PDF 文件有 %1 页，请选择要用的一页：").arg(m_paper.pageCount())));

    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("pageList"));
    m_list->setModel(new PageThumbnails(m_paper, m_list));
    m_list->setViewMode(QListView::IconMode);
    m_list->setFlow(QListView::LeftToRight);
    m_list->setWrapping(true);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setMovement(QListView::Static);
    m_list->setIconSize(kThumbnail);
    // Each cell leaves 24 pixels beside and 40 below the thumbnail for spacing and the page label.
    m_list->setGridSize(kThumbnail + QSize(24, 40));
    m_list->setUniformItemSizes(true); // only the pages in sight are drawn
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setCurrentIndex(m_list->model()->index(0, 0));
    layout->addWidget(m_list, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListView::doubleClicked, this, &QDialog::accept);
    // Wide enough for four thumbnails in a row: 4 × 174 + 60 = 756 by 400 pixels.
    resize(4 * (kThumbnail.width() + 24) + 60, kThumbnail.height() + 200);
}

int PdfPageDialog::page() const {
    const QModelIndex current = m_list->currentIndex();
    // With no current item, falls back to the first page.
    return current.isValid() ? current.row() : 0;
}

std::optional<int> PdfPageDialog::ask(QWidget* parent, const PdfPaper& paper) {
    if (paper.pageCount() == 1)
        return 0;
    PdfPageDialog dialog(paper, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.page();
}
