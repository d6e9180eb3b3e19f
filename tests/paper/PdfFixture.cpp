/*
 * Makes the PDF files the paper tests read: a real exam paper drawn with QPdfWriter, a hand-built
 * PDF with no pages, cut-short copies, random bytes, and a copy locked by the qpdf tool. The exam
 * paper and barColour share colour() and the Bar constants, so a test can render a page, read the
 * middle of its bar and tell which page it got. Each writer returns the path it wrote. A failed
 * write throws std::runtime_error, while writeLocked returns an empty text when qpdf cannot be
 * found.
 */
#include "PdfFixture.h"

#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <stdexcept>

namespace {
// Throws on a failed open or a short write, so no test goes on with a half-written file.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write the test file");
}
} // namespace

QColor PdfFixture::colour(int page) {
    static const QColor colours[] = {QColor(220, 20, 20), QColor(20, 40, 220), QColor(20, 160, 40)};
    // Colours cycle with the page number: page 4 gives 4 % 3 = 1, the blue one.
    return colours[page % 3];
}

QString PdfFixture::writeExamPaper(const QString& path, int pages) {
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // Device units become pixels at 150 per inch. Every shape below is placed as a fraction of the
    // viewport, so the layout does not depend on this value.
    writer.setResolution(150);
    QPainter painter(&writer);
    for (int page = 0; page < pages; ++page) {
        // The writer starts on a page already, so newPage is called only before the second and
        // later pages.
        if (page > 0)
            writer.newPage();
        const QRect area = painter.viewport();
        const double w = area.width(), h = area.height();
        // The bar is drawn from the same fractions that barColour samples.
        painter.fillRect(QRectF(w * BarLeft, h * BarTop, w * BarWidth, h * BarHeight), colour(page));
        painter.setPen(QPen(Qt::black, 3));
        painter.drawRect(QRectF(w * 0.05, h * 0.04, w * 0.9, h * 0.92));
        QFont digit(QStringLiteral("DejaVu Sans"));
        digit.setPixelSize(int(h * 0.35));
        digit.setBold(true);
        painter.setFont(digit);
        painter.setPen(colour(page));
        painter.drawText(QRectF(0, h * 0.32, w, h * 0.45), Qt::AlignCenter, QString::number(page + 1));
        QFont text(QStringLiteral("Noto Sans CJK SC"));
        text.setPixelSize(int(h * 0.025));
        painter.setFont(text);
        painter.setPen(Qt::black);
        painter.drawText(
            QRectF(w * 0.1, h * 0.82, w * 0.8, h * 0.1), Qt::AlignLeft | Qt::TextWordWrap,
            QStringLiteral("第%1题 已知函数 f(x) = 2x² − 3x + 1，求 f(x) 的最小值。").arg(page + 1));
    }
    // end() finishes the file; false means the PDF could not be written.
    if (!painter.end())
        throw std::runtime_error("cannot write the test PDF");
    return path;
}

QString PdfFixture::writeWithoutPages(const QString& path) {
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    const char* objects[] = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"};
    for (int i = 0; i < 2; ++i) {
        // Each object's byte offset is recorded before it is appended, because the xref table
        // below lists where every object starts.
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // The table has three entries: entry 0 is the free-list head with generation 65535, then
    // objects 1 and 2.
    pdf += "xref\n0 3\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    // startxref gives the byte position of the xref keyword, which was measured before the table
    // was added.
    pdf += "trailer\n<< /Size 3 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    writeFile(path, pdf);
    return path;
}

QString PdfFixture::writeCut(const QString& from, const QString& path, qint64 bytes) {
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the test PDF");
    // read() takes at most `bytes` bytes, so a count longer than the file copies the whole file.
    writeFile(path, source.read(bytes));
    return path;
}

QString PdfFixture::writeGarbage(const QString& path, bool pdfHeader) {
    QByteArray bytes = pdfHeader ? QByteArray("%PDF-1.7\n") : QByteArray();
    // A fixed seed makes the same bytes on every run.
    QRandomGenerator random(30);
    for (int i = 0; i < 4000; ++i)
        bytes += char(random.bounded(256));
    writeFile(path, bytes);
    return path;
}

QString PdfFixture::writeLocked(const QString& from, const QString& path) {
    const QString qpdf = QStandardPaths::findExecutable(QStringLiteral("qpdf"));
    if (qpdf.isEmpty())
        return {};
    // qpdf is asked for 256-bit encryption with separate user and owner passwords, written from
    // `from` to `path`.
    QProcess::execute(qpdf, {"--encrypt", "user-secret", "owner-secret", "256", "--", from, path});
    return path;
}

// This samples the centre of the bar, at 0.5 of the width and 0.18 of the height. On an 827 × 1169
// render that is pixel (413, 210).
QColor PdfFixture::barColour(const QImage& page) {
    return page.pixelColor(int(page.width() * (BarLeft + BarWidth / 2)),
                           int(page.height() * (BarTop + BarHeight / 2)));
}
