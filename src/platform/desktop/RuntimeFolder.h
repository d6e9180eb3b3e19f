#pragma once

#include <QString>

// Where the sockets and lock files of this user's programs live: XDG_RUNTIME_DIR, or when that is
// unset or not private, a 0700 folder of the user under the temporary folder. A name in a shared
// folder could be taken first by another user, who would then receive what is sent to it.
class RuntimeFolder {
public:
    // Empty when no private folder can be had (callers then do without the socket).
    static QString path();
    // The full path of a socket or lock named `name` there; empty without a folder.
    static QString filePath(const QString& name);
    // Whether the process at the other end of a connected local socket runs as this user.
    static bool peerIsThisUser(qintptr socketDescriptor);
    // Whether `dir` is a real folder (not a link) owned by this user that no one else may enter.
    static bool isPrivate(const QString& dir);
};
