/*
 * Converts ink colours to and from the comma-separated setting text and gives each its caption;
 * kNames fixes both the English names and the order in which they are written.
 */
#include "paper/InkColours.h"

#include <QStringList>

#include <array>
#include <utility>

namespace {
const std::array<std::pair<InkColour, const char*>, 4> kNames{{{InkColour::Red, "red"},
                                                               {InkColour::Blue, "blue"},
                                                               {InkColour::Green, "green"},
                                                               {InkColour::Purple, "purple"}}};
}

QList<InkColour> InkColours::defaults() {
    return {InkColour::Red, InkColour::Blue};
}

QList<InkColour> InkColours::fromSetting(const QString& text) {
    QList<InkColour> colours;
    // Parts are trimmed and lowercased, so " Blue ,RED" gives blue, then red; a repeated name
    // keeps only its first place, and unknown names are dropped.
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = part.trimmed().toLower();
        for (const auto& [colour, known] : kNames)
            if (name == QLatin1String(known) && !colours.contains(colour))
                colours << colour;
    }
    // When no part names a known colour, an empty text included, the defaults come back, so the
    // list is never empty.
    return colours.isEmpty() ? defaults() : colours;
}

QString InkColours::toSetting(const QList<InkColour>& colours) {
    QStringList names;
    // Names come out in table order, not the list's: blue, red gives "red,blue", and an empty list
    // gives an empty text, which fromSetting reads as the defaults.
    for (const auto& [colour, known] : kNames)
        if (colours.contains(colour))
            names << QLatin1String(known);
    return names.join(QLatin1Char(','));
}

QString InkColours::caption(InkColour colour) {
    switch (colour) {
    case InkColour::Red:
        return QStringLiteral("红色");
    case InkColour::Blue:
        return QStringLiteral("蓝色");
    case InkColour::Green:
        return QStringLiteral("绿色");
    case InkColour::Purple:
        return QStringLiteral("紫色");
    }
    // Reached only for a value outside the four enumerators, and gives an empty caption.
    return {};
}
