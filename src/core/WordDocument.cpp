#include "core/WordDocument.h"

#include "core/TTiMu.h"
#include "platform/docx/DocxError.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
const QString kTitleFont = QStringLiteral("黑体");
constexpr double kTitleSize = 18;
const QString kBreak = QStringLiteral("\r\n");

// Text appended at the end of the document (the last paragraph), as the blocks are written.
void append(DocxDocument& doc, const QString& text) {
    doc.insertAfter(text);
}

// A stored PNG goes into the document as it is; a picture of another format is encoded first.
void addPicture(DocxDocument& doc, const StoredPicture& picture) {
    if (picture.isPng())
        doc.addPng(picture.encoded(), picture.size(), picture.dotsPerMeter());
    else
        doc.addPicture(picture.image());
}
} // namespace

QString WordDocument::Title(const QDate& today) {
    return QStringLiteral("思札题目") + today.toString(QStringLiteral("yyyy-MM-dd"));
}

void WordDocument::WriteQuestion(DocxDocument& doc, const TTiMu& t, int number) {
    const TExportOptions& o = t.ExportOptions;
    // The number line with the chosen properties.
    QString line = QStringLiteral("%1.(编号：%2)").arg(number).arg(t.rowid());
    if (o.contains(oCengJi))
        line += QStringLiteral("层级：") + QString::number(t.Level) + QStringLiteral("；");
    if (o.contains(oTiXing) && !t.TiXing.isEmpty())
        line += QStringLiteral("    题型：") + t.TiXing + QStringLiteral("；");
    if (o.contains(oYuanYin) && !t.YuanYin.isEmpty())
        line += QStringLiteral("    错误原因：") + t.YuanYin + QStringLiteral("；");
    if (o.contains(oKey) && !t.Description.isEmpty())
        line += QStringLiteral("    关键字：") + t.Description;
    if (o.contains(oDir1) && !t.Dir1.isEmpty())
        line += QStringLiteral("    一级目录：") + t.Dir1;
    if (o.contains(oDir2) && !t.Dir2.isEmpty())
        line += QStringLiteral("    二级目录：") + t.Dir2;
    append(doc, line + kBreak);

    struct Block {
        TExportAllOptions textOption, pictureOption;
        const QString& text;
        const StoredPicture& picture;
        QString heading; // empty for the question itself
    };
    const Block blocks[] = {
        {oTiMu_Txt, oTiMu_Img, t.Txt_TiMu, t.pic_TiMu, {}},
        {oDaAn_Txt, oDaAn_Img, t.Txt_DaAn, t.pic_DaAn, QStringLiteral("答案：")},
        {oAnnex_Txt, oAnnex_Img, t.Txt_Annex, t.pic_Annex, QStringLiteral("附加内容：")},
    };
    for (const Block& b : blocks) {
        const bool text = o.contains(b.textOption) && !b.text.isEmpty();
        const bool picture = o.contains(b.pictureOption) && !b.picture.isNull();
        if (!b.heading.isEmpty() && (text || picture))
            append(doc, b.heading + kBreak);
        if (text)
            append(doc, b.text + kBreak);
        if (picture)
            addPicture(doc, b.picture); // scaled down to the text width, aspect kept
        // Every block ends with a paragraph break, also when it wrote nothing.
        append(doc, kBreak);
    }
}

DocxDocument WordDocument::BuildDocument(const QStringList& ids, TExportOptions options, const QDate& today,
                                         const std::function<void()>& step, Connection* connection) {
    DocxDocument doc;
    doc.setPageMargins(MarginPt, MarginPt, MarginPt, MarginPt);
    const QString title = Title(today);
    doc.setTitle(title);
    doc.insertAfter(title + QStringLiteral("\r"));
    // The title's own paragraph is the one before the new, empty last paragraph.
    const int titleParagraph = doc.paragraphCount() - 2;
    doc.setParagraphFont(titleParagraph, kTitleFont, kTitleSize);
    doc.setParagraphAlignment(titleParagraph, DocxAlignment::Center);
    for (int i = 0; i < ids.size(); ++i) {
        TTiMu tiMu = connection ? TTiMu(*connection, ids.at(i)) : TTiMu(ids.at(i));
        tiMu.ExportOptions = options;
        WriteQuestion(doc, tiMu, i + 1);
        if (step)
            step();
    }
    doc.setFooterPageNumbers(true, DocxAlignment::Center);
    doc.setHeaderStyleBorders(false);
    return doc;
}

QString WordDocument::exportFolder() {
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::homePath();
    return documents + QStringLiteral("/思札题目");
}

QString WordDocument::exportFileName(const QDateTime& now, const QString& folder) {
    if (!QDir().mkpath(folder))
        throw DocxError(QStringLiteral("无法创建文件夹：%1").arg(folder));
    const QString base = folder + u'/' + Title(now.date()) + now.toString(QStringLiteral("_hhmmss"));
    // A document still open from an earlier export keeps its file.
    QString name = base + QStringLiteral(".docx");
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = base + QStringLiteral("-%1.docx").arg(n);
    return name;
}
