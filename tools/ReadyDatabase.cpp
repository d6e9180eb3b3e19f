/*
 * Creates a new SQLCipher-encrypted database file: it opens the file with the create flag, sets
 * the key, runs the schema of four tables with their indexes, then inserts a starter category and
 * directory in one transaction. A scoped Closer releases the handle on every exit, and a failed
 * script removes the file so a later attempt is not refused by the existence check. All failures
 * surface as std::runtime_error.
 */
#include "ReadyDatabase.h"

#include <QFile>
#include <sqlcipher/sqlite3.h>
#include <stdexcept>

namespace {
// The statements run one after another in a single sqlite3_exec call, without a surrounding
// transaction.
const char* const kSchema = R"SQL(
create table FenLei (
    FenLeiID varchar(30) not null primary key,
    MingCheng text,
    NianJi varchar(20),
    XueQi varchar(20),
    XueKe varchar(20));
create index idx_FenLei_NianJi_XueQi_XueKe on FenLei(NianJi, XueQi, XueKe);
create index idx_FenLei_MingCheng on FenLei(MingCheng);

create table JieGou (
    JieGouID varchar(30) not null primary key,
    PID varchar(30) not null default '-1',
    FenLeiID varchar(30),
    JieGou text,
    BeiZhu text);
create index idx_JieGou_FenLeiID on JieGou(FenLeiID);
create index idx_JieGou_PID on JieGou(PID);

create table JiHua (
    JiHuaID varchar(30) not null primary key,
    MingCheng text,
    RiQi date,
    IDS text);
create index idx_JiHua_RiQi on JiHua(RiQi);

create table TiMu (
    TiMuID varchar(30) not null unique,
    JieGouID varchar(30),
    Description text,
    ChuCuo integer default 1,
    TiXing text,
    BeiZhu text,
    FenShu float default 0.5,
    NeiRong_TiMu text,
    NeiRong_DaAn text,
    NeiRong_Annex text,
    LeiXing integer default 0,
    Pic_TiMu blob,
    Pic_DaAn blob,
    Pic_Annex blob,
    PosID varchar(30));
create index idx_TiMu_JieGouID_PosID on TiMu(JieGouID, PosID);
create index idx_TiMu_PosID on TiMu(PosID);
)SQL";

// Turns any non-OK code into an exception carrying the connection's message, or a generic text
// when there is no handle.
void check(sqlite3* db, int rc, const char* what) {
    if (rc != SQLITE_OK)
        throw std::runtime_error(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "sqlite error"));
}
} // namespace

void CreateReadyMadeDatabase(const QString& fileName, const QByteArray& key) {
    if (QFile::exists(fileName))
        throw std::runtime_error("database already exists: " + fileName.toStdString());
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(fileName.toUtf8().constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Closing in a destructor releases the handle when check throws; sqlite3_close on a null
    // pointer does nothing.
    struct Closer {
        sqlite3* db;
        ~Closer() { sqlite3_close(db); }
    } closer{db};
    // Checked after the Closer exists, so a failed open still frees the handle sqlite3_open_v2
    // returned.
    check(db, rc, "open");
    // Only its owner reads a notebook: the built-in key is the same on every machine.
    QFile::setPermissions(fileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The key must be set before any statement, or the schema would be written unencrypted.
    check(db, sqlite3_key(db, key.constData(), int(key.size())), "key");
    // %1 appears twice, so the directory row points at the starter category's ID.
    const QString starter = QStringLiteral("begin;"
                                           "insert into FenLei (FenLeiID, MingCheng, NianJi, XueQi, XueKe) "
                                           "values ('%1', '高二下学期数学', '高二', '下学期', '数学');"
                                           "insert into JieGou (JieGouID, PID, FenLeiID, JieGou) "
                                           "values ('%2', '-1', '%1', '我的错题');"
                                           "commit;")
                                .arg(QLatin1String(kStarterFenLeiID), QLatin1String(kStarterMuLuID));
    char* error = nullptr;
    // The schema runs first, because the starter rows need its tables.
    for (const QByteArray& sql : {QByteArray(kSchema), starter.toUtf8()}) {
        if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            // The message is copied before sqlite3_free releases the buffer it points to.
            const std::string message = error ? error : "unknown error";
            sqlite3_free(error);
            sqlite3_close(db);
            // Closed here so the file can be removed, and the Closer is cleared so the handle is
            // not closed twice.
            closer.db = nullptr;
            QFile::remove(fileName);
            throw std::runtime_error("schema: " + message);
        }
    }
}
