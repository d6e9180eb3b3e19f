// quirectl export as a user runs it.
#include "ExportFixture.h"
#include "ZipEntries.h"

#include "core/DataAccess.h"
#include "export/TfraRTFDoc.h"
#include "platform/richtext/RtfReader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// Short name for RunQuireCtl, so the calls read like the command line a user types.
CtlRun quirectl(const QStringList& args) {
    return RunQuireCtl(args);
}

class ExportCommandTest : public ExportFixture {
protected:
    // Temporary folder for the output files, removed together with the fixture.
    QTemporaryDir out;
};

TEST_F(ExportCommandTest, WritesTheWorkspacesRtfInListOrder) {
    addABC();
    const QString file = out.path() + "/out.rtf";
    const CtlRun r =
        quirectl({"export", folder.path(), "--ids", "qC,qA", "--options", "0,1,6", "--rtf", file});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QTextDocument doc;
    RtfReader::readFile(file, &doc);
    const QString text = PlainWithPictures(doc);
    EXPECT_TRUE(text.startsWith(QStringLiteral("1.(编号：%1)层级：5；\n丙题的题目\n[图]").arg(rowC)))
        << text.toStdString();
    // The test requires greater than zero, not just found, since A's heading must come after C's,
    // which starts the text.
    EXPECT_GT(text.indexOf(QStringLiteral("2.(编号：%1)层级：3；\n甲题的题目\n[图]").arg(rowA)), 0);
    EXPECT_FALSE(text.contains("答案")); // not chosen
}

TEST_F(ExportCommandTest, WritesTheWordDocument) {
    addABC();
    const QString file = out.path() + "/out.docx";
    const CtlRun r =
        quirectl({"export", folder.path(), "--ids", "qA,qB", "--options", "6,9", "--docx", file});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A .docx is a zip archive. ZipEntries maps entry names to bytes, and the body text is in
    // word/document.xml.
    const QString xml = QString::fromUtf8(ZipEntries(f.readAll()).value("word/document.xml"));
    EXPECT_TRUE(xml.contains("思札题目"));
    const qsizetype a = xml.indexOf(QStringLiteral("1.(编号：%1)层级：3；    题型：选择；").arg(rowA));
    const qsizetype b = xml.indexOf(QStringLiteral("2.(编号：%1)层级：0；    题型：填空；").arg(rowB));
    EXPECT_GE(a, 0);
    // Requiring b after a checks that the Word document keeps the order given to --ids.
    EXPECT_GT(b, a);
}

// A stored picture is read only as a format the program writes: an SVG blob would otherwise be
// rendered, and its <image> pulls any local file into the document.
TEST_F(ExportCommandTest, AnSvgPictureIsLeftOutAndPullsNoLocalFileIntoTheDocuments) {
    // A real picture file for the SVG to point at. If the SVG were rendered, the export would
    // contain a picture.
    const QString secret = out.path() + "/secret.png";
    ASSERT_TRUE(picture(40, 30, "秘", Qt::red).save(secret));
    StoredQuestion q{"qS", "D1a", 1, "", "", "", "带图的题目", "", "", {}, {}, {}};
    add(q);
    const QByteArray svg =
        QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                       "width='40' height='30'><image x='0' y='0' width='40' height='30' "
                       "xlink:href='%1'/></svg>")
            .arg(secret)
            .toUtf8();
    // add stores no picture for qS, so the SVG bytes are written into Pic_TiMu directly with SQL.
    ExecSQL("update TiMu set Pic_TiMu = ? where TiMuID = 'qS'", {svg});

    const QString rtf = out.path() + "/out.rtf";
    CtlRun r = quirectl({"export", folder.path(), "--ids", "qS", "--options", "0,1", "--rtf", rtf});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QTextDocument doc;
    RtfReader::readFile(rtf, &doc);
    const QString text = PlainWithPictures(doc);
    EXPECT_TRUE(text.contains(QStringLiteral("带图的题目"))) << text.toStdString();
    // PlainWithPictures marks each image with [图], so no marker means the blob was left out rather
    // than drawn.
    EXPECT_FALSE(text.contains(QStringLiteral("[图]"))) << text.toStdString();

    const QString docx = out.path() + "/out.docx";
    r = quirectl({"export", folder.path(), "--ids", "qS", "--options", "0,1", "--docx", docx});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QFile f(docx);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QMap<QString, QByteArray> entries = ZipEntries(f.readAll());
    EXPECT_TRUE(QString::fromUtf8(entries.value("word/document.xml")).contains(QStringLiteral("带图的题目")));
    // Pictures in a .docx are commonly stored under word/media/, so the test treats any entry
    // there as an embedded picture.
    for (const QString& name : entries.keys())
        EXPECT_FALSE(name.startsWith("word/media/")) << name.toStdString();
}

