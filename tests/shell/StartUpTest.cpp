// Start-up: the date-format guard, the document type, and the creation order of the program body.
#include "shell/StartUp.h"
#include "common/TestSupport.h"
#include "core/Consts.h"
#include "platform/desktop/FileTypeRegistration.h"
#include "shell/DateFormatGuard.h"
#include "shell/TfrmQuireMain.h"
#include "ui/TdmMain.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {
// Stands in for the platform's date-format layer. It reports a fixed short date format and records
// the format it is told to set and the executable it is told to relaunch, instead of acting on
// them.
class FakeDateLayer : public DateFormatLayer {
public:
    explicit FakeDateLayer(QString format) : current(std::move(format)) {}
    QString GetShortDateFormat() override { return current; }
    void SetShortDateFormat(const QString& format) override { setTo = format; }
    void Relaunch(const QString& executable) override { relaunched = executable; }
    // An empty setTo or relaunched means the guard never called the matching method.
    QString current, setTo, relaunched;
};
} // namespace

TEST(DateFormatGuard, OnlyTheExactFormatPasses) {
    struct Case {
        QString format;
        bool passes;
    };
    const std::vector<Case> cases = {
        {"yyyy-MM-dd", true}, {"yyyy/MM/dd", false},  {"YYYY-MM-DD", false},       {"yyyy-M-d", false},
        {"", false},          {"yyyy-MM-dd ", false}, {"yyyy-MM-dd-extra", false}, // 12 characters or more
                                                                                   // never compare equal
    };
    for (const Case& c : cases) {
        FakeDateLayer layer(c.format);
        // The guard returns whether the format passed. On failure it sets the exact format and
        // relaunches the executable with the fixed name inside the given program folder.
        EXPECT_EQ(EnsureShortDateFormat(layer, "/opt/quire"), c.passes) << c.format.toStdString();
        if (c.passes) {
            EXPECT_TRUE(layer.relaunched.isEmpty());
        } else {
            EXPECT_EQ(layer.setTo, "yyyy-MM-dd");
            EXPECT_EQ(layer.relaunched, "/opt/quire/quiredesk"); // the fixed name, from the program folder
        }
    }
}

TEST(StartUp, WrongDateFormatRelaunchesWithoutCreatingOrWritingAnything) {
    TestProgramFolder folder;
    FakeDateLayer layer("yyyy/M/d");
    {
        StartUp program({folder.path(), &layer, false, false});
        EXPECT_EQ(program.create(), StartUp::Outcome::Relaunched);
        EXPECT_EQ(program.dataModule(), nullptr);
        EXPECT_EQ(program.mainWindow(), nullptr);
    }
    // folder.path() is joined straight to the name, so it must already end in a separator.
    EXPECT_EQ(layer.relaunched, folder.path() + "quiredesk");
    // No configuration file exists even after destruction, so a relaunch skips the write that a
    // normal run does at its end.
    EXPECT_FALSE(QFile::exists(folder.file("Quire_Config.ini")));
}

TEST(StartUp, NormalRunCreatesInOrderAndWritesTheConfigurationAtTheEnd) {
    TestProgramFolder folder;
    FakeDateLayer layer("yyyy-MM-dd");
    {
        StartUp program({folder.path(), &layer, false, false});
        ASSERT_EQ(program.create(), StartUp::Outcome::Run);
        ASSERT_NE(program.dataModule(), nullptr);
        EXPECT_TRUE(program.dataModule()->conMain.connected());
        EXPECT_EQ(program.mainWindow()->tileTitle(), "翠岚思笺 V4.01");
        // The configuration is written only when StartUp is destroyed: it is absent here and
        // present once the scope ends.
        EXPECT_FALSE(QFile::exists(folder.file("Quire_Config.ini")));
    }
    EXPECT_TRUE(QFile::exists(folder.file("Quire_Config.ini")));
}

