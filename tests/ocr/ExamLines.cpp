/*
 * Builds the recognition test set and scores readings against it. Each combination of line, font,
 * pixel size and paper (16 × 2 × 4 × 2 = 256 samples) has a file name, a picture drawn here and a
 * path to its committed copy. Render draws deterministically, and noisy paper takes its seed from
 * the line and the size, so the speckle repeats between runs. Compare folds both texts and then
 * takes a two-row edit distance.
 */
#include "ExamLines.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <random>
#include <vector>

namespace ExamLines {

const QStringList kLines{
    QStringLiteral("已知函数f(x)=2x²-3x+1，求f(2)的值。"),
    QStringLiteral("A．3　B．2　C．1　D．4"),
    QStringLiteral("如图，在△ABC中，∠C=90°，AC=6，BC=8，求AB的长。"),
    QStringLiteral("下列各数中，是无理数的是（　）"),
    QStringLiteral("A．√4　B．π　C．0.5　D．22/7"),
    QStringLiteral("计算：(-3)²÷3-|-5|的结果是多少？"),
    QStringLiteral("小明从家出发，先向东走了300米，再向北走了400米。"),
    QStringLiteral("集合A={1,2,3}，B={2,3,4}，则A∩B=（　）"),
    QStringLiteral("一个圆的半径是5厘米，它的面积是多少平方厘米？"),
    QStringLiteral("解方程：3(x-2)+4=2x+7"),
    QStringLiteral("阅读下面的短文，回答第12至15题。"),
    QStringLiteral("A．春天　B．夏天　C．秋天　D．冬天"),
    QStringLiteral("The train left at 8:30 and arrived at 11:15."),
    QStringLiteral("若a>b，则下列不等式一定成立的是（　）"),
    QStringLiteral("某商品原价120元，打八折后的价格是多少元？"),
    QStringLiteral("用配方法解方程x²+6x-7=0时，两边应加上9。"),
};
const QStringList kFonts{QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC")};
const QList<int> kPixelSizes{14, 16, 20, 24};

QString Sample::fileName() const {
    return QStringLiteral("%1-%2-%3-%4.png")
        .arg(line, 2, 10, QLatin1Char('0'))
        .arg(font.contains(QStringLiteral("Serif")) ? QStringLiteral("serif") : QStringLiteral("sans"))
        .arg(pixelSize)
        .arg(noisy ? QStringLiteral("noisy") : QStringLiteral("white"));
}

// The line is the outermost loop and the paper the innermost, so neighbouring samples differ only
// in white or noisy paper.
QList<Sample> AllSamples() {
    QList<Sample> samples;
    for (int line = 0; line < kLines.size(); ++line)
        for (const QString& font : kFonts)
            for (const int size : kPixelSizes)
                for (const bool noisy : {false, true})
                    samples.append({line, font, size, noisy});
    return samples;
}

QImage Render(const Sample& sample) {
    QFont font(sample.font);
    font.setPixelSize(sample.pixelSize);
    const QFontMetrics metrics(font);
    // A 20 px sample gets a 10 px margin on every side.
    const int margin = sample.pixelSize / 2;
    const QString& text = kLines[sample.line];
    // The width is the text's advance and the height is the font's line height, each plus both
    // margins. Drawing at margin + ascent puts the top of the line box exactly at the margin.
    QImage picture(metrics.horizontalAdvance(text) + 2 * margin, metrics.height() + 2 * margin,
                   QImage::Format_RGB32);
    picture.fill(sample.noisy ? QColor(218, 218, 212) : QColor(Qt::white));
    {
        QPainter p(&picture);
        p.setFont(font);
        p.setPen(sample.noisy ? QColor(40, 40, 40) : QColor(Qt::black));
        p.drawText(margin, margin + metrics.ascent(), text);
    }
    if (sample.noisy) {
        // The font is not part of the seed, so the sans and serif pictures of the same line and
        // size draw the same sequence of grain.
        std::mt19937 random(quint32(sample.line * 1000 + sample.pixelSize));
        // The grain has a standard deviation of 14 grey levels.
        std::normal_distribution<double> grain(0.0, 14.0);
        for (int y = 0; y < picture.height(); ++y) {
            // Format_RGB32 rows are arrays of QRgb, so the scan line can be read and written as
            // pixels.
            auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x) {
                // The grey value plus the grain is clamped: a pixel at 250 with +10 of grain
                // becomes 255, not 260. The result is written back as grey, so any tint of the
                // paper is dropped.
                const int v = std::clamp(int(qGray(row[x]) + grain(random)), 0, 255);
                row[x] = qRgb(v, v, v);
            }
        }
    }
    return picture;
}

QImage Load(const Sample& sample) {
    // If QUIRE_SOURCE_DIR is unset, the path begins at "/tests/…", and a file that cannot be read
    // gives a null QImage.
    return QImage(qEnvironmentVariable("QUIRE_SOURCE_DIR") + QStringLiteral("/tests/ocr/examlines/") +
                  sample.fileName());
}

namespace {
// NFKC maps full-width forms to their plain forms, for example "Ａ．" to "A.". Every whitespace
// character is then dropped, the ideographic space included.
QString folded(const QString& text) {
    QString result;
    for (const QChar c : text.normalized(QString::NormalizationForm_KC))
        if (!c.isSpace())
            result += c;
    return result;
}
} // namespace

Errors Compare(const QString& truth, const QString& reading) {
    const QString a = folded(truth);
    const QString b = folded(reading);
    // There are only two rows of the edit table. Before the first row of the truth, the distance
    // to a prefix of length j of the reading is j insertions.
    std::vector<qsizetype> previous(size_t(b.size() + 1));
    std::vector<qsizetype> current(previous.size());
    for (qsizetype j = 0; j <= b.size(); ++j)
        previous[size_t(j)] = j;
    for (qsizetype i = 1; i <= a.size(); ++i) {
        // Matching i characters of the truth against an empty reading takes i deletions.
        current[0] = i;
        for (qsizetype j = 1; j <= b.size(); ++j)
            current[size_t(j)] = std::min({previous[size_t(j)] + 1, current[size_t(j - 1)] + 1,
                                           previous[size_t(j - 1)] + (a[i - 1] == b[j - 1] ? 0 : 1)});
        // After the swap, previous holds row i. When the truth is empty the loop never runs, and
        // the result is b.size().
        std::swap(previous, current);
    }
    // The result is the edit count and the folded truth's length. For example, truth "ab" and
    // reading "ac" give 1 edit over 2, a rate of 0.5. An empty truth has rate 0 whatever the
    // edits.
    return {previous[size_t(b.size())], a.size()};
}

} // namespace ExamLines
