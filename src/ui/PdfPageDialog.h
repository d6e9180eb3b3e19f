#pragma once

#include <QDialog>

#include <optional>

class PdfPaper;
class QListView;

// Which page of a PDF becomes the question: the pages as thumbnails ("第 n 页" under each), the
// first one chosen; 确定 (or a double click on a page) takes the chosen page, 取消 none.
class PdfPageDialog : public QDialog {
    Q_OBJECT
public:
    PdfPageDialog(const PdfPaper& paper, QWidget* parent = nullptr);

    int page() const; // from 0
    QListView* pageList() const { return m_list; }
    // Shows the dialog (nothing asked when the PDF has one page); the page, or nothing on 取消.
    static std::optional<int> ask(QWidget* parent, const PdfPaper& paper);

private:
    const PdfPaper& m_paper;
    QListView* m_list = nullptr;
};
