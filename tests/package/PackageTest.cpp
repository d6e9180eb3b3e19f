// The Debian package built with CPack from this build, unpacked with dpkg-deb: the programs in
// /usr/bin, the program files in /usr/share/quiredesk, valid desktop entries and AppStream data, the
// MIME type with its icon, the copyright; and the unpacked quiredesk keeping the pupil's data in the
// XDG data folder, leaving the program files untouched.
#include "common/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
struct Outcome {
    int code = -1;
    QString out;
};

Outcome run(const QString& program, const QStringList& args, const QProcessEnvironment& env = {},
            int timeoutMs = 300000) {
    QProcess p;
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs))
        p.kill();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

QString readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QStringList filesUnder(const QString& folder) {
    QStringList files;
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// One package for the whole suite: building it takes a while.
class DebianPackage : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_work = new QTemporaryDir;
        const Outcome built =
            run("cpack", {"-G", "DEB", "--config", CPACK_CONFIG, "-B", s_work->filePath("out")});
        s_log = built.out;
        const QStringList debs = QDir(s_work->filePath("out")).entryList({"quiredesk_*.deb"});
        if (built.code != 0 || debs.size() != 1)
            return;
        s_deb = s_work->filePath("out/" + debs.first());
        run("dpkg-deb", {"-x", s_deb, root()});
    }
    static void TearDownTestSuite() {
        delete s_work;
        s_work = nullptr;
    }
    void SetUp() override {
        ASSERT_FALSE(s_deb.isEmpty()) << "no package was built:\n" << s_log.toStdString();
    }
    static QString root() { return s_work->filePath("root"); }
    static QString in(const QString& path) { return root() + path; }

    static inline QTemporaryDir* s_work = nullptr;
    static inline QString s_deb, s_log;
};
} // namespace

TEST_F(DebianPackage, NameAndControlData) {
    EXPECT_TRUE(s_deb.endsWith(QStringLiteral("/quiredesk_%1_amd64.deb").arg(QUIRE_VERSION)))
        << s_deb.toStdString();
    const Outcome control = run("dpkg-deb", {"-f", s_deb});
    EXPECT_TRUE(control.out.contains("Package: quiredesk")) << control.out.toStdString();
    // Loaded at run time, so no library dependency names them: TIFF/WebP, Wayland, the OCR languages.
    for (const char* needed :
         {"qt6-image-formats-plugins", "qt6-wayland", "tesseract-ocr-chi-sim", "libsqlcipher0"})
        EXPECT_TRUE(control.out.contains(needed)) << needed;
}

TEST_F(DebianPackage, FilesInTheirPlaces) {
    for (const char* program : {"quiredesk", "lumiscope", "quirectl"}) {
        const QFileInfo info(in("/usr/bin/") + program);
        EXPECT_TRUE(info.isFile() && info.isExecutable()) << program;
    }
    for (const char* file :
         {"/usr/share/quiredesk/Mindora_Quire_V4.db", "/usr/share/quiredesk/Custom/Help.html",
          "/usr/share/quiredesk/Custom/help/capture.png", "/usr/share/quiredesk/Custom/Metropolis.skinres",
          "/usr/share/applications/io.github.quiredesk.quiredesk.desktop",
          "/usr/share/applications/io.github.quiredesk.lumiscope.desktop",
          "/usr/share/metainfo/io.github.quiredesk.quiredesk.metainfo.xml",
          "/usr/share/mime/packages/quiredesk.xml", "/usr/share/icons/hicolor/scalable/apps/quiredesk.svg",
          "/usr/share/icons/hicolor/256x256/apps/quiredesk.png",
          "/usr/share/icons/hicolor/scalable/mimetypes/application-x-mindora-quire-rvf.svg",
          "/usr/share/doc/quiredesk/copyright", "/usr/share/quiredesk/ppocr/det.onnx",
          "/usr/share/quiredesk/ppocr/rec_640.onnx", "/usr/share/quiredesk/ppocr/ppocr_keys_v1.txt"})
        EXPECT_TRUE(QFile::exists(in(file))) << file;
    // The recognition models travel with their licence.
    EXPECT_TRUE(readText(in("/usr/share/quiredesk/ppocr/LICENSE")).contains("Apache License"));
    EXPECT_EQ(QImage(in("/usr/share/icons/hicolor/256x256/apps/quiredesk.png")).size(), QSize(256, 256));
    // Nothing outside /usr, and no pupil's data among the program files.
    EXPECT_EQ(QDir(root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"usr"});
    for (const QString& file : filesUnder(in("/usr/share/quiredesk")))
        EXPECT_FALSE(file.startsWith("backup") || file.endsWith(".ini")) << file.toStdString();
    // The shipped folder as the build has it, file for file.
    EXPECT_EQ(filesUnder(in("/usr/share/quiredesk/Custom")), filesUnder(SourceDir() + "/resources/Custom"));
}

