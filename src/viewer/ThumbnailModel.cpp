#include "viewer/ThumbnailModel.h"

#include <QFileInfo>
#include <QImageReader>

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
    QImageReader reader(file);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    // Decoders that can (JPEG) scale while decoding; the others are scaled afterwards.
    if (full.isValid())
        reader.setScaledSize(full.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    if (!image.isNull() && (image.width() > box.width() || image.height() > box.height()))
        image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

void ThumbnailModel::setFiles(const QStringList& files) {
    beginResetModel();
    m_pool.clear(); // loads not yet started are for the old folder
    ++m_generation;
    m_files = files;
    m_images.assign(files.size(), QImage());
    m_requested.assign(files.size(), false);
    endResetModel();
}

bool ThumbnailModel::isLoaded(int row) const {
    return row >= 0 && row < int(m_images.size()) && !m_images[row].isNull();
}

int ThumbnailModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_files.size());
}

QVariant ThumbnailModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(m_files.size()))
        return {};
    const int row = index.row();
    switch (role) {
    case Qt::DecorationRole:
        if (m_images[row].isNull()) {
            requestLoad(row);
            return {};
        }
        return m_images[row];
    case Qt::ToolTipRole:
        return QFileInfo(m_files.at(row)).fileName();
    case Qt::SizeHintRole:
        return m_size + QSize(8, 8);
    default:
        return {};
    }
}

void ThumbnailModel::requestLoad(int row) const {
    if (m_requested[row])
        return;
    m_requested[row] = true;
    auto* self = const_cast<ThumbnailModel*>(this);
    const int generation = m_generation;
    const QString file = m_files.at(row);
    const QSize size = m_size;
    m_pool.start([self, generation, row, file, size] {
        const QImage image = LoadThumbnail(file, size);
        QMetaObject::invokeMethod(
            self, [self, generation, row, image] { self->storeLoaded(generation, row, image); },
            Qt::QueuedConnection);
    });
}

void ThumbnailModel::storeLoaded(int generation, int row, const QImage& image) {
    if (generation != m_generation || image.isNull())
        return;
    m_images[row] = image;
    const QModelIndex changed = index(row);
    Q_EMIT dataChanged(changed, changed, {Qt::DecorationRole});
    Q_EMIT thumbnailLoaded(row);
}
