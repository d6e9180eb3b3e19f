/*
 * Implements the PDF back end over one QPdfDocument: load() maps Qt's load errors onto the back
 * end's Loaded outcomes, and pageCount(), pagePointSize() and render() read whatever document the
 * latest load() left in m_document.
 */
#include "paper/PdfBackend.h"

#include <QPdfDocument>

namespace {
class QtPdf : public PdfBackend {
public:
    Loaded load(const QString& path) override {
        using E = QPdfDocument::Error;
        // Every error code not named below falls to Damaged.
        switch (m_document.load(path)) {
        case E::None:
            return Loaded::Fine;
        case E::IncorrectPassword:
            return Loaded::Password;
        case E::UnsupportedSecurityScheme:
            return Loaded::UnsupportedSecurity;
        case E::FileNotFound:
            return Loaded::NotFound;
        default:
            return Loaded::Damaged;
        }
    }
    int pageCount() const override { return m_document.pageCount(); }
    QSizeF pagePointSize(int page) const override { return m_document.pagePointSize(page); }
    // The page is laid out as if scaled to size, and only the clip rectangle, in that scaled
    // page's pixels, is drawn, so the image returned has the clip's size.
    QImage render(int page, QSize size, const QRect& clip) const override {
        QPdfDocumentRenderOptions options;
        options.setScaledSize(size);
        options.setScaledClipRect(clip);
        return m_document.render(page, clip.size(), options);
    }

private:
    mutable QPdfDocument m_document; // render() is not const in Qt 6.4
};
} // namespace

// The module's entry point (see PdfBackend).
extern "C" __attribute__((visibility("default"))) PdfBackend* quire_pdf_create() {
    return new QtPdf;
}
