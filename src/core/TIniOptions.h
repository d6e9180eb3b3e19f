#pragma once

#include <QString>
#include <QStringList>
#include <variant>
#include <vector>

class IniFile;

// The one configuration object. A field per key, named section + key; the file is read once at
// start-up and written once at shutdown. Comma lists are held as their comma text.
class TIniOptions {
public:
    TIniOptions() = default; // every field empty, zero or false until loaded

    // [System]
    QString SystemSkin;
    QString SystemApplicationTitle;
    QString SystemApplicationName;
    // [Const]
    QString ConstCurFenLeiID;
    QString ConstCurMuLuID;
    QString ConstCurBianHao;
    QString ConstCurFilter;
    QString ConstCurNianJi;
    QString ConstCurXueKe;
    QString ConstCurXueQi;
    QString ConstCurImageFile;
    QString ConstCurImageDir;
    QString ConstCapture_TiMu;
    QString ConstCapture_DaAn;
    QString ConstCapture_Annex;
    QString ConstCapture_CTiMu;
    QString ConstCapture_CDaAn;
    QString ConstCapture_CAnnex;
    QString ConstCapture_Restore;
    QString ConstCapture_Replace_CurImg;
    QString ConstChuCuoYY;
    QString ConstTiXing;
    QString ConstNianJi;
    QString ConstXueKe;
    QString ConstXueQi;
    QString ConstTempStr1;
    QString ConstTempStr2;
    QString ConstTempStr3;
    int ConstTempInt1 = 0;
    int ConstTempInt2 = 0;
    int ConstTempInt3 = 0;
    int ConstPiaoBai_WinSize = 0;
    int ConstPiaoBai_Offset = 0;
    // [Param]
    int ParamWidthErazer = 0;
    int ParamWidthLine = 0;
    int ParamSizeFont = 0;
    bool ParamLeftHand = false;
    bool ParamAllFenLei = false;
    int ParamReviewRetention = 90; // the recall probability reviews aim at, in per cent
    int ParamReviewNewPerDay = 20; // questions never reviewed that a day's session takes in
    bool ParamPenColor = false;
    QString ParamInkColors; // the pen colours 去除笔迹 takes away, "red,blue,green,purple"
    // [FraList]
    int FraListListHeight = 0;
    // [ExportOptions]
    QString ExportOptionsContent;
    QString ExportOptionsShiJuan;
    QString ExportOptionsZiLiao;
    QString ExportOptionsDaAn;
    bool ExportOptionsRange = false;

    using Field = std::variant<QString TIniOptions::*, int TIniOptions::*, bool TIniOptions::*>;
    struct KeyDef {
        QString section;
        QString key;
        Field field;
        QString defaultValue; // as written in the file
        QString propertyName() const { return section + key; }
    };
    // The keys in file order.
    static const std::vector<KeyDef>& keyDefs();

    void LoadFromFile(const QString& fileName);
    // False, with the reason, when the file cannot be written; the old file is then left whole.
    bool SaveToFile(const QString& fileName, QString* error = nullptr) const;
    // The file's text as SaveToFile would write it (keys of others kept), without touching the file;
    // a missing file gives just these settings. Empty when the file exists but cannot be read.
    QByteArray toFileBytes(const QString& fileName) const;
    void LoadSettings(const IniFile* ini);
    void SaveSettings(IniFile* ini) const;
    void resetToDefaults();

    // Access to text properties by name ("ConstTiXing"); unknown names read empty and write nothing.
    bool hasTextProperty(const QString& name) const;
    QString textProperty(const QString& name) const;
    void setTextProperty(const QString& name, const QString& value);
    // A comma-list property as items, and back.
    QStringList listProperty(const QString& name) const;
    void setListProperty(const QString& name, const QStringList& items);
};

// The program's configuration object.
TIniOptions& IniOptions();
