#pragma once

#include <QImage>
#include <QList>
#include <QWidget>

class QTimer;
class QToolButton;

// A picture show: one picture at a time, scaled to fit, with previous/next buttons and a slow
// automatic turn. The input module shows it while no question is open.
class ImageSlider : public QWidget {
    Q_OBJECT
public:
    explicit ImageSlider(QWidget* parent = nullptr);

    void setImages(const QList<QImage>& images);
    // Pictures read from files only when first shown, so creating the slider costs nothing.
    void setImageFiles(const QStringList& files);
    int count() const { return int(m_images.size()); }
    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index); // wraps around
    void next() { setCurrentIndex(m_current + 1); }
    void previous() { setCurrentIndex(m_current - 1); }

    // The four built-in pictures of the input module, and their resource names.
    static QList<QImage> InputPictures();
    static QStringList InputPictureFiles();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    const QImage& imageAt(int index);
    QList<QImage> m_images;
    QStringList m_files; // where a picture not yet read comes from
    int m_current = 0;
    QToolButton* m_prev;
    QToolButton* m_next;
    QTimer* m_timer;
};
