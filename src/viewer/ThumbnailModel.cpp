/*
 * Decodes thumbnails on demand for a list view. Each row has an image slot and a requested flag:
 * data() starts a load the first time the view asks for a row's decoration, and a pool of at most
 * two workers decodes it. The result is queued back to the model's thread, where storeLoaded drops
 * it if a reset has since raised the generation. reset empties the pool of jobs not yet started
 * and sizes both vectors to the new row count.
 */
#include "viewer/ThumbnailModel.h"

#include <QFileInfo>
#include <QImageReader>

#include "paper/PdfPaper.h"

ThumbnailModel::ThumbnailModel(QSize thumbnailSize, QObject* parent)
    : QAbstractListModel(parent), m_size(thumbnailSize) {
    m_pool.setMaxThreadCount(2);
}

ThumbnailModel::~ThumbnailModel() {
    // Workers post their results to this object; none may still run once it is gone.
    m_pool.clear();
    m_pool.waitForDone();
}

QImage ThumbnailModel::LoadThumbnail(const QString& file, QSize box) {
    if (PdfPaper::hasPdfName(file))
        return PdfPaper::thumbnail(file, box);
    QImageReader reader(file);
    reader.setAutoTransform(true);
    // size() is invalid when the format cannot tell the size without decoding; then nothing is
    // scaled while decoding.
    const QSize full = reader.size();
    // Decoders that can (JPEG) scale while decoding; the others are scaled afterwards.
    if (full.isValid())
        reader.setScaledSize(full.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    // Covers decoders that ignored setScaledSize and pictures whose size was unknown.
    if (!image.isNull() && (image.width() > box.width() || image.height() > box.height()))
        image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

void ThumbnailModel::setFiles(const QStringList& files) {
    reset(files, QString(), int(files.size()));
}

void ThumbnailModel::setPages(const QString& pdfFile, int pageCount) {
    reset({}, pdfFile, pageCount);
}

void ThumbnailModel::reset(const QStringList& files, const QString& pdfFile, int rows) {
    beginResetModel();
    m_pool.clear(); // loads not yet started are for the old folder or paper
    // Jobs already running cannot be cancelled; the new generation lets storeLoaded recognise and
    // discard their results.
    ++m_generation;
    m_files = files;
    m_pdfFile = pdfFile;
    m_images.assign(rows, QImage());
    m_requested.assign(rows, false);
    endResetModel();
}

bool ThumbnailModel::isLoaded(int row) const {
    return row >= 0 && row < int(m_images.size()) && !m_images[row].isNull();
}

int ThumbnailModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_images.size());
}

QVariant ThumbnailModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(m_images.size()))
        return {};
    const int row = index.row();
    switch (role) {
    case Qt::DecorationRole:
        if (m_images[row].isNull()) {
            // The view gets nothing now; the dataChanged from storeLoaded makes it ask again.
            requestLoad(row);
            return {};
        }
        return m_images[row];
    case Qt::ToolTipRole:
        if (!m_pdfFile.isEmpty())
            return QStringLiteral("第 %1 页").arg(row + 1);
        return QFileInfo(m_files.at(row)).fileName();
    case Qt::SizeHintRole:
        return m_size + QSize(8, 8);
    default:
        return {};
    }
}

void ThumbnailModel::requestLoad(int row) const {
    // The view may ask for a row many times before its image arrives; the flag keeps it to one job
    // per row, and a load that yields a null image is not retried until the next reset.
    if (m_requested[row])
        return;
    m_requested[row] = true;
    // data() is const but the result must be stored; only copies of the members go to the worker,
    // so it reads no member while it runs.
    auto* self = const_cast<ThumbnailModel*>(this);
    const int generation = m_generation;
    const QString file = m_pdfFile.isEmpty() ? m_files.at(row) : m_pdfFile;
    const int page = m_pdfFile.isEmpty() ? -1 : row;
    const QSize size = m_size;
    // Each worker reads the PDF for itself: Qt's PDF module serialises the reading underneath.
    m_pool.start([self, generation, row, file, page, size] {
        const QImage image = page < 0 ? LoadThumbnail(file, size) : PdfPaper::thumbnail(file, size, page);
        // The queued call runs storeLoaded in the model's own thread, so m_images is only written
        // there.
        QMetaObject::invokeMethod(
            self, [self, generation, row, image] { self->storeLoaded(generation, row, image); },
            Qt::QueuedConnection);
    });
}

void ThumbnailModel::storeLoaded(int generation, int row, const QImage& image) {
    // A stale generation means the row may not even exist in the new contents.
    if (generation != m_generation || image.isNull())
        return;
    m_images[row] = image;
    const QModelIndex changed = index(row);
    Q_EMIT dataChanged(changed, changed, {Qt::DecorationRole});
    Q_EMIT thumbnailLoaded(row);
}
