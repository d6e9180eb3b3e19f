#pragma once

#include <QImage>
#include <QRect>
#include <QSizeF>
#include <QString>

#include <memory>
#include <stdexcept>

class PdfBackend;

// A PDF file read page by page (Qt's PDF module, in a module of ours opened on the first PDF),
// without a display. Pages come out on white, as
// paper, never with a transparent background.
class PdfPaper {
public:
    // A file that is no readable PDF, has a password or no page; what() is the pupil's message.
    class Refused : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // The largest picture a page becomes, in pixels (about 300 dpi on an A2 sheet): beyond that a
    // render is made smaller, so that a huge page or a huge DPI cannot take all the memory.
    static constexpr qint64 MaximumPixels = 36'000'000;

    explicit PdfPaper(const QString& path); // throws Refused
    ~PdfPaper();
    PdfPaper(const PdfPaper&) = delete;
    PdfPaper& operator=(const PdfPaper&) = delete;

    static bool isPdfFile(const QString& path);  // by its first bytes, not its name
    static bool hasPdfName(const QString& path); // by its suffix ".pdf", letter case ignored

    const QString& path() const { return m_path; }
    int pageCount() const;
    QSizeF pageSizePoints(int page) const;
    // The page's size in pixels at `dpi`, at least 1 × 1.
    QSize pixelSize(int page, double dpi) const;
    // Page `page` (from 0) at `dpi` dots per inch.
    QImage render(int page, double dpi) const;
    // The whole page scaled to `size` pixels.
    QImage render(int page, QSize size) const;
    // Only the part `clip` of the page scaled to `size` (clip is in the scaled page's pixels): what
    // a zoomed view shows of it, at the screen's resolution.
    QImage render(int page, QSize size, const QRect& clip) const;
    // A page (the first by default) fitted into `box`, for a list of thumbnails; null when the
    // file or the page cannot be read.
    static QImage thumbnail(const QString& path, QSize box, int page = 0);

private:
    QImage onWhite(const QImage& rendered) const;

    QString m_path;
    std::unique_ptr<PdfBackend> m_document;
};
