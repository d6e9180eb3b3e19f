/*
 * Finds a folder only this user can enter, for sockets and lock files, and checks who is at the
 * other end of a local socket. path prefers XDG_RUNTIME_DIR when it is absolute and private.
 * Otherwise it creates or tightens a per-uid folder under the temporary folder, and returns an
 * empty string when even that fails the check. filePath joins a name onto that result.
 */
#include "platform/desktop/RuntimeFolder.h"

#include <QDir>
#include <QFile>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

bool RuntimeFolder::isPrivate(const QString& dir) {
    struct stat st {};
    // lstat does not follow links, so a symlink fails S_ISDIR. Mode & 077 must be zero: 0700
    // passes, 0750 fails.
    return !dir.isEmpty() && lstat(QFile::encodeName(dir).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

QString RuntimeFolder::path() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && isPrivate(runtime))
        return QDir::cleanPath(runtime);
    const QString own = QDir::tempPath() + QStringLiteral("/quiredesk-%1").arg(getuid());
    const QByteArray native = QFile::encodeName(own);
    // The result of mkdir is ignored on purpose; the checks below decide.
    mkdir(native.constData(), 0700); // or it is there already, checked below
    struct stat st {};
    // A folder of ours with looser rights (an old umask) is tightened; one of another user is never used.
    if (lstat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid())
        chmod(native.constData(), 0700);
    // The final isPrivate check decides, so a folder held by another user, or a link, gives an
    // empty string.
    return isPrivate(own) ? own : QString();
}

QString RuntimeFolder::filePath(const QString& name) {
    const QString dir = path();
    return dir.isEmpty() ? QString() : dir + u'/' + name;
}

// Reads the peer's credentials with SO_PEERCRED; a negative descriptor or a failed query gives
// false.
bool RuntimeFolder::peerIsThisUser(qintptr socketDescriptor) {
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    return socketDescriptor >= 0 &&
           getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
           credentials.uid == getuid();
}