TEST_F(DebianPackage, DesktopEntriesAppStreamAndMimeAreValid) {
    for (const char* entry :
         {"io.github.quiredesk.quiredesk.desktop", "io.github.quiredesk.lumiscope.desktop"}) {
        const Outcome valid = run("desktop-file-validate", {in("/usr/share/applications/") + entry});
        EXPECT_EQ(valid.code, 0) << entry << valid.out.toStdString();
        EXPECT_TRUE(valid.out.isEmpty()) << entry << ": " << valid.out.toStdString(); // not even a hint
    }
    const QString quiredesk = readText(in("/usr/share/applications/io.github.quiredesk.quiredesk.desktop"));
    EXPECT_TRUE(quiredesk.contains("\nExec=quiredesk --capture question\n")) << quiredesk.toStdString();
    const QString lumiscope = readText(in("/usr/share/applications/io.github.quiredesk.lumiscope.desktop"));
    EXPECT_TRUE(lumiscope.contains("image/tiff;"));
    EXPECT_TRUE(lumiscope.contains("application/pdf;")); // exam papers open with it too

    // Offline: the screenshots' addresses are checked for form, not fetched.
    const QString metainfo = in("/usr/share/metainfo/io.github.quiredesk.quiredesk.metainfo.xml");
    const Outcome appstream = run("appstreamcli", {"validate", "--no-net", "--pedantic", metainfo});
    EXPECT_EQ(appstream.code, 0) << appstream.out.toStdString();
    const QString meta = readText(metainfo);
    EXPECT_TRUE(meta.contains(QStringLiteral("<release version=\"%1\"").arg(QUIRE_VERSION)))
        << meta.toStdString();
    EXPECT_TRUE(meta.contains("<project_license>GPL-3.0-or-later</project_license>"));
    EXPECT_EQ(meta.count("<screenshot"), 6); // the <screenshots> list and five pictures
    EXPECT_FALSE(meta.contains('@')) << "a placeholder was left";

    // The MIME data joins a database the way the system's triggers build it, and names the icon.
    QTemporaryDir mime;
    QDir().mkpath(mime.filePath("packages"));
    QFile::copy(in("/usr/share/mime/packages/quiredesk.xml"), mime.filePath("packages/quiredesk.xml"));
    const Outcome update = run("update-mime-database", {mime.path()});
    EXPECT_EQ(update.code, 0) << update.out.toStdString();
    EXPECT_TRUE(readText(mime.filePath("globs2")).contains("application/x-mindora-quire-rvf:*.rvf"));
    EXPECT_TRUE(readText(mime.filePath("icons"))
                    .contains("application/x-mindora-quire-rvf:application-x-mindora-quire-rvf"));

    const QString copyright = readText(in("/usr/share/doc/quiredesk/copyright"));
    EXPECT_TRUE(
        copyright.startsWith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"));
    EXPECT_TRUE(copyright.contains("License: GPL-3.0-or-later"));
    EXPECT_TRUE(copyright.contains("/usr/share/common-licenses/GPL-3"));
    EXPECT_TRUE(copyright.contains("Files: usr/share/quiredesk/ppocr/*\nCopyright: PaddlePaddle Authors\n"
                                   "License: Apache-2.0"));
}

TEST_F(DebianPackage, UnpackedProgramsRunAndKeepThePupilsDataInTheXdgFolder) {
    EXPECT_EQ(run(in("/usr/bin/quirectl"), {"--version"}).out,
              QStringLiteral("quirectl %1\n").arg(QUIRE_VERSION));

    QTemporaryDir home, runtime;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_DATA_HOME", home.filePath(".local/share"));
    env.insert("XDG_CONFIG_HOME", home.filePath(".config"));
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("TMPDIR", runtime.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QUIRE_BENCH_SHOWN", "1"); // ends normally once the window is shown
    const QStringList before = filesUnder(root());
    const Outcome first = run(in("/usr/bin/quiredesk"), {}, env, 60000);
    ASSERT_EQ(first.code, 0) << first.out.toStdString();
    ASSERT_TRUE(first.out.contains("shown")) << first.out.toStdString();

    const QString data = home.filePath(".local/share/quiredesk/");
    EXPECT_TRUE(QFile::exists(data + "Mindora_Quire_V4.db"));
    EXPECT_TRUE(QFile::exists(data + "Quire_Config.ini")); // written at the normal end
    for (const char* folder : {"Custom", "backup", "Import"})
        EXPECT_TRUE(QDir(data + folder).exists()) << folder;
    EXPECT_EQ(filesUnder(root()), before) << "the program files were changed";

    // The notebook opens with the configured key, and a second start keeps it.
    const CtlRun check = RunQuireCtl({"db-check", data});
    EXPECT_EQ(check.code, 0) << check.err.toStdString();
    QFile notebook(data + "Mindora_Quire_V4.db");
    const qint64 size = notebook.size();
    ASSERT_EQ(run(in("/usr/bin/quiredesk"), {}, env, 60000).code, 0);
    EXPECT_EQ(QFileInfo(notebook).size(), size);
}
