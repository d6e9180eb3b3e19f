// Sockets and locks live in a folder only this user can enter; a name held by another user's
// program is never sent anything.
#include "platform/desktop/RuntimeFolder.h"
#include "platform/desktop/SingleInstance.h"
#include "platform/desktop/ViewerClient.h"
#include "platform/desktop/ViewerMessage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Environment variables set for one test and put back after it.
class Environment {
public:
    void set(const char* name, const QByteArray& value) {
        remember(name);
        qputenv(name, value);
    }
    void unset(const char* name) {
        remember(name);
        qunsetenv(name);
    }
    ~Environment() {
        for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it)
            it->isNull() ? qunsetenv(it.key().constData()) : qputenv(it.key().constData(), *it);
    }

private:
    void remember(const char* name) {
        if (!m_saved.contains(name))
            m_saved.insert(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
    }
    QMap<QByteArray, QByteArray> m_saved;
};

int modeOf(const QString& path) {
    struct stat st {};
    return lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

class RuntimeFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        systemTemp = QDir::tempPath();
        env.set("TMPDIR", tmp.path().toLocal8Bit());
        env.unset("XDG_RUNTIME_DIR");
    }
    QString ownFolder() const { return tmp.path() + QStringLiteral("/quiredesk-%1").arg(getuid()); }

    QTemporaryDir tmp;
    QString systemTemp;
    Environment env;
};

TEST_F(RuntimeFolderTest, ThePrivateRuntimeFolderOfTheSessionIsUsed) {
    QTemporaryDir runtime; // 0700, ours
    env.set("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    EXPECT_EQ(RuntimeFolder::path(), runtime.path());
    EXPECT_EQ(QFileInfo(ViewerMessage::ServerName()).path(), runtime.path());
    EXPECT_EQ(QFileInfo(SingleInstance(QStringLiteral("I am the QuireV4!")).serverName()).path(),
              runtime.path());
}

TEST_F(RuntimeFolderTest, WithoutAUsableSessionFolderAPrivateFolderOfTheUserIsMade) {
    QTemporaryDir open;
    ASSERT_TRUE(QFile::setPermissions(open.path(), QFile::permissions(open.path()) | QFile::ReadOther |
                                                       QFile::ExeOther | QFile::WriteOther));
    const struct {
        const char* name;
        QByteArray runtime; // null: unset
    } cases[] = {
        {"unset", QByteArray()},
        {"relative", QByteArray("run/user")},
        {"missing", (tmp.path() + "/missing").toLocal8Bit()},
        {"open to others", open.path().toLocal8Bit()},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        k.runtime.isNull() ? env.unset("XDG_RUNTIME_DIR") : env.set("XDG_RUNTIME_DIR", k.runtime);
        EXPECT_EQ(RuntimeFolder::path(), ownFolder());
        EXPECT_EQ(modeOf(ownFolder()), 0700);
        EXPECT_EQ(QFileInfo(ViewerMessage::ServerName()).path(), ownFolder());
    }
    // A relative name is never taken, even where it names a private folder from where we stand.
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(tmp.path()));
    ASSERT_EQ(mkdir("relative", 0700), 0);
    env.set("XDG_RUNTIME_DIR", "relative");
    EXPECT_EQ(RuntimeFolder::path(), ownFolder());
    QDir::setCurrent(cwd);
    // A folder of ours left with looser rights is tightened.
    ASSERT_EQ(chmod(QFile::encodeName(ownFolder()).constData(), 0755), 0);
    EXPECT_EQ(RuntimeFolder::path(), ownFolder());
    EXPECT_EQ(modeOf(ownFolder()), 0700);
}

// Another user can create the folder's name first, or put a link there: then nothing is used, the
// viewer does not listen and a second copy of the program is not prevented.
TEST_F(RuntimeFolderTest, AFolderNameTakenByALinkIsNeverUsed) {
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::link(elsewhere.path(), ownFolder()));
    EXPECT_EQ(RuntimeFolder::path(), QString());
    EXPECT_EQ(ViewerMessage::ServerName(), QString());
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
    SingleInstance first(QStringLiteral("I am the QuireV4!"));
    EXPECT_TRUE(first.claim());
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}

// A folder of another user, however private, is neither ours to use nor to change.
TEST_F(RuntimeFolderTest, AFolderOfAnotherUserIsNeverUsed) {
    if (getuid() != 0)
        GTEST_SKIP() << "needs the superuser to give a folder to another user";
    QTemporaryDir session;
    ASSERT_EQ(chown(QFile::encodeName(session.path()).constData(), 65534, 65534), 0);
    env.set("XDG_RUNTIME_DIR", session.path().toLocal8Bit());
    ASSERT_EQ(mkdir(QFile::encodeName(ownFolder()).constData(), 0755), 0);
    ASSERT_EQ(chown(QFile::encodeName(ownFolder()).constData(), 65534, 65534), 0);
    EXPECT_EQ(RuntimeFolder::path(), QString());
    EXPECT_EQ(modeOf(ownFolder()), 0755);
}

