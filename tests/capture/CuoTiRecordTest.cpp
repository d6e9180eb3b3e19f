// The question record over a real encrypted notebook: loading, directory names, document layouts.
#include "common/TestSupport.h"
#include "core/Connection.h"
#include "core/Consts.h"
#include "core/DataAccess.h"
#include "core/TTiMu.h"
#include "ui/EditorLayout.h"
#include "ui/ShellHelpers.h"
#include "ui/TdmMain.h"

#include <QApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFragment>
#include <QTextImageFormat>
#include <gtest/gtest.h>

namespace {
// Fixture giving each test a fresh program folder and a data module opened on it; folder must stay
// declared before dm, because members are built in declaration order and dm reads folder.path().
class RecordTest : public ::testing::Test {
protected:
    TestProgramFolder folder;
    TdmMain dm{folder.path()};

    // Inserts one directory row under pid with a fixed FenLeiID of 'f' and returns its fresh id;
    // the tests pass "-1" as pid for a top-level directory.
    QString addDir(const QString& pid, const QString& name) {
        const QString id = NewID();
        ExecSQL(QStringLiteral("insert into JieGou (JieGouID, PID, FenLeiID, JieGou) values (?, ?, 'f', ?)"),
                {id, pid, name});
        return id;
    }
    // Inserts a question with fixed stem text and PosID equal to its own id; an absent answer
    // picture is stored as a typed null byte array, otherwise the image is serialised with
    // BitmapToStream.
    QString addQuestion(const QString& dir, int level, const QString& type, const QImage& answer = {}) {
        const QString id = NewID();
        ExecSQL(
            QStringLiteral(
                "insert into TiMu (TiMuID, JieGouID, ChuCuo, TiXing, NeiRong_TiMu, Pic_DaAn, PosID) "
                "values (?, ?, ?, ?, ?, ?, ?)"),
            {id, dir, level, type, QStringLiteral("题干"),
             answer.isNull() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(BitmapToStream(answer)),
             id});
        return id;
    }
};

// Solid-colour RGB32 image, so only the size matters to the scaling checks.
QImage picture(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    return img;
}

// Walks every fragment of every block in document order and records the size set on each image
// format, truncated to whole pixels.
QList<QSize> imageSizes(const QTextDocument& doc) {
    QList<QSize> sizes;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) {
                const QTextImageFormat f = it.fragment().charFormat().toImageFormat();
                sizes << QSize(int(f.width()), int(f.height()));
            }
    return sizes;
}
} // namespace