// The key of the environment stays with the program; what it starts never receives it.
TEST(StartUp, TheKeyLeavesTheEnvironmentBeforeAnythingIsStarted) {
    TestProgramFolder folder;
    FakeDateLayer layer("yyyy-MM-dd");
    // The key is read before the variable is put into the environment, so the last check shows
    // that removing the variable left the key the program uses unchanged.
    const QByteArray key = Consts::databaseKey(); // the folder's notebook is made with it
    qputenv("QUIREDESK_DB_KEY", key);
    StartUp program({folder.path(), &layer, false, false});
    // The constructor alone removes the variable, before create(), so the shell started next sees
    // it empty.
    EXPECT_FALSE(qEnvironmentVariableIsSet("QUIREDESK_DB_KEY"));
    EXPECT_EQ(ProgramOutput("sh", {"-c", "echo \"[$QUIREDESK_DB_KEY]\""}).trimmed(), "[]");
    ASSERT_EQ(program.create(), StartUp::Outcome::Run);
    // The database still opens after the variable is gone.
    EXPECT_TRUE(program.dataModule()->conMain.connected());
    EXPECT_EQ(Consts::databaseKey(), key);
}

TEST(FileType, RegistersOnceAndLeavesUnchangedFilesAlone) {
    QTemporaryDir home;
    const FileTypeInfo info{".rvf", "Mindora_Quire.rvf", "思笺文件格式", "/opt/quire/quiredesk", 0};
    RegisterFileType(info, home.path());
    const QString mime = home.filePath("mime/packages/mindora_quire.rvf.xml");
    const QString desktop = home.filePath("applications/mindora_quire-rvf.desktop");
    ASSERT_TRUE(QFile::exists(mime));
    ASSERT_TRUE(QFile::exists(desktop));
    QFile d(desktop);
    d.open(QIODevice::ReadOnly);
    const QString entry = QString::fromUtf8(d.readAll());
    EXPECT_TRUE(entry.contains("Exec=\"/opt/quire/quiredesk\" %f"));
    EXPECT_TRUE(entry.contains("MimeType=application/x-mindora-quire-rvf;"));
    const QDateTime before = QFileInfo(mime).lastModified();
    // The 20 ms sleep lets a rewrite show up as a later modification time. An equal time after the
    // second registration means the unchanged file was not written again.
    QThread::msleep(20);
    RegisterFileType(info, home.path());
    EXPECT_EQ(QFileInfo(mime).lastModified(), before);
}

TEST(FileType, FailureIsReportedToTheCaller) {
    QTemporaryDir home;
    // A plain file stands where the home folder should be, so no folder can be made under it, and
    // registration must throw.
    QFile blocker(home.filePath("file"));
    blocker.open(QIODevice::WriteOnly);
    blocker.close();
    EXPECT_THROW(RegisterFileType({".rvf", "Mindora_Quire.rvf", "x", "/bin/true", 0}, home.filePath("file")),
                 std::exception);
}

// quiredesk --import FILE in a second copy: the request names the whole path in one line without
// blanks, as the running copy reads requests, and gives it back exactly.
TEST(StartUp, AnImportRequestCarriesAnyPathToTheRunningCopy) {
    // The paths cover Chinese text with a space, a double space with a percent escape, URL-special
    // characters and an embedded line break.
    for (const QString path :
         {"/tmp/试卷 照片.jpg", "/home/p/a  b/%20.pdf", "/tmp/x#y?z.png", "/tmp/line\nbreak.png"}) {
        const QString request = StartUp::ImportRequest(path);
        // Equal to its simplified form means the request has no leading or trailing blanks, no
        // line breaks and no runs of whitespace.
        EXPECT_EQ(request, request.simplified()) << path.toStdString();
        // ImportFileOf gets the simplified text, as the running copy reads it, and must return the
        // path unchanged.
        EXPECT_EQ(StartUp::ImportFileOf(request.simplified()), path) << request.toStdString();
    }
    // Other commands, a bare import, a relative path and an import with two separate words all
    // give no file.
    for (const QString other : {"capture 0", "restore", "import", "import relative.png", "import a b"})
        EXPECT_FALSE(StartUp::ImportFileOf(other).has_value()) << other.toStdString();
}
