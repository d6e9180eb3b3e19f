#include "paper/PdfPaper.h"

#include <QFile>
#include <QPdfDocument>

PdfPaper::PdfPaper(const QString& path) : m_document(std::make_unique<QPdfDocument>()) {
    if (m_document->load(path) != QPdfDocument::Error::None || m_document->pageCount() <= 0)
        throw Refused("PDF 文件无法打开：" + path.toStdString());
}

PdfPaper::~PdfPaper() = default;

bool PdfPaper::isPdfFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(5) == "%PDF-";
}

int PdfPaper::pageCount() const {
    return m_document->pageCount();
}

QSizeF PdfPaper::pageSizePoints(int page) const {
    return m_document->pagePointSize(page);
}

QImage PdfPaper::render(int page, double dpi) const {
    const QSizeF points = pageSizePoints(page);
    const QSize pixels = (points * dpi / 72.0).toSize();
    QImage image = m_document->render(page, pixels);
    return image;
}