// The command reads the notebook and nothing of the program's look: with no skin file in the
// notebook's folder nor beside the program, it exports both documents.
TEST_F(ExportCommandTest, ANotebookFolderWithoutSkinFilesExports) {
    addABC();
    // Removing the Custom folder takes away the notebook's own skin files.
    ASSERT_TRUE(QDir(folder.path() + "Custom").removeRecursively());
    QTemporaryDir bare;
    const QString program = bare.filePath("quirectl");
    // A copy of the program in an empty folder has nothing beside it, so no skin file can be found
    // next to the executable.
    ASSERT_TRUE(QFile::copy(OutputDir() + "/quirectl", program));
    const QString rtf = out.path() + "/out.rtf";
    CtlRun r =
        RunProgram(program, {"export", folder.path(), "--ids", "qB,qA", "--options", "0,6", "--rtf", rtf});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QTextDocument doc;
    RtfReader::readFile(rtf, &doc);
    EXPECT_TRUE(PlainWithPictures(doc).startsWith(
        QStringLiteral("1.(编号：%1)层级：0；\n乙题的题目\n乙题第二行\n").arg(rowB)))
        << PlainWithPictures(doc).toStdString();

    const QString docx = out.path() + "/out.docx";
    r = RunProgram(program, {"export", folder.path(), "--ids", "qB,qA", "--options", "0,6", "--docx", docx});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QFile f(docx);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(ZipEntries(f.readAll()).value("word/document.xml"))
                    .contains(QStringLiteral("2.(编号：%1)层级：3；").arg(rowA)));
}

// Without the workspace the command builds the same document: text, fonts, colours, pictures and
// the spacing of every paragraph read back alike from both RTF files.
TEST_F(ExportCommandTest, TheRtfIsTheDocumentTheWorkspaceSaves) {
    const QStringList ids = addABC();
    const QString fromWorkspace = out.path() + "/workspace.rtf";
    TfraRTFDoc workspace;
    workspace.InitLayout();
    // The workspace loads the same three questions with every block, and the command gets block
    // numbers 0 to 11 for those questions.
    workspace.LoadTiMu(ids, TExportOptions::all());
    workspace.WriteRTF(fromWorkspace);
    const QString fromCommand = out.path() + "/command.rtf";
    const CtlRun r = quirectl({"export", folder.path(), "--ids", ids.join(','), "--options",
                               "0,1,2,3,4,5,6,7,8,9,10,11", "--rtf", fromCommand});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();

    QTextDocument expected, actual;
    RtfReader::readFile(fromWorkspace, &expected);
    RtfReader::readFile(fromCommand, &actual);
    DocumentComparison::ExpectSameVisible(expected, actual);
    EXPECT_EQ(PlainWithPictures(expected), PlainWithPictures(actual));
    // The counts must match before the loop, because the loop walks both documents together and
    // stops only at the end of expected.
    ASSERT_EQ(expected.blockCount(), actual.blockCount());
    for (QTextBlock e = expected.begin(), a = actual.begin(); e.isValid(); e = e.next(), a = a.next()) {
        EXPECT_EQ(e.blockFormat().lineHeight(), a.blockFormat().lineHeight()) << e.text().toStdString();
        EXPECT_EQ(e.blockFormat().leftMargin(), a.blockFormat().leftMargin()) << e.text().toStdString();
    }
}

TEST_F(ExportCommandTest, RefusesBadArgumentsAndFoldersWithoutADatabase) {
    const QString file = out.path() + "/x.rtf";
    // Each case gives the arguments and the exit code the command must return: 2 for bad
    // arguments, 1 when the arguments parse but there is no question or no database.
    struct Case {
        const char* name;
        QStringList args;
        int code;
    } cases[] = {
        {"no output", {"export", folder.path(), "--ids", "qA", "--options", "0", "--pdf", file}, 2},
        {"block number out of range",
         {"export", folder.path(), "--ids", "qA", "--options", "12", "--rtf", file},
         2},
        {"missing options", {"export", folder.path(), "--ids", "qA", "--rtf", file}, 2},
        {"no question", {"export", folder.path(), "--ids", "", "--options", "0", "--rtf", file}, 1},
        {"no database", {"export", out.path(), "--ids", "qA", "--options", "0", "--rtf", file}, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const CtlRun r = quirectl(k.args);
        EXPECT_EQ(r.code, k.code) << r.err.toStdString();
        EXPECT_FALSE(r.err.isEmpty());
        // Every case must print an error and leave no output file, so a partial write also fails
        // the test.
        EXPECT_FALSE(QFile::exists(file));
    }
}

} // namespace
