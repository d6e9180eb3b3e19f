#include "ui/PdfPageDialog.h"

#include "paper/PdfPaper.h"

PdfPageDialog::PdfPageDialog(const PdfPaper& paper, QWidget* parent) : QDialog(parent), m_paper(paper) {
    setWindowTitle(QStringLiteral("选择页面"));
}

int PdfPageDialog::page() const {
    return m_page;
}

std::optional<int> PdfPageDialog::ask(QWidget* parent, const PdfPaper& paper) {
    if (paper.pageCount() == 1)
        return 0;
    PdfPageDialog dialog(paper, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.page();
}
