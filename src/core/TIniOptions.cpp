/*
 * Maps TIniOptions' fields to INI sections and keys through one table, keyDefs, which every load,
 * save, reset and by-name access walks. Each entry holds a pointer to a QString, int or bool
 * member, and std::visit picks the conversion for it: text as it is, integers through readInteger,
 * bools as nonzero integers written back as "1" or "0". Saving loads the existing file first and
 * sets the table's keys on what it holds. IniOptions hands out one shared instance.
 */
#include "core/TIniOptions.h"

#include "core/CommaText.h"
#include "core/IniFile.h"

namespace {
using T = TIniOptions;
const QString kDefaultTitle = QStringLiteral("翠岚思笺错题本 · 意见与支持：support@quiredesk.local");
} // namespace

const std::vector<TIniOptions::KeyDef>& TIniOptions::keyDefs() {
    // Built on the first call and kept, so the pointers findTextDef returns stay valid; the
    // table's order is the order of loading and writing.
    static const std::vector<KeyDef> defs = {
        {"System", "Skin", &T::SystemSkin, "MetroWhite.skinres"},
        {"System", "ApplicationTitle", &T::SystemApplicationTitle, kDefaultTitle},
        {"System", "ApplicationName", &T::SystemApplicationName, "翠岚思笺 V4.01"},
        {"Const", "CurFenLeiID", &T::ConstCurFenLeiID, "20140630182304344422A3E8F63C94"},
        {"Const", "CurMuLuID", &T::ConstCurMuLuID, "2014062819545320536EAA398C6F14"},
        {"Const", "CurBianHao", &T::ConstCurBianHao, "162 163"},
        {"Const", "CurFilter", &T::ConstCurFilter, "filterStr"},
        {"Const", "CurNianJi", &T::ConstCurNianJi, "高二"},
        {"Const", "CurXueKe", &T::ConstCurXueKe, "数学"},
        {"Const", "CurXueQi", &T::ConstCurXueQi, "下学期"},
        {"Const", "CurImageFile", &T::ConstCurImageFile, "C:\\1.jpg"},
        {"Const", "CurImageDir", &T::ConstCurImageDir, "C:\\"},
        {"Const", "Capture_TiMu", &T::ConstCapture_TiMu, "F2"},
        {"Const", "Capture_DaAn", &T::ConstCapture_DaAn, "F3"},
        {"Const", "Capture_Annex", &T::ConstCapture_Annex, "F5"},
        {"Const", "Capture_CTiMu", &T::ConstCapture_CTiMu, "Ctrl+F2"},
        {"Const", "Capture_CDaAn", &T::ConstCapture_CDaAn, "Ctrl+F3"},
        {"Const", "Capture_CAnnex", &T::ConstCapture_CAnnex, "Ctrl+F5"},
        {"Const", "Capture_Restore", &T::ConstCapture_Restore, "F4"},
        {"Const", "Capture_Replace_CurImg", &T::ConstCapture_Replace_CurImg, "F6"},
        {"Const", "ChuCuoYY", &T::ConstChuCuoYY, "题义不清,概念不清,注意力不集中,没有思路,计算错误,测试合并"},
        {"Const", "TiXing", &T::ConstTiXing,
         "填空,选择,判断,计算,阅读,实验,完形,应用,画图,归类总结,解题技巧,竞赛题目"},
        {"Const", "NianJi", &T::ConstNianJi, "小四,小五,小六,初一,初二,初三,初四,高一,高二,高三"},
        {"Const", "XueKe", &T::ConstXueKe, "数学,物理,化学,英语,语文,历史,地理,生物"},
        {"Const", "XueQi", &T::ConstXueQi, "上学期,寒假,下学期,暑假"},
        {"Const", "TempStr1", &T::ConstTempStr1, ""},
        {"Const", "TempStr2", &T::ConstTempStr2, "tmp2"},
        {"Const", "TempStr3", &T::ConstTempStr3, "tmp3"},
        {"Const", "TempInt1", &T::ConstTempInt1, "11"},
        {"Const", "TempInt2", &T::ConstTempInt2, "22"},
        {"Const", "TempInt3", &T::ConstTempInt3, "33"},
        {"Const", "PiaoBai_WinSize", &T::ConstPiaoBai_WinSize, "30"},
        {"Const", "PiaoBai_Offset", &T::ConstPiaoBai_Offset, "20"},
        {"Param", "WidthErazer", &T::ParamWidthErazer, "10"},
        {"Param", "WidthLine", &T::ParamWidthLine, "2"},
        {"Param", "SizeFont", &T::ParamSizeFont, "16"},
        {"Param", "LeftHand", &T::ParamLeftHand, "0"},
        {"Param", "AllFenLei", &T::ParamAllFenLei, "1"},
        {"Param", "ReviewRetention", &T::ParamReviewRetention, "90"},
        {"Param", "ReviewNewPerDay", &T::ParamReviewNewPerDay, "20"},
        {"Param", "PenColor", &T::ParamPenColor, "0"},
        {"Param", "InkColors", &T::ParamInkColors, "red,blue"},
        {"FraList", "ListHeight", &T::FraListListHeight, "328"},
        {"ExportOptions", "Content", &T::ExportOptionsContent,
         "题目文字,题目图片,答案文字,答案图片,附加文字,附加图片,层级,关键字,错误原因,题型,一级目录,二级目录"},
        {"ExportOptions", "ShiJuan", &T::ExportOptionsShiJuan, "题目文字,题目图片"},
        {"ExportOptions", "ZiLiao", &T::ExportOptionsZiLiao,
         "题目文字,题目图片,答案文字,答案图片,附加文字,附加图片"},
        {"ExportOptions", "DaAn", &T::ExportOptionsDaAn, "答案文字,答案图片,附加文字,附加图片"},
        {"ExportOptions", "Range", &T::ExportOptionsRange, "1"},
    };
    return defs;
}

