#pragma once

#include <QDialog>

#include <optional>

class PdfPaper;

// Which page of a PDF becomes the question: the pages as thumbnails, the first one chosen.
class PdfPageDialog : public QDialog {
    Q_OBJECT
public:
    PdfPageDialog(const PdfPaper& paper, QWidget* parent = nullptr);

    int page() const; // from 0
    // Shows the dialog (nothing asked when the PDF has one page); the page, or nothing on 取消.
    static std::optional<int> ask(QWidget* parent, const PdfPaper& paper);

private:
    const PdfPaper& m_paper;
    int m_page = 0;
};
