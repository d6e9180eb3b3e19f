#include "recognition/ppocr/PpOcrModels.h"

#include "recognition/OcrText.h"
#include "recognition/PpOcrEngine.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <opencv2/dnn.hpp>
#include <opencv2/imgproc.hpp>

namespace {
// The detector's settings that read cut exam lines best: a map pixel above 0.3 is text, a box
// whose mean is below 0.6 is noise, and each box grows by area × 2.0 / perimeter (the model
// marks only the core of the characters).
constexpr float kMapThreshold = 0.3f;
constexpr float kBoxThreshold = 0.6f;
constexpr double kUnclipRatio = 2.0;
// A line cut tightly has too few rows for the detector's 32-fold reduction: it is enlarged until
// its shortest side has at least this many pixels.
constexpr int kDetectorMinSide = 64;
constexpr int kRecogniserHeight = 48;
// The detector's input is padded to multiples of these, and at most so many nets are kept.
constexpr int kDetectorWidthStep = 256;
constexpr int kDetectorHeightStep = 64;
constexpr size_t kDetectorNets = 2;
// OpenCV 4.6 runs the detector on inputs up to about 2048 × 1536 but crashes inside the net on
// some larger ones (3840 × 640 and 2560 × 1536 among them). A larger picture is narrowed to this
// width and read in bands of this height, overlapping by more than a text line at screen size.
constexpr int kBandWidth = 2048;
constexpr int kBandHeight = 1536;
constexpr int kBandOverlap = 256;
constexpr size_t kRecogniserNets = 3;

cv::Mat toBgr(const QImage& picture) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    const cv::Mat view(rgb.height(), rgb.width(), CV_8UC3, const_cast<uchar*>(rgb.constBits()),
                       size_t(rgb.bytesPerLine()));
    cv::Mat bgr;
    cv::cvtColor(view, bgr, cv::COLOR_RGB2BGR);
    return bgr;
}

// (pixel / 255 − mean) / deviation per channel, as the models were trained.
cv::Mat normalised(const cv::Mat& bgr, const cv::Scalar& mean, const cv::Scalar& deviation) {
    cv::Mat scaled;
    bgr.convertTo(scaled, CV_32FC3, 1.0 / 255.0);
    scaled -= mean;
    cv::divide(scaled, deviation, scaled);
    return scaled;
}

// The four corners of a box as top left, top right, bottom right, bottom left.
std::array<cv::Point2f, 4> orderedCorners(const cv::RotatedRect& box) {
    std::array<cv::Point2f, 4> p;
    box.points(p.data());
    std::sort(p.begin(), p.end(), [](const cv::Point2f& a, const cv::Point2f& b) { return a.x < b.x; });
    if (p[0].y > p[1].y)
        std::swap(p[0], p[1]);
    if (p[2].y > p[3].y)
        std::swap(p[2], p[3]);
    return {p[0], p[2], p[3], p[1]};
}

// The runs of blank columns, between the first and the last inked one, at least about a character
// wide (the height of the ink) in a line picture.
std::vector<std::pair<int, int>> wideGaps(const cv::Mat& bgr) {
    cv::Mat grey, ink;
    cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
    cv::threshold(grey, ink, 0, 1, cv::THRESH_BINARY_INV | cv::THRESH_OTSU);
    cv::Mat rows, columns;
    cv::reduce(ink, rows, 1, cv::REDUCE_SUM, CV_32S);
    cv::reduce(ink, columns, 0, cv::REDUCE_SUM, CV_32S);
    // Rows and columns with only a speck of ink (paper noise) count as blank.
    const int rowSpeck = std::max(1, ink.cols / 100);
    int top = -1, bottom = -1;
    for (int y = 0; y < rows.rows; ++y)
        if (rows.at<int>(y) > rowSpeck) {
            top = top < 0 ? y : top;
            bottom = y;
        }
    std::vector<std::pair<int, int>> gaps;
    if (top < 0)
        return gaps;
    const int wide = std::max(2, bottom - top + 1);
    int start = -1;
    bool inked = false;
    for (int x = 0; x < columns.cols; ++x) {
        if (columns.at<int>(x) > 1) {
            if (inked && start >= 0 && x - start >= wide)
                gaps.emplace_back(start, x);
            inked = true;
            start = -1;
        } else if (start < 0) {
            start = x;
        }
    }
    return gaps;
}

// A full-width stop or comma fills only the left of its cell: the blank after it is its own, not
// a gap ("A．3" is read "A.3").
bool endsWithStop(const QString& text) {
    static const QString stops = QStringLiteral(".,:;．，：；、。");
    return !text.isEmpty() && stops.contains(text.back());
}