namespace {
// The profile functions' integer reading: a text that is not a number gives the default.
int readInteger(const QString& text, int fallback) {
    // Example: " 42 " gives 42 after trimming, while "4x" or an empty text gives the fallback.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

// A null text means the key is absent and the default applies; for int and bool members the
// default text goes through toInt, and a bool is true for any nonzero number.
void assignFromText(TIniOptions& options, const TIniOptions::KeyDef& def, const QString* text) {
    std::visit(
        [&](auto member) {
            using M = std::remove_reference_t<decltype(options.*member)>;
            if constexpr (std::is_same_v<M, QString>) {
                options.*member = text ? *text : def.defaultValue;
            } else if constexpr (std::is_same_v<M, int>) {
                const int fallback = def.defaultValue.toInt();
                options.*member = text ? readInteger(*text, fallback) : fallback;
            } else {
                const int fallback = def.defaultValue.toInt();
                options.*member = (text ? readInteger(*text, fallback) : fallback) != 0;
            }
        },
        def.field);
}

// The reverse of assignFromText for writing.
QString fieldText(const TIniOptions& options, const TIniOptions::KeyDef& def) {
    return std::visit(
        [&](auto member) -> QString {
            using M = std::remove_cvref_t<decltype(options.*member)>;
            if constexpr (std::is_same_v<M, QString>)
                return options.*member;
            else if constexpr (std::is_same_v<M, int>)
                return QString::number(options.*member);
            else
                return options.*member ? QStringLiteral("1") : QStringLiteral("0");
        },
        def.field);
}

// Only QString members can be found by name, compared without case; the first match in the table
// wins.
const TIniOptions::KeyDef* findTextDef(const QString& name) {
    for (const auto& def : TIniOptions::keyDefs())
        if (std::holds_alternative<QString TIniOptions::*>(def.field) &&
            def.propertyName().compare(name, Qt::CaseInsensitive) == 0)
            return &def;
    return nullptr;
}
} // namespace

void TIniOptions::LoadFromFile(const QString& fileName) {
    IniFile ini;
    ini.load(fileName); // an unreadable or missing file leaves every key at its default
    LoadSettings(&ini);
}

bool TIniOptions::SaveToFile(const QString& fileName, QString* error) const {
    IniFile ini;
    // When the existing file cannot be read, nothing is written and the message goes to `error` if
    // given.
    if (!ini.load(fileName)) {
        if (error)
            *error = QStringLiteral("无法读取配置文件 %1").arg(fileName);
        return false;
    }
    SaveSettings(&ini);
    return ini.save(fileName, error);
}

// Like SaveToFile, but returns the file's bytes instead of writing them; empty when the file
// cannot be read.
QByteArray TIniOptions::toFileBytes(const QString& fileName) const {
    IniFile ini;
    if (!ini.load(fileName))
        return {};
    SaveSettings(&ini);
    return ini.serialize();
}

void TIniOptions::LoadSettings(const IniFile* ini) {
    if (!ini)
        return;
    // Every key is assigned, absent ones back to their default, so nothing from an earlier load
    // survives.
    for (const KeyDef& def : keyDefs()) {
        if (ini->hasKey(def.section, def.key)) {
            const QString text = ini->value(def.section, def.key);
            assignFromText(*this, def, &text);
        } else {
            assignFromText(*this, def, nullptr);
        }
    }
}

void TIniOptions::SaveSettings(IniFile* ini) const {
    if (!ini)
        return;
    for (const KeyDef& def : keyDefs())
        ini->setValue(def.section, def.key, fieldText(*this, def));
}

void TIniOptions::resetToDefaults() {
    // The same as loading from a file that has none of the keys.
    for (const KeyDef& def : keyDefs())
        assignFromText(*this, def, nullptr);
}

bool TIniOptions::hasTextProperty(const QString& name) const {
    return findTextDef(name) != nullptr;
}

QString TIniOptions::textProperty(const QString& name) const {
    const KeyDef* def = findTextDef(name);
    // An unknown name, or one naming an int or bool member, gives an empty text; setTextProperty
    // ignores such names.
    return def ? this->*std::get<QString TIniOptions::*>(def->field) : QString();
}

void TIniOptions::setTextProperty(const QString& name, const QString& value) {
    if (const KeyDef* def = findTextDef(name))
        this->*std::get<QString TIniOptions::*>(def->field) = value;
}

QStringList TIniOptions::listProperty(const QString& name) const {
    return CommaText::split(textProperty(name), CommaText::Mode::Loose);
}

void TIniOptions::setListProperty(const QString& name, const QStringList& items) {
    setTextProperty(name, CommaText::join(items, CommaText::Mode::Loose));
}

TIniOptions& IniOptions() {
    // A function-local static: made on the first call, then the same object for every caller.
    static TIniOptions options;
    return options;
}
