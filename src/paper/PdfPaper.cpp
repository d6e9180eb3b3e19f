/*
 * Opens a PDF through a PdfBackend from the PDF module and renders its pages as images on white.
 * The constructor throws Refused for a missing file, a missing module, any load result but Fine,
 * or no pages. Hence any PdfPaper that exists has at least one page. Every render overload ends in
 * the clipped one, which limits the part's pixel count and paints it onto white.
 */
#include "paper/PdfPaper.h"

#include "core/ProgramModule.h"
#include "paper/PdfBackend.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <cmath>

namespace {
std::string refusal(const QString& path, const QString& why) {
    // Each message names the file by its name alone, without the folder, then gives the reason.
    return QStringLiteral("PDF 文件“%1”无法打开：%2").arg(QFileInfo(path).fileName(), why).toStdString();
}

std::unique_ptr<PdfBackend> openDocument(const QString& path) {
    PdfBackendCreate create = nullptr;
    try {
        create = reinterpret_cast<PdfBackendCreate>(
            ProgramModule::entryPoint("libquire_pdf.so", "QUIRE_PDF_MODULE", "quire_pdf_create"));
    } catch (const ProgramModule::Missing& missing) {
        throw PdfPaper::Refused(refusal(path, QString::fromStdString(missing.what())));
    }
    // Each document gets a backend of its own from the entry point.
    return std::unique_ptr<PdfBackend>(create());
}
} // namespace

PdfPaper::PdfPaper(const QString& path) : m_path(path) {
    // Checked before the module is opened, so a missing file does not open the PDF module.
    if (!QFileInfo(path).isFile())
        throw Refused(refusal(path, QStringLiteral("文件不存在。")));
    m_document = openDocument(path);
    using E = PdfBackend::Loaded;
    switch (m_document->load(path)) {
    case E::Fine:
        break;
    case E::Password:
        throw Refused(refusal(path, QStringLiteral("PDF 文件有密码保护，请先用其他程序去掉密码再打开。")));
    case E::UnsupportedSecurity:
        throw Refused(refusal(path, QStringLiteral("PDF 文件的加密方式不受支持。")));
    case E::NotFound:
        throw Refused(refusal(path, QStringLiteral("文件不存在或者无法读取。")));
    case E::Damaged:
        throw Refused(refusal(path, QStringLiteral("文件已损坏，或者不是 PDF 文件。")));
    }
    // A document that loads but has no pages is refused as well.
    if (m_document->pageCount() <= 0)
        throw Refused(refusal(path, QStringLiteral("文件里没有页面。")));
}

PdfPaper::~PdfPaper() = default;

bool PdfPaper::isPdfFile(const QString& path) {
    QFile file(path);
    // Only the first five bytes are looked at, not the name; a file that cannot be opened, or is
    // shorter, counts as no PDF.
    return file.open(QIODevice::ReadOnly) && file.read(5) == "%PDF-";
}

bool PdfPaper::hasPdfName(const QString& path) {
    // Only the name is looked at: "paper.PDF" counts, "paper.pdf.txt" does not.
    return QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
}

int PdfPaper::pageCount() const {
    return m_document->pageCount();
}

QSizeF PdfPaper::pageSizePoints(int page) const {
    return m_document->pagePointSize(page);
}

QSize PdfPaper::pixelSize(int page, double dpi) const {
    // Points are 1/72 inch: a 595 × 842 point page at 150 DPI gives 1240 × 1754 pixels, each side
    // at least 1.
    const QSizeF pixels = pageSizePoints(page) * dpi / 72.0;
    return QSize(qMax(1, int(std::lround(pixels.width()))), qMax(1, int(std::lround(pixels.height()))));
}

namespace {
// The size scaled down, aspect kept, to at most PdfPaper::MaximumPixels.
QSize bounded(QSize size) {
    // The product is taken in double so that large sizes cannot overflow int.
    const double pixels = double(size.width()) * size.height();
    if (pixels <= double(PdfPaper::MaximumPixels))
        return size;
    // Both sides are scaled by the square root of the ratio, keeping the aspect and bringing the
    // area to at most the limit; a size of four times MaximumPixels has each side halved.
    const double factor = std::sqrt(double(PdfPaper::MaximumPixels) / pixels);
    return QSize(qMax(1, int(size.width() * factor)), qMax(1, int(size.height() * factor)));
}
} // namespace

QImage PdfPaper::render(int page, double dpi) const {
    return render(page, pixelSize(page, dpi));
}

QImage PdfPaper::render(int page, QSize size) const {
    // Through the same path as a part: a page and its parts come out alike, pixel for pixel (the
    // whole-page path of Qt 6.4 draws small Chinese text with broken strokes).
    const QSize whole = bounded(size);
    // The size is bounded first, then the whole page is drawn as a clip covering it.
    return render(page, whole, QRect(QPoint(0, 0), whole));
}

QImage PdfPaper::render(int page, QSize size, const QRect& clip) const {
    // The clip is cut to the page's pixel rectangle; a page out of range, an empty part or a part
    // over MaximumPixels gives a null image, while size itself is not bounded here.
    const QRect part = clip.intersected(QRect(QPoint(0, 0), size));
    if (page < 0 || page >= pageCount() || part.isEmpty() ||
        double(part.width()) * part.height() > double(MaximumPixels))
        return {};
    return onWhite(m_document->render(page, size, part));
}

QImage PdfPaper::onWhite(const QImage& rendered) const {
    if (rendered.isNull())
        return {};
    // Pages leave their background transparent; paper is white.
    QImage page(rendered.size(), QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.drawImage(0, 0, rendered);
    return page;
}

// Opens the file for one page and fits that page within box, aspect kept and at least 1 × 1. Any
// refusal or page out of range gives a null image instead of an exception.
QImage PdfPaper::thumbnail(const QString& path, QSize box, int page) {
    try {
        const PdfPaper paper(path);
        if (page < 0 || page >= paper.pageCount())
            return {};
        const QSize size = paper.pageSizePoints(page).scaled(QSizeF(box), Qt::KeepAspectRatio).toSize();
        return paper.render(page, size.expandedTo(QSize(1, 1)));
    } catch (const Refused&) {
        return {};
    }
}
