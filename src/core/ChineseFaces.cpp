#include "core/ChineseFaces.h"

#include <QFont>
#include <QGuiApplication>

namespace {
enum class Face { Serif, Sans, Mono };

struct Substitution {
    const char* family; // UTF-8
    Face face;
};

// The faces the documents and the Windows-era settings name, and the generic families of fontconfig.
constexpr Substitution kSubstitutions[] = {
    {"宋体", Face::Serif},      {"新宋体", Face::Serif},
    {"SimSun", Face::Serif},    {"NSimSun", Face::Serif},
    {"仿宋", Face::Serif},      {"楷体", Face::Serif},
    {"黑体", Face::Sans},       {"SimHei", Face::Sans},
    {"微软雅黑", Face::Sans},   {"Microsoft YaHei", Face::Sans},
    {"Serif", Face::Serif},     {"serif", Face::Serif},
    {"Sans Serif", Face::Sans}, {"sans-serif", Face::Sans},
    {"Monospace", Face::Mono},  {"monospace", Face::Mono},
};

QString faceName(Face face) {
    switch (face) {
    case Face::Serif:
        return ChineseFaces::serif();
    case Face::Mono:
        return ChineseFaces::mono();
    case Face::Sans:
        break;
    }
    return ChineseFaces::sans();
}

void substitute(const QString& family, const QString& face) {
    if (!QFont::substitutes(family).contains(face))
        QFont::insertSubstitution(family, face);
}
} // namespace

void ChineseFaces::install() {
    for (const Substitution& s : kSubstitutions)
        substitute(QString::fromUtf8(s.family), faceName(s.face));
    // The desktop's default family keeps drawing Latin; Han falls through to the Chinese face.
    substitute(QGuiApplication::font().family(), sans());
}
