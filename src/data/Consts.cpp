/*
 * Returns the database key from QUIREDESK_DB_KEY when that variable is set and non-empty,
 * otherwise the built-in key.
 */
#include "data/Consts.h"

#include <QByteArray>
#include <QtGlobal>

QByteArray Consts::databaseKey() {
    const QByteArray fromEnv = qgetenv("QUIREDESK_DB_KEY");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QByteArrayLiteral("tablerox5190473625093740512863914");
}
