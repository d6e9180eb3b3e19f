#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>

#include <memory>
#include <stdexcept>

class QPdfDocument;

// A PDF file read page by page (Qt's PDF module), without a display.
class PdfPaper {
public:
    // A file that is no readable PDF, has a password or no page; what() is the pupil's message.
    class Refused : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    explicit PdfPaper(const QString& path); // throws Refused
    ~PdfPaper();
    PdfPaper(const PdfPaper&) = delete;
    PdfPaper& operator=(const PdfPaper&) = delete;

    static bool isPdfFile(const QString& path); // by its first bytes, not its name
    int pageCount() const;
    QSizeF pageSizePoints(int page) const;
    // Page `page` (from 0) at `dpi` dots per inch on white.
    QImage render(int page, double dpi) const;

private:
    std::unique_ptr<QPdfDocument> m_document;
};
