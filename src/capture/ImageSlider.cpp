/*
 * Shows one picture at a time from m_images. That list holds either pictures given directly, or
 * null placeholders that are filled from m_files when first painted. setCurrentIndex wraps any
 * index into range and restarts the timer. Both the timer's timeout and the next button call next,
 * so a turn by hand puts off the next automatic turn by the full 8 seconds. paintEvent centres the
 * current picture scaled with its aspect ratio kept, and resizeEvent keeps the two 36-pixel
 * buttons centred on the side edges.
 */
#include "capture/ImageSlider.h"

#include <QPainter>
#include <QTimer>
#include <QToolButton>

namespace {
constexpr int kTurnMs = 8000;
}

// Outside any namespace, as the resource system requires.
static void initSliderResources() {
    Q_INIT_RESOURCE(InputSlider);
}

ImageSlider::ImageSlider(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("imgSliderInput"));
    m_prev = new QToolButton(this);
    m_prev->setArrowType(Qt::LeftArrow);
    m_prev->setAutoRaise(true);
    m_next = new QToolButton(this);
    m_next->setArrowType(Qt::RightArrow);
    m_next->setAutoRaise(true);
    connect(m_prev, &QToolButton::clicked, this, &ImageSlider::previous);
    connect(m_next, &QToolButton::clicked, this, &ImageSlider::next);
    m_timer = new QTimer(this);
    m_timer->setInterval(kTurnMs);
    connect(m_timer, &QTimer::timeout, this, &ImageSlider::next);
    m_timer->start();
}

QStringList ImageSlider::InputPictureFiles() {
    // Registering the resource before the names are returned lets the :/slider paths resolve.
    initSliderResources();
    QStringList files;
    for (int i = 1; i <= 4; ++i)
        files << QStringLiteral(":/slider/slider%1.png").arg(i);
    return files;
}

QList<QImage> ImageSlider::InputPictures() {
    QList<QImage> pictures;
    for (const QString& file : InputPictureFiles())
        pictures << QImage(file);
    return pictures;
}

void ImageSlider::setImages(const QList<QImage>& images) {
    m_images = images;
    m_files.clear();
    m_current = 0;
    update();
}

void ImageSlider::setImageFiles(const QStringList& files) {
    m_files = files;
    // One null image per file keeps count() right before any file is read.
    m_images = QList<QImage>(files.size());
    m_current = 0;
    update();
}

const QImage& ImageSlider::imageAt(int index) {
    // A picture is read only while its slot is null, so a file that fails to load is tried again
    // at each paint.
    if (m_images[index].isNull() && index < m_files.size())
        m_images[index] = QImage(m_files[index]);
    return m_images[index];
}

void ImageSlider::setCurrentIndex(int index) {
    if (m_images.isEmpty())
        return;
    const int n = int(m_images.size());
    // The double modulo also wraps negative indices: with 4 pictures, -1 gives 3 and 5 gives 1.
    m_current = ((index % n) + n) % n;
    m_timer->start(); // a turn by hand restarts the wait
    update();
}

void ImageSlider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    if (m_images.isEmpty() || imageAt(m_current).isNull())
        return;
    const QImage& img = m_images[m_current];
    // For example, a 1200×675 picture in a 600×600 widget is shown at 600×337, starting 131 pixels
    // down.
    const QSize shown = img.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, img);
}

void ImageSlider::resizeEvent(QResizeEvent*) {
    const int s = 36;
    m_prev->setGeometry(8, (height() - s) / 2, s, s);
    m_next->setGeometry(width() - s - 8, (height() - s) / 2, s, s);
}