struct TextBox {
    std::array<cv::Point2f, 4> corners; // in the picture's pixels
    float centreY = 0;
    float height = 0;
    float left = 0;
};
} // namespace

struct PpOcrModels::Models {
    std::vector<uchar> detectorBytes;
    std::map<std::pair<int, int>, cv::dnn::Net> detectors; // by padded input width and height
    std::map<int, QString> recogniserFiles;
    struct Recogniser {
        cv::dnn::Net net;
        quint64 used = 0; // when it last read, on the uses counter
    };
    std::map<int, Recogniser> recognisers; // one net per fixed width, made on first need
    quint64 uses = 0;
    QStringList keys; // class 1.. of the recogniser; 0 is the CTC blank

    cv::Mat detect(const cv::Mat& bgr);
    std::vector<TextBox> boxes(const cv::Mat& bgr);
    std::vector<TextBox> boxesInOneGo(const cv::Mat& bgr);
    QString read(const cv::Mat& bgr, const TextBox& box);
    cv::dnn::Net& recogniser(int width);
};

PpOcrModels::PpOcrModels(const QString& modelFolder) {
    auto models = std::make_unique<Models>();
    const QDir folder(modelFolder);
    QFile detector(folder.filePath(QString::fromLatin1(PpOcrEngine::DetectorFile)));
    QFile keys(folder.filePath(QString::fromLatin1(PpOcrEngine::KeysFile)));
    if (!detector.open(QIODevice::ReadOnly) || !keys.open(QIODevice::ReadOnly))
        throw OcrEngine::Refused("the PP-OCR models cannot be read");
    const QByteArray bytes = detector.readAll();
    models->detectorBytes.assign(bytes.begin(), bytes.end());
    models->keys = QString::fromUtf8(keys.readAll()).split(u'\n');
    while (!models->keys.isEmpty() && models->keys.constLast().isEmpty())
        models->keys.removeLast();
    models->keys.append(QStringLiteral(" ")); // the models' last class is the space
    for (const QString& name : folder.entryList({QStringLiteral("rec_*.onnx")}, QDir::Files)) {
        bool ok = false;
        const int width = name.mid(4, name.size() - 9).toInt(&ok);
        if (ok && width > 0)
            models->recogniserFiles[width] = folder.filePath(name);
    }
    if (models->recogniserFiles.empty())
        throw OcrEngine::Refused("no PP-OCR recogniser in " + modelFolder.toStdString());
    try {
        // A first pass over a blank picture proves both kinds of net load and run. OpenCV keeps
        // its own thread count (every core): the pupil waits for the answer.
        models->detect(cv::Mat(kDetectorMinSide, kDetectorMinSide, CV_8UC3, cv::Scalar::all(255)));
        models->recogniser(models->recogniserFiles.begin()->first);
    } catch (const cv::Exception& e) {
        throw OcrEngine::Refused(std::string("OpenCV cannot load the PP-OCR models: ") + e.what());
    }
    m_models = std::move(models);
}

PpOcrModels::~PpOcrModels() = default;

cv::dnn::Net& PpOcrModels::Models::recogniser(int width) {
    auto it = recognisers.find(width);
    if (it == recognisers.end()) {
        // Each net holds its own copy of the weights: only the widths read last are kept.
        if (recognisers.size() >= kRecogniserNets)
            recognisers.erase(
                std::min_element(recognisers.begin(), recognisers.end(),
                                 [](const auto& a, const auto& b) { return a.second.used < b.second.used; }));
        it =
            recognisers
                .emplace(width, Recogniser{cv::dnn::readNetFromONNX(recogniserFiles.at(width).toStdString())})
                .first;
    }
    it->second.used = ++uses;
    return it->second.net;
}

cv::Mat PpOcrModels::Models::detect(const cv::Mat& bgr) {
    const double scale = std::max(1.0, double(kDetectorMinSide) / std::min(bgr.cols, bgr.rows));
    const auto multipleOf32 = [](double v) { return std::max(32, int(std::lround(v / 32.0)) * 32); };
    const cv::Size size(multipleOf32(bgr.cols * scale), multipleOf32(bgr.rows * scale));
    cv::Mat resized;
    cv::resize(bgr, resized, size);
    // A net given a second input size may answer with an all-zero map, and making one costs more
    // than running it on a line: pictures are padded with paper to a few sizes, each with its net.
    const auto bucket = [](int v, int step) { return (v + step - 1) / step * step; };
    const cv::Size padded(bucket(size.width, kDetectorWidthStep), bucket(size.height, kDetectorHeightStep));
    cv::copyMakeBorder(resized, resized, 0, padded.height - size.height, 0, padded.width - size.width,
                       cv::BORDER_CONSTANT, cv::Scalar::all(255));
    const cv::Mat input =
        cv::dnn::blobFromImage(normalised(resized, {0.485, 0.456, 0.406}, {0.229, 0.224, 0.225}));
    const auto key = std::make_pair(padded.width, padded.height);
    auto it = detectors.find(key);
    if (it == detectors.end()) {
        if (detectors.size() >= kDetectorNets)
            detectors.clear();
        it = detectors
                 .emplace(key, cv::dnn::readNetFromONNX(reinterpret_cast<const char*>(detectorBytes.data()),
                                                        detectorBytes.size()))
                 .first;
    }
    it->second.setInput(input);
    const cv::Mat output = it->second.forward();
    const cv::Mat map(padded.height, padded.width, CV_32F, const_cast<float*>(output.ptr<float>()));
    return map(cv::Rect(0, 0, size.width, size.height)).clone();
}