// A socket path too long for the system: the program still runs, unguarded, rather than not at all.
TEST_F(RuntimeFolderTest, ASocketThatCannotListenLeavesTheProgramRunning) {
    const QString deep = tmp.path() + QStringLiteral("/%1/%1").arg(QString(60, u'r'));
    ASSERT_TRUE(QDir().mkpath(deep));
    ASSERT_EQ(chmod(QFile::encodeName(deep).constData(), 0700), 0);
    env.set("XDG_RUNTIME_DIR", deep.toLocal8Bit());
    SingleInstance first(QStringLiteral("I am the QuireV4!"));
    ASSERT_GT(QFile::encodeName(first.serverName()).size(), 108); // beyond sun_path
    EXPECT_TRUE(first.claim());
}

TEST_F(RuntimeFolderTest, ASocketOfThisUserIsItsOwn) {
    QLocalServer server;
    ASSERT_TRUE(server.listen(RuntimeFolder::filePath(QStringLiteral("own"))));
    QLocalSocket socket;
    socket.connectToServer(server.fullServerName());
    ASSERT_TRUE(socket.waitForConnected(2000));
    EXPECT_TRUE(RuntimeFolder::peerIsThisUser(socket.socketDescriptor()));
    EXPECT_FALSE(RuntimeFolder::peerIsThisUser(-1));
}

// A program of another user holding the viewer's name, or the running quiredesk's (here moved into
// the folder, as only the superuser can), receives nothing: not a byte of the pupil's path, nor a
// request.
TEST_F(RuntimeFolderTest, ANameHeldByAnotherUserIsSentNothing) {
    if (getuid() != 0 || QStandardPaths::findExecutable("setpriv").isEmpty() ||
        !QFile::exists("/usr/bin/python3"))
        GTEST_SKIP() << "needs the superuser, setpriv and python3 to run a program as another user";
    QTemporaryDir programs; // holds no viewer to start
    const QString guardName = QStringLiteral("I am the QuireV4!");
    const struct {
        const char* what;
        QString name;
        std::function<void()> send;
    } cases[] = {
        {"the viewer", ViewerMessage::ServerName(),
         [&programs] {
             ViewerClient client(programs.path());
             EXPECT_FALSE(client.SendToViewer(QStringLiteral("/home/pupil/错题/secret.png")));
         }},
        {"the running quiredesk", SingleInstance(guardName).serverName(),
         [&guardName] {
             // The lock is held, as by a running copy: a second copy asks the socket's holder.
             QLockFile held(SingleInstance(guardName).serverName() + QStringLiteral(".lock"));
             ASSERT_TRUE(held.tryLock(0));
             SingleInstance second(guardName);
             second.setRequest(QStringLiteral("capture 1"));
             EXPECT_FALSE(second.claim());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir shared(systemTemp + "/quire-foreign-XXXXXX"); // the other user must reach it
        ASSERT_TRUE(QFile::setPermissions(shared.path(), QFile::Permissions(0x7777)));
        const QString bound = shared.path() + "/foreign";
        QProcess foreign;
        foreign.start("setpriv",
                      {"--reuid=65534", "--regid=65534", "--clear-groups", "/usr/bin/python3", "-c",
                       "import socket,sys\n"
                       "s=socket.socket(socket.AF_UNIX); s.bind(sys.argv[1]); s.listen(1)\n"
                       "print('ready', flush=True)\n"
                       "c,_=s.accept(); c.settimeout(5); total=0\n"
                       "try:\n"
                       "    while True:\n"
                       "        d=c.recv(65536)\n"
                       "        if not d: break\n"
                       "        total+=len(d)\n"
                       "except Exception: pass\n"
                       "print(total, flush=True)\n",
                       bound});
        ASSERT_TRUE(foreign.waitForReadyRead(10000)) << foreign.readAllStandardError().toStdString();
        ASSERT_EQ(foreign.readLine().trimmed(), "ready");
        ASSERT_FALSE(c.name.isEmpty());
        ASSERT_TRUE(QFile::rename(bound, c.name));

        c.send();
        ASSERT_TRUE(foreign.waitForFinished(10000));
        EXPECT_EQ(foreign.readAllStandardOutput().trimmed(), "0");
        QFile::remove(c.name);
    }
}

} // namespace
