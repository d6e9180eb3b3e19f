/*
 * Compares QTextDocuments for tests at two strengths. ExpectIdentical walks both documents block
 * by block and checks text, block, character and list formats and per-run formats, ignoring only
 * object indexes and how fragments are split. It compares embedded pictures by pixels through
 * DocumentFormats. Visible reduces a document to paragraphs of runs that keep only what a reader
 * sees, merging neighbouring runs that look alike, and ExpectSameVisible compares those lists
 * using Run::operator==.
 */
#include "DocumentComparison.h"

#include "platform/richtext/DocumentFormats.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <gtest/gtest.h>

namespace DocumentComparison {

// Converting both images to ARGB32 lets pictures stored in different formats compare by pixel
// values.
QImage Normalised(const QImage& image) {
    return image.convertToFormat(QImage::Format_ARGB32);
}

namespace {
// Lists each property as hex key=value, for failure messages.
QString describe(const QTextFormat& format) {
    QStringList parts;
    const auto properties = format.properties();
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        parts << QStringLiteral("0x%1=%2").arg(it.key(), 0, 16).arg(it.value().toString());
    return parts.join(QLatin1Char(' '));
}

// ObjectIndex numbers a document's own objects, so two otherwise equal documents can carry
// different values.
QMap<int, QVariant> withoutObject(const QTextFormat& format) {
    QMap<int, QVariant> properties = format.properties();
    properties.remove(QTextFormat::ObjectIndex);
    return properties;
}

// Qt compares formats by their properties in the order they were set; a document is the same
// when every format has the same properties.
bool sameFormat(const QTextFormat& a, const QTextFormat& b) {
    // Formats of different types never match, even when their remaining properties are equal.
    return a.type() == b.type() && withoutObject(a) == withoutObject(b);
}

// Runs of equal format, so that the way fragments happen to be split does not matter.
std::vector<std::pair<QString, QTextCharFormat>> runs(const QTextBlock& block) {
    std::vector<std::pair<QString, QTextCharFormat>> out;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        // A fragment whose format matches the previous run is appended to it, so "ab" split into
        // "a" and "b" still gives one run.
        if (!out.empty() && sameFormat(out.back().second, f.charFormat()))
            out.back().first += f.text();
        else
            out.emplace_back(f.text(), f.charFormat());
    }
    return out;
}
} // namespace

void ExpectIdentical(const QTextDocument& expected, const QTextDocument& actual) {
    EXPECT_EQ(expected.defaultFont(), actual.defaultFont());
    EXPECT_EQ(expected.indentWidth(), actual.indentWidth());
    EXPECT_EQ(withoutObject(expected.rootFrame()->frameFormat()),
              withoutObject(actual.rootFrame()->frameFormat()));
    // Stops on a block count mismatch, because the loop below advances both documents together and
    // only checks the expected side for validity.
    ASSERT_EQ(expected.blockCount(), actual.blockCount());
    QTextBlock a = expected.begin();
    QTextBlock b = actual.begin();
    for (int index = 0; a.isValid(); a = a.next(), b = b.next(), ++index) {
        SCOPED_TRACE(QStringLiteral("block %1: %2").arg(index).arg(a.text()).toStdString());
        EXPECT_EQ(a.text(), b.text());
        EXPECT_EQ(withoutObject(a.blockFormat()), withoutObject(b.blockFormat()))
            << describe(a.blockFormat()).toStdString() << "\n vs " << describe(b.blockFormat()).toStdString();
        EXPECT_TRUE(sameFormat(a.charFormat(), b.charFormat()))
            << describe(a.charFormat()).toStdString() << "\n vs " << describe(b.charFormat()).toStdString();
        // Asserted so that b's list is never read when only a has one.
        ASSERT_EQ(a.textList() != nullptr, b.textList() != nullptr);
        if (a.textList()) {
            EXPECT_EQ(withoutObject(a.textList()->format()), withoutObject(b.textList()->format()));
            EXPECT_EQ(a.textList()->itemNumber(a), b.textList()->itemNumber(b));
            EXPECT_EQ(a.textList()->count(), b.textList()->count());
        }
        const auto ra = runs(a);
        const auto rb = runs(b);
        // Asserted before rb is indexed by ra's positions.
        ASSERT_EQ(ra.size(), rb.size());
        for (size_t i = 0; i < ra.size(); ++i) {
            EXPECT_EQ(ra[i].first, rb[i].first);
            EXPECT_TRUE(sameFormat(ra[i].second, rb[i].second))
                << describe(ra[i].second).toStdString() << "\n vs " << describe(rb[i].second).toStdString();
            if (ra[i].second.isImageFormat()) {
                const QString name = ra[i].second.toImageFormat().name();
                // Each picture is looked up under its own document's name, so the two names may
                // differ as long as the pixels match.
                const QImage pa = DocumentFormats::image(expected, name);
                const QImage pb = DocumentFormats::image(actual, rb[i].second.toImageFormat().name());
                EXPECT_FALSE(pb.isNull()) << name.toStdString();
                EXPECT_EQ(Normalised(pa), Normalised(pb)) << "picture " << name.toStdString();
            }
        }
    }
}