std::vector<TextBox> PpOcrModels::Models::boxes(const cv::Mat& bgr) {
    if (bgr.cols <= kBandWidth && bgr.rows <= kBandHeight)
        return boxesInOneGo(bgr);
    const double scale = std::min(1.0, double(kBandWidth) / bgr.cols);
    cv::Mat narrowed = bgr;
    if (scale < 1.0)
        cv::resize(bgr, narrowed, cv::Size(kBandWidth, std::max(1, int(std::lround(bgr.rows * scale)))), 0, 0,
                   cv::INTER_AREA);
    std::vector<TextBox> result;
    const int step = kBandHeight - kBandOverlap;
    for (int top = 0;; top += step) {
        const int height = std::min(kBandHeight, narrowed.rows - top);
        const bool last = top + height >= narrowed.rows;
        // A line in the overlap belongs to the band that holds its centre away from the band's edge.
        const float from = float(top + (top > 0 ? kBandOverlap / 2 : 0));
        const float to = last ? float(narrowed.rows) : float(top + height - kBandOverlap / 2);
        for (TextBox box : boxesInOneGo(narrowed(cv::Rect(0, top, narrowed.cols, height)))) {
            const float centre = box.centreY + float(top);
            if (centre < from || centre >= to)
                continue;
            for (cv::Point2f& p : box.corners)
                p = cv::Point2f(p.x / float(scale), (p.y + float(top)) / float(scale));
            box.centreY = centre / float(scale);
            box.height /= float(scale);
            box.left /= float(scale);
            result.push_back(box);
        }
        if (last)
            break;
    }
    return result;
}

std::vector<TextBox> PpOcrModels::Models::boxesInOneGo(const cv::Mat& bgr) {
    const cv::Mat map = detect(bgr);
    const cv::Mat text = map > kMapThreshold;
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(text, contours, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE);
    const float sx = float(bgr.cols) / map.cols;
    const float sy = float(bgr.rows) / map.rows;
    std::vector<TextBox> result;
    for (const auto& contour : contours) {
        cv::RotatedRect box = cv::minAreaRect(contour);
        if (std::min(box.size.width, box.size.height) < 3)
            continue;
        cv::Mat mask = cv::Mat::zeros(map.size(), CV_8U);
        std::array<cv::Point2f, 4> corners;
        box.points(corners.data());
        std::vector<cv::Point> polygon(corners.begin(), corners.end());
        cv::fillPoly(mask, std::vector<std::vector<cv::Point>>{polygon}, cv::Scalar(1));
        if (cv::mean(map, mask)[0] < kBoxThreshold)
            continue;
        const double area = double(box.size.width) * box.size.height;
        const double grow = area * kUnclipRatio / (2.0 * (box.size.width + box.size.height));
        box.size.width += float(2 * grow);
        box.size.height += float(2 * grow);
        if (std::min(box.size.width, box.size.height) < 5)
            continue;
        TextBox found;
        found.corners = orderedCorners(box);
        for (cv::Point2f& p : found.corners) {
            p.x = std::clamp(p.x * sx, 0.0f, float(bgr.cols));
            p.y = std::clamp(p.y * sy, 0.0f, float(bgr.rows));
        }
        found.centreY =
            (found.corners[0].y + found.corners[3].y + found.corners[1].y + found.corners[2].y) / 4;
        found.height = std::max(found.corners[3].y - found.corners[0].y, 1.0f);
        found.left = std::min(found.corners[0].x, found.corners[3].x);
        result.push_back(found);
    }
    return result;
}

