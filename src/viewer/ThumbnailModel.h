#pragma once

#include <QAbstractListModel>
#include <QImage>
#include <QSize>
#include <QStringList>
#include <QThreadPool>
#include <vector>

// The thumbnails of one folder's files, or of one PDF's pages, for a list view. A thumbnail is
// decoded only when the view first asks for it (that is, when it scrolls into sight), on worker
// threads, so a folder of thousands of photos neither freezes the window nor fills the memory up
// front.
class ThumbnailModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ThumbnailModel(QSize thumbnailSize, QObject* parent = nullptr);
    ~ThumbnailModel() override;

    void setFiles(const QStringList& files);
    // The pages of a PDF instead: one row per page, named "第 n 页".
    void setPages(const QString& pdfFile, int pageCount);
    const QStringList& files() const { return m_files; }
    const QString& pdfFile() const { return m_pdfFile; }
    bool isLoaded(int row) const;
    QSize thumbnailSize() const { return m_size; }

    // The picture (a PDF's first page) scaled to fit the box (aspect kept); null when the file
    // cannot be read.
    static QImage LoadThumbnail(const QString& file, QSize box);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    void thumbnailLoaded(int row);

private:
    void reset(const QStringList& files, const QString& pdfFile, int rows);
    void requestLoad(int row) const;
    void storeLoaded(int generation, int row, const QImage& image);

    QSize m_size;
    QStringList m_files;
    QString m_pdfFile; // with pages for rows; empty with files
    std::vector<QImage> m_images;
    mutable std::vector<bool> m_requested;
    int m_generation = 0;
    mutable QThreadPool m_pool;
};
