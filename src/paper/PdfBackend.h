#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QSizeF>
#include <QString>

// What the PDF module (libquire_pdf.so, on Qt's PDF module) gives PdfPaper: one open document. Its
// entry point quire_pdf_create makes an empty one. The module is opened on the first PDF, so that a
// start of the programs loads none of the PDF engine.
class PdfBackend {
public:
    enum class Loaded { Fine, Password, UnsupportedSecurity, NotFound, Damaged };

    virtual ~PdfBackend() = default;
    virtual Loaded load(const QString& path) = 0;
    virtual int pageCount() const = 0;
    virtual QSizeF pagePointSize(int page) const = 0;
    // The part `clip` of the page scaled to `size`, as the engine draws it (background transparent).
    virtual QImage render(int page, QSize size, const QRect& clip) const = 0;
};

using PdfBackendCreate = PdfBackend* (*)();
