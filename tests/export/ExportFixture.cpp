/*
 * Provides a prepared notebook and a controlled desktop for the export tests. OpenedFiles records
 * file URLs instead of letting them launch an application. PrivateHome points HOME and
 * XDG_CONFIG_HOME at its own folder while it lives. ExportFixture resets the directory table,
 * reports Word as registered and inserts questions through add, which returns the rowid that the
 * expected headings show. PlainWithPictures turns a document into comparable text.
 */
#include "ExportFixture.h"

#include "core/DataAccess.h"
#include "ui/ShellHelpers.h"

#include <QDesktopServices>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

OpenedFiles::OpenedFiles() {
    // Qt calls the slot named "open" with each file URL passed to QDesktopServices::openUrl.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open");
}

OpenedFiles::~OpenedFiles() {
    // The handler is unset here so that no later open reaches a destroyed object.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void OpenedFiles::open(const QUrl& url) {
    files << url.toLocalFile();
}

PrivateHome::PrivateHome() : m_home(qgetenv("HOME")), m_config(qgetenv("XDG_CONFIG_HOME")) {
    qputenv("HOME", m_dir.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral(".config")).toUtf8());
}

PrivateHome::~PrivateHome() {
    qputenv("HOME", m_home);
    // qgetenv gives an empty value for an unset variable, so an empty saved value is restored as
    // unset rather than as an empty string.
    if (m_config.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", m_config);
}

ExportFixture::ExportFixture() {
    ExecSQL("delete from JieGou");
    // D1 is a top-level entry with PID '-1', and D1a sits under it. The sample questions refer to
    // both.
    ExecSQL("insert into JieGou (JieGouID, PID, FenLeiID, JieGou) values ('D1','-1','F1','第一章')");
    ExecSQL("insert into JieGou (JieGouID, PID, FenLeiID, JieGou) values ('D1a','D1','F1','1.1 函数')");
    setWordRegistered(true);
}

ExportFixture::~ExportFixture() {
    RegisterProgIDCheck(QStringLiteral("Word.Application"), {});
}

void ExportFixture::setWordRegistered(bool registered) {
    RegisterProgIDCheck(QStringLiteral("Word.Application"), [registered] { return registered; });
}

qint64 ExportFixture::add(const StoredQuestion& q) {
    const auto blob = [](const QImage& image) {
        // A null image becomes a null QVariant, so the column holds SQL NULL rather than PNG
        // bytes.
        return image.isNull() ? QVariant() : QVariant(BitmapToStream(image, ImageFormat::Png));
    };
    ExecSQL("insert into TiMu (TiMuID, JieGouID, PosID, ChuCuo, TiXing, BeiZhu, Description, NeiRong_TiMu, "
            "NeiRong_DaAn, NeiRong_Annex, Pic_TiMu, Pic_DaAn, Pic_Annex) values (?,?,?,?,?,?,?,?,?,?,?,?,?)",
            {q.id, q.dir, q.id, q.level, q.tiXing, q.yuanYin, q.keys, q.txtTiMu, q.txtDaAn, q.txtAnnex,
             blob(q.picTiMu), blob(q.picDaAn), blob(q.picAnnex)});
    return dmMain->conMain.scalar("select rowid from TiMu where TiMuID = ?", {q.id}).toLongLong();
}

QImage ExportFixture::picture(int width, int height, const QString& label, QColor colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QPainter p(&image);
    p.setPen(Qt::black);
    // For a 300 by 120 image, the frame runs from (2,2) to (296,116), inside the edge.
    p.drawRect(image.rect().adjusted(2, 2, -3, -3));
    p.setFont(QFont(QStringLiteral("宋体"), 24));
    p.drawText(image.rect(), Qt::AlignCenter, label);
    return image;
}

QStringList ExportFixture::addABC() {
    StoredQuestion a{"qA",         "D1a",        3,  "选择", "计算错误", "函数 定义域", "甲题的题目",
                     "甲题的答案", "甲题的附加", {}, {},     {}};
    a.picTiMu = picture(300, 120, "A题");
    a.picDaAn = picture(260, 100, "A答", QColor(255, 230, 230));
    StoredQuestion b{"qB", "D1",         0,  "填空", "", "值域", "乙题的题目\r\n乙题第二行",
                     "",   "乙题的附加", {}, {},     {}};
    b.picAnnex = picture(200, 90, "B附", QColor(230, 255, 230));
    StoredQuestion c{"qC", "D1a", 5, "", "审题不清", "", "丙题的题目", "丙题的答案", "", {}, {}, {}};
    c.picTiMu = picture(900, 300, "C题"); // wider than the document's text
    rowA = add(a);
    rowB = add(b);
    rowC = add(c);
    // The rowids are kept in rowA, rowB and rowC for the expected headings. The IDs are returned
    // in insertion order.
    return {"qA", "qB", "qC"};
}

QString PlainWithPictures(const QTextDocument& document) {
    QStringList paragraphs;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        QString text;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.charFormat().isImageFormat())
                text += QString(QStringLiteral("[图]")).repeated(f.length());
            else
                text += f.text();
        }
        paragraphs << text;
    }
    return paragraphs.join(u'\n');
}