bool Run::operator==(const Run& o) const {
    // Pictures match when both are missing or both have equal pixels after normalising.
    const bool samePicture = picture.isNull() == o.picture.isNull() &&
                             (picture.isNull() || Normalised(picture) == Normalised(o.picture));
    // Point size is compared fuzzily, and picture display sizes within half a unit each way; for
    // example, widths 100.3 and 99.9 match.
    return text == o.text && family == o.family && qFuzzyCompare(pointSize, o.pointSize) && bold == o.bold &&
           italic == o.italic && underline == o.underline && color == o.color && samePicture &&
           qAbs(pictureSize.width() - o.pictureSize.width()) < 0.5 &&
           qAbs(pictureSize.height() - o.pictureSize.height()) < 0.5;
}

std::vector<Paragraph> Visible(const QTextDocument& document) {
    std::vector<Paragraph> out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        Paragraph p;
        // Only horizontal alignment counts; vertical flags are masked off.
        p.alignment = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat format = f.charFormat();
            Run run;
            run.text = f.text();
            run.family = DocumentFormats::fontFamily(format, document);
            run.pointSize = DocumentFormats::fontPointSize(format, document);
            // Any weight from DemiBold up counts as bold.
            run.bold = format.fontWeight() >= QFont::DemiBold;
            run.italic = format.fontItalic();
            run.underline = format.fontUnderline();
            // Without a foreground brush the colour stays an invalid QColor, which differs from
            // any explicit colour.
            if (format.foreground().style() != Qt::NoBrush)
                run.color = format.foreground().color();
            if (format.isImageFormat()) {
                run.picture = DocumentFormats::image(document, format.toImageFormat().name());
                run.pictureSize = DocumentFormats::displaySize(format.toImageFormat(), run.picture);
                // For pictures only the image and its display size count; font and colour are
                // cleared so that they never decide a match.
                run.family.clear();
                run.pointSize = 0;
                run.color = QColor();
            }
            if (!p.runs.empty() && run.picture.isNull() && p.runs.back().picture.isNull()) {
                // A copy of the previous run carrying this run's text compares every other field,
                // so neighbouring text runs that look the same merge; for example, bold "Hel" then
                // bold "lo" becomes "Hello".
                Run merged = p.runs.back();
                merged.text = run.text;
                if (merged == run) {
                    p.runs.back().text += run.text;
                    continue;
                }
            }
            p.runs.push_back(run);
        }
        out.push_back(std::move(p));
    }
    return out;
}

void ExpectSameVisible(const QTextDocument& expected, const QTextDocument& actual) {
    const auto a = Visible(expected);
    const auto b = Visible(actual);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE("paragraph " + std::to_string(i));
        EXPECT_EQ(a[i].alignment, b[i].alignment);
        // Asserted so that runs[k] is never read past the end of the shorter list.
        ASSERT_EQ(a[i].runs.size(), b[i].runs.size());
        for (size_t k = 0; k < a[i].runs.size(); ++k) {
            const Run& x = a[i].runs[k];
            const Run& y = b[i].runs[k];
            // On a mismatch, both runs are printed with their text, family, size, style flags,
            // colour and picture size.
            EXPECT_TRUE(x == y) << "run " << k << ": '" << x.text.toStdString() << "' "
                                << x.family.toStdString() << " " << x.pointSize << (x.bold ? " b" : "")
                                << (x.italic ? " i" : "") << (x.underline ? " u" : "") << " "
                                << x.color.name().toStdString() << " vs '" << y.text.toStdString() << "' "
                                << y.family.toStdString() << " " << y.pointSize << (y.bold ? " b" : "")
                                << (y.italic ? " i" : "") << (y.underline ? " u" : "") << " "
                                << y.color.name().toStdString() << " size " << x.pictureSize.width() << "x"
                                << x.pictureSize.height() << " vs " << y.pictureSize.width() << "x"
                                << y.pictureSize.height();
        }
    }
}

} // namespace DocumentComparison