QString PpOcrModels::Models::read(const cv::Mat& bgr, const TextBox& box) {
    const auto& c = box.corners;
    const float width = std::max(float(cv::norm(c[0] - c[1])), float(cv::norm(c[3] - c[2])));
    const float height = std::max(float(cv::norm(c[0] - c[3])), float(cv::norm(c[1] - c[2])));
    if (width < 2 || height < 2)
        return {};
    const cv::Point2f target[4] = {{0, 0}, {width, 0}, {width, height}, {0, height}};
    cv::Mat crop;
    cv::warpPerspective(bgr, crop, cv::getPerspectiveTransform(c.data(), target),
                        cv::Size(int(std::lround(width)), int(std::lround(height))), cv::INTER_CUBIC,
                        cv::BORDER_REPLICATE);
    if (crop.rows >= crop.cols * 1.5) // a column of text, read turned
        cv::rotate(crop, crop, cv::ROTATE_90_COUNTERCLOCKWISE);
    const int widest = recogniserFiles.rbegin()->first;
    const int wanted =
        std::clamp(int(std::ceil(kRecogniserHeight * double(crop.cols) / crop.rows)), 1, widest);
    const int fixed = recogniserFiles.lower_bound(wanted)->first;
    cv::Mat resized;
    cv::resize(crop, resized, cv::Size(wanted, kRecogniserHeight), 0, 0, cv::INTER_LINEAR);
    // The recogniser takes only its fixed widths: the line goes at the left, the rest stays 0 (the
    // value of mid grey after normalising, as the models were trained with).
    cv::Mat padded(kRecogniserHeight, fixed, CV_32FC3, cv::Scalar::all(0));
    normalised(resized, cv::Scalar::all(0.5), cv::Scalar::all(0.5))
        .copyTo(padded(cv::Rect(0, 0, wanted, kRecogniserHeight)));
    cv::dnn::Net& net = recogniser(fixed);
    net.setInput(cv::dnn::blobFromImage(padded));
    const cv::Mat output = net.forward(); // 1 × steps × classes
    const int steps = output.size[1];
    const int classes = output.size[2];
    const std::vector<std::pair<int, int>> gaps = wideGaps(resized);
    const double columnsPerStep = double(fixed) / steps;
    QString text;
    int previous = 0;
    double lastColumn = -1;
    for (int t = 0; t < steps; ++t) {
        const float* row = output.ptr<float>(0, t);
        const int best = int(std::max_element(row, row + classes) - row);
        if (best != 0 && best != previous && best <= keys.size()) {
            const double column = (t + 0.5) * columnsPerStep;
            // A blank as wide as a character between two read characters (such as between answer
            // options) is kept as two spaces; the model itself reads it as nothing.
            if (lastColumn >= 0 && !text.endsWith(u' ') && !endsWithStop(text) &&
                std::any_of(gaps.begin(), gaps.end(), [&](const std::pair<int, int>& g) {
                    const double middle = (g.first + g.second) / 2.0;
                    return middle > lastColumn && middle < column;
                }))
                text += QStringLiteral("  ");
            text += keys[best - 1];
            lastColumn = column;
        }
        previous = best;
    }
    return text.trimmed();
}

OcrPage PpOcrModels::Recognize(const QImage& picture) {
    OcrPage page;
    try {
        const cv::Mat bgr = toBgr(picture);
        std::vector<TextBox> found = m_models->boxes(bgr);
        // Reading order: top to bottom by line, left to right within a line. A box belongs to the
        // line above when its centre lies within half that line's height of the line's centre.
        std::sort(found.begin(), found.end(),
                  [](const TextBox& a, const TextBox& b) { return a.centreY < b.centreY; });
        std::vector<std::vector<TextBox>> lines;
        for (const TextBox& box : found) {
            if (!lines.empty()) {
                const TextBox& first = lines.back().front();
                if (std::abs(box.centreY - first.centreY) < std::min(first.height, box.height) / 2) {
                    lines.back().push_back(box);
                    continue;
                }
            }
            lines.push_back({box});
        }
        QStringList lineTexts;
        for (auto& line : lines) {
            std::sort(line.begin(), line.end(),
                      [](const TextBox& a, const TextBox& b) { return a.left < b.left; });
            QString lineText;
            for (const TextBox& box : line) {
                const QString piece = m_models->read(bgr, box);
                if (piece.isEmpty())
                    continue;
                page.words.append({piece, int(lineTexts.size())});
                lineText = OcrText::JoinPieces(lineText, piece);
            }
            if (!lineText.isEmpty())
                lineTexts.append(lineText);
        }
        page.text = lineTexts.join(QStringLiteral("\r\n"));
    } catch (const cv::Exception& e) {
        throw OcrEngine::Refused(std::string("PP-OCR failed: ") + e.what());
    }
    if (page.words.isEmpty())
        throw OcrEngine::Refused("no text was recognised");
    return page;
}

// The module's one entry point, found by name when the module is opened.
extern "C" Q_DECL_EXPORT PpOcrBackend* quire_ppocr_create(const QString& modelFolder) {
    return new PpOcrModels(modelFolder);
}
