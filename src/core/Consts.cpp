/*
 * Keeps the database key for the process: a key taken from the environment is held in a
 * function-local static, and databaseKey prefers it, then a variable still set, then the built-in
 * value.
 */
#include "core/Consts.h"

#include <QByteArray>
#include <QtGlobal>

namespace {
QByteArray& takenKey() {
    static QByteArray key;
    return key;
}
} // namespace

void Consts::takeDatabaseKeyFromEnvironment() {
    const QByteArray fromEnv = qgetenv("QUIREDESK_DB_KEY");
    if (fromEnv.isEmpty())
        return;
    takenKey() = fromEnv;
    qunsetenv("QUIREDESK_DB_KEY");
}

QByteArray Consts::databaseKey() {
    if (!takenKey().isEmpty())
        return takenKey();
    const QByteArray fromEnv = qgetenv("QUIREDESK_DB_KEY");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QByteArrayLiteral("tablerox5190473625093740512863914");
}
