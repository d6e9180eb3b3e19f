#pragma once

#include <QString>

// The Simplified Chinese faces every program draws Han characters with. fontconfig gives Han
// characters the Japanese forms of Noto CJK outside a Chinese locale, and matches the Windows faces
// our documents name (宋体, 新宋体, 黑体…) to DejaVu Sans, which has no Han at all; so the programs
// name the faces themselves, through Qt's font substitutions, whatever the locale.
class ChineseFaces {
public:
    static QString serif() { return QStringLiteral("Noto Serif CJK SC"); }
    static QString sans() { return QStringLiteral("Noto Sans CJK SC"); }
    static QString mono() { return QStringLiteral("Noto Sans Mono CJK SC"); }

    // Substitutes the Simplified Chinese faces for the document faces and, for Han characters, behind
    // the generic and default families. Needs the application object; calling it again changes nothing.
    static void install();
};
