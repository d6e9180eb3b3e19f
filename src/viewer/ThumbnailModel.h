#pragma once

#include <QAbstractListModel>
#include <QImage>
#include <QSize>
#include <QStringList>
#include <QThreadPool>
#include <vector>

// The thumbnails of one folder for a list view. A thumbnail is decoded only when the view first
// asks for it (that is, when it scrolls into sight), on worker threads, so a folder of thousands
// of photos neither freezes the window nor fills the memory up front.
class ThumbnailModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ThumbnailModel(QSize thumbnailSize, QObject* parent = nullptr);
    ~ThumbnailModel() override;

    void setFiles(const QStringList& files);
    const QStringList& files() const { return m_files; }
    bool isLoaded(int row) const;
    QSize thumbnailSize() const { return m_size; }

    // The picture scaled to fit the box (aspect kept); null when the file cannot be read.
    static QImage LoadThumbnail(const QString& file, QSize box);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    void thumbnailLoaded(int row);

private:
    void requestLoad(int row) const;
    void storeLoaded(int generation, int row, const QImage& image);

    QSize m_size;
    QStringList m_files;
    std::vector<QImage> m_images;
    mutable std::vector<bool> m_requested;
    int m_generation = 0;
    mutable QThreadPool m_pool;
};
