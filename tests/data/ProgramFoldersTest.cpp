// Where the program's files and the pupil's data are: one folder for a self-built install; for an
// installed package the shipped files under share/quiredesk and the data in the XDG data folder,
// made on first start with the ready-made notebook and never overwritten.
#include "core/AppPath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A root with usr/bin and usr/share/quiredesk as the package installs them, and a home.
class PackageTree : public ::testing::Test {
protected:
    void SetUp() override {
        QDir().mkpath(bin());
        writeFile(shared() + "Mindora_Quire_V4.db", "ready-made");
        writeFile(shared() + "Custom/Metropolis.skinres", "shipped skin");
        writeFile(shared() + "Custom/Help.html", "help");
        m_oldDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", root.filePath("home/.local/share").toLocal8Bit());
    }
    void TearDown() override {
        qputenv("XDG_DATA_HOME", m_oldDataHome);
        SetAppPath({});
        SetSharedPath({});
    }
    QString bin() const { return root.filePath("usr/bin"); }
    QString shared() const { return root.filePath("usr/share/quiredesk/"); }
    QString data() const { return root.filePath("home/.local/share/quiredesk/"); }

    QTemporaryDir root;

private:
    QByteArray m_oldDataHome;
};
} // namespace

TEST_F(PackageTree, SelfBuiltFolderHoldsBoth) {
    // The executable's folder with the notebook, or with only the shipped folders, is both places.
    for (const char* marker : {"Mindora_Quire_V4.db", "Custom/Help.html"}) {
        QTemporaryDir own;
        writeFile(own.filePath(marker), "x");
        const ProgramFolders folders = LocateProgramFolders(own.path());
        EXPECT_EQ(folders.data, own.path() + '/') << marker;
        EXPECT_EQ(folders.shared, own.path() + '/') << marker;
        EXPECT_FALSE(folders.installed);
        EXPECT_TRUE(PrepareDataFolder(folders).isEmpty());
        EXPECT_FALSE(QDir(own.filePath("backup")).exists()) << "a self-built folder is left as it is";
    }
    // Either marker wins even where a package's share/quiredesk sits beside the executable's folder.
    for (const char* marker : {"Mindora_Quire_V4.db", "Custom/Help.html"}) {
        QTemporaryDir beside;
        const QString own = beside.filePath("usr/bin/");
        writeFile(own + marker, "x");
        writeFile(beside.filePath("usr/share/quiredesk/Custom/Help.html"), "help");
        const ProgramFolders folders = LocateProgramFolders(own);
        EXPECT_EQ(folders.data, own) << marker;
        EXPECT_EQ(folders.shared, own) << marker;
        EXPECT_FALSE(folders.installed) << marker;
    }
    // Neither a program folder nor a package: the executable's folder, where opening fails as before.
    QTemporaryDir bare;
    EXPECT_EQ(LocateProgramFolders(bare.path()).data, bare.path() + '/');
    EXPECT_FALSE(LocateProgramFolders(bare.path()).installed);
}

TEST_F(PackageTree, InstalledPackageKeepsTheDataInTheUsersFolder) {
    // The package ships the notebook read-only.
    QFile::setPermissions(shared() + "Mindora_Quire_V4.db",
                          QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    const ProgramFolders folders = LocateProgramFolders(bin());
    EXPECT_TRUE(folders.installed);
    EXPECT_EQ(folders.shared, shared());
    EXPECT_EQ(folders.data, data());
    EXPECT_FALSE(folders.data.startsWith(root.filePath("usr")));

    ASSERT_EQ(PrepareDataFolder(folders), QString());
    for (const char* sub : {"Custom", "backup", "Import"})
        EXPECT_TRUE(QDir(data() + sub).exists()) << sub;
    EXPECT_EQ(readFile(data() + "Mindora_Quire_V4.db"), "ready-made");
    EXPECT_TRUE(QFileInfo(data() + "Mindora_Quire_V4.db").isWritable());
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(data() + "Mindora_Quire_V4.db").constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u) << std::oct << (status.st_mode & 0777);

    // The pupil's notebook is never replaced by a later start.
    writeFile(data() + "Mindora_Quire_V4.db", "pupil's questions");
    ASSERT_EQ(PrepareDataFolder(folders), QString());
    EXPECT_EQ(readFile(data() + "Mindora_Quire_V4.db"), "pupil's questions");
}

TEST_F(PackageTree, UnwritableDataFolderIsReported) {
    writeFile(root.filePath("home/.local/share/quiredesk"), "a file in the way");
    const QString error = PrepareDataFolder(LocateProgramFolders(bin()));
    EXPECT_TRUE(error.contains(data())) << error.toStdString();
}

TEST_F(PackageTree, ProgramFilesPreferThePupilsOwnCopy) {
    const ProgramFolders folders = LocateProgramFolders(bin());
    ASSERT_EQ(PrepareDataFolder(folders), QString());
    SetAppPath(folders.data);
    SetSharedPath(folders.shared);
    EXPECT_EQ(AppPath(), data());
    EXPECT_EQ(ProgramFile("Custom/Metropolis.skinres"), shared() + "Custom/Metropolis.skinres");
    writeFile(data() + "Custom/Metropolis.skinres", "my skin");
    EXPECT_EQ(ProgramFile("Custom/Metropolis.skinres"), data() + "Custom/Metropolis.skinres");
    EXPECT_EQ(ProgramFile("Custom/Help.html"), shared() + "Custom/Help.html");
}