// An unknown id still keeps the requested id but leaves every other field at its default, and no
// modal message box may be left open.
TEST_F(RecordTest, AMissingIdLoadsAsAnEmptyRecordWithoutAMessage) {
    const TTiMu r(QStringLiteral("no-such-question"));
    EXPECT_EQ(r.TiMuID, "no-such-question");
    EXPECT_EQ(r.Level, 0);
    EXPECT_EQ(r.PaiBan, 0);
    EXPECT_EQ(r.rowid(), 0);
    EXPECT_EQ(r.FenShu, 0.0);
    EXPECT_TRUE(r.TiXing.isEmpty() && r.Txt_TiMu.isEmpty() && r.MuLuID.isEmpty());
    EXPECT_TRUE(r.pic_TiMu.isNull() && r.pic_DaAn.isNull() && r.pic_Annex.isNull());
    EXPECT_TRUE(r.Dir1.isEmpty() && r.Dir2.isEmpty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Builds a three-level chain: a question in the third level reports the top and second names,
// never its own directory, and one in the top level gets an empty Dir2.
TEST_F(RecordTest, DirectoryNamesAreTheTopTwoLevelsAboveTheQuestion) {
    const QString top = addDir(QStringLiteral("-1"), QStringLiteral("函数"));
    const QString second = addDir(top, QStringLiteral("二次函数"));
    const QString third = addDir(second, QStringLiteral("最值"));

    const TTiMu inTop(addQuestion(top, 1, {}));
    EXPECT_EQ(inTop.Dir1, "函数");
    EXPECT_EQ(inTop.Dir2, "");

    const TTiMu inThird(addQuestion(third, 1, {}));
    EXPECT_EQ(inThird.Dir1, "函数");
    EXPECT_EQ(inThird.Dir2, "二次函数");
}

// A program without the data module (quirectl) reads questions through a connection of its own.
TEST(RecordOnAConnection, LoadsTheQuestionAndItsDirectoriesWithoutTheMainConnection) {
    TestProgramFolder folder;
    // The connection gets its own name and opens the database file in the test folder directly, so
    // no data module is created here.
    Connection con(QStringLiteral("record"));
    ASSERT_TRUE(OpenDatabase(con, folder.file(Consts::DatabaseFile)));
    con.exec(QStringLiteral(
        "insert into JieGou (JieGouID, PID, FenLeiID, JieGou) values ('t', '-1', 'f', '函数')"));
    con.exec(QStringLiteral(
        "insert into JieGou (JieGouID, PID, FenLeiID, JieGou) values ('s', 't', 'f', '最值')"));
    con.exec(QStringLiteral("insert into TiMu (TiMuID, JieGouID, ChuCuo, TiXing, NeiRong_TiMu, PosID) "
                            "values ('q', 's', 4, '填空', '题干', 'q')"));
    const TTiMu r(con, QStringLiteral("q"));
    EXPECT_NE(r.rowid(), 0);
    EXPECT_EQ(r.Level, 4);
    EXPECT_EQ(r.TiXing, "填空");
    EXPECT_EQ(r.Txt_TiMu, "题干");
    EXPECT_EQ(r.Dir1, "函数");
    EXPECT_EQ(r.Dir2, "最值");
}

// The width is capped at 700 and the height scaled by the same ratio and truncated: 1400x901 gives
// 901*700/1400 = 450.5, so 450; 701x351 gives 350.5, so 350; widths of 700 or less stay unchanged.
TEST(RecordPictures, PicturesWiderThan700AreScaledWithTruncatedHeight) {
    struct Case {
        QSize in, out;
    } cases[] = {
        {{701, 351}, {700, 350}}, {{700, 333}, {700, 333}}, {{1400, 901}, {700, 450}}, {{10, 10}, {10, 10}}};
    for (const Case& c : cases)
        EXPECT_EQ(TTiMu::PictureForDocument(picture(c.in.width(), c.in.height())).size(), c.out)
            << c.in.width();
}

// Both blocks are written through one cursor; level 0 is still printed while an empty type is left
// out, and the second block ends up above the first.
TEST_F(RecordTest, ExportBlockWritesLevelZeroSkipsEmptyTypeAndStacksNewerBlocksOnTop) {
    const QString first = addQuestion(QStringLiteral("d"), 0, {});
    const QString second = addQuestion(QStringLiteral("d"), 3, QStringLiteral("填空"), picture(701, 100));
    QTextDocument document;
    QTextCursor cursor(&document);
    TTiMu a(first);
    a.ExportOptions = {oCengJi, oTiXing, oDaAn_Img};
    a.ExporttoRTF(1, cursor);
    const QString one = document.toPlainText();
    EXPECT_TRUE(one.contains(QStringLiteral("层级：0；"))) << one.toStdString();
    EXPECT_FALSE(one.contains(QStringLiteral("题型")));
    EXPECT_FALSE(one.contains(QStringLiteral("答案："))); // no answer picture, no answer text chosen

    TTiMu b(second);
    b.ExportOptions = {oCengJi, oTiXing, oDaAn_Img};
    b.ExporttoRTF(2, cursor);
    const QString both = document.toPlainText();
    EXPECT_TRUE(both.startsWith(QStringLiteral("2.(编号：%1)").arg(b.rowid()))) << both.toStdString();
    EXPECT_LT(both.indexOf(QStringLiteral("    题型：填空；")), both.indexOf(QStringLiteral("1.(编号：")));
    EXPECT_TRUE(both.contains(QStringLiteral("答案：")));
    // The 701x100 answer picture becomes 700 wide with height 100*700/701 = 99.86, truncated to
    // 99; the first question adds no image.
    EXPECT_EQ(imageSizes(document), QList<QSize>({QSize(700, 99)}));
}

TEST_F(RecordTest, PreviewOfAnEmptyQuestionIsEmptyAndReadOnly) {
    // Only the id and directory are set, so every content column stays null.
    ExecSQL(QStringLiteral("insert into TiMu (TiMuID, JieGouID) values ('bare', 'd')"));
    QTextEdit editor;
    editor.setPlainText(QStringLiteral("old"));
    // The editor starts with text so the test proves Preview clears it rather than leaving old
    // content.
    EditorLayout::Preview(TTiMu(QStringLiteral("bare")), &editor);
    EXPECT_TRUE(editor.toPlainText().isEmpty());
    EXPECT_TRUE(editor.isReadOnly());
}
