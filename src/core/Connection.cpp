/*
 * Wraps one SQLCipher handle and the statements run on it. Connecting opens an existing file,
 * applies the key, proves it with a first read, registers the ID list function and enlarges the
 * page cache, either at once or on a worker thread. Public uses first wait in settle for a pending
 * background connect. Statement prepares SQL, reconnecting a closed connection, binds values,
 * steps rows and reads columns; errors leave as DbError with SQLite's extended code.
 */
#include "core/Connection.h"

#include "core/DbError.h"
#include "core/IdList.h"

#include <QFileInfo>
#include <sqlcipher/sqlite3.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

// Extended codes keep the primary code in their low byte, so every constraint variant, unique or
// foreign key alike, counts.
bool DbError::isKeyViolation() const {
    return (code() & 0xff) == SQLITE_CONSTRAINT;
}

Connection::Connection(QString name) : m_name(std::move(name)) {}

Connection::~Connection() {
    disconnect();
}

void Connection::raise(const QString& context) const {
    // Without a handle the error is a generic SQLITE_ERROR with a not-connected message; any
    // context, such as the SQL text, follows the message on its own line.
    const int code = m_db ? sqlite3_extended_errcode(m_db) : SQLITE_ERROR;
    const QString msg = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("数据库未连接");
    throw DbError(context.isEmpty() ? msg : msg + QStringLiteral("\n") + context, code);
}

void Connection::settle() const {
    if (!m_pending.valid())
        return;
    try {
        // get() rethrows a failure of the worker; once taken, the future is no longer valid, so
        // later calls return at once.
        m_pending.get();
    } catch (...) {
        // connect() has already closed the connection; it stays closed, nothing is shown.
    }
}

bool Connection::connected() const {
    settle();
    return m_db != nullptr;
}

sqlite3* Connection::handle() {
    settle();
    return m_db;
}

void Connection::connectInBackground(const QString& fileName, const QByteArray& key) {
    disconnect();
    m_fileName = fileName;
    m_key = key;
    m_pending = std::async(std::launch::async, [this, fileName, key] {
        // The key derivation is long and CPU-bound: it must not slow down the window and the
        // display server while the program starts, so it yields the processor to them.
        setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), 19);
        connectNow(fileName, key);
    });
}

void Connection::connect(const QString& fileName, const QByteArray& key) {
    disconnect();
    m_fileName = fileName;
    m_key = key;
    connectNow(fileName, key);
}

// Runs on the calling thread or on the background worker: touches nothing that waits for it.
void Connection::connectNow(const QString& fileName, const QByteArray& key) {
    const QFileInfo info(fileName);
    if (!info.exists())
        throw DbError(QStringLiteral("数据库文件不存在：%1").arg(fileName), SQLITE_CANTOPEN);
    if (info.isDir())
        throw DbError(QStringLiteral("数据库路径是一个文件夹：%1").arg(fileName), SQLITE_CANTOPEN);
    sqlite3* db = nullptr;
    // Read-write without the create flag, so a missing file is never made.
    const int rc = sqlite3_open_v2(fileName.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("cannot open");
        // SQLite can hand back a handle even when opening fails; it is closed before throwing.
        sqlite3_close(db);
        throw DbError(msg, rc);
    }
    m_db = db;
    // Waits up to two seconds on a locked database before a statement fails as busy.
    sqlite3_busy_timeout(m_db, 2000);
    // The key must be applied before anything reads the file; an empty key opens the file without
    // one.
    if (!key.isEmpty() && sqlite3_key(m_db, key.constData(), int(key.size())) != SQLITE_OK) {
        closeNow();
        throw DbError(QStringLiteral("无法设置数据库密钥"));
    }
    // The key is only proven by the first read.
    char* error = nullptr;
    if (sqlite3_exec(m_db, "select count(*) from sqlite_master", nullptr, nullptr, &error) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(error ? error : sqlite3_errmsg(m_db));
        const int code = sqlite3_extended_errcode(m_db);
        sqlite3_free(error);
        closeNow();
        throw DbError(msg, code);
    }
    if (!IdList::registerFunction(m_db)) {
        closeNow();
        throw DbError(QStringLiteral("无法准备数据库连接"));
    }
    // A notebook is mostly pictures, read again as the pupil goes back and forth; every page read
    // from the file is decrypted again, so the page cache is larger than SQLite's 2 MiB default.
    sqlite3_exec(m_db, "pragma cache_size=-32768", nullptr, nullptr, nullptr);
}

void Connection::closeNow() {
    if (m_db) {
        // close_v2 defers the real close until outstanding statements are finalized, while the
        // pointer is cleared at once.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

void Connection::disconnect() {
    settle();
    closeNow();
}

void Connection::ensureConnected() {
    settle();
    if (!m_db) {
        if (m_fileName.isEmpty())
            throw DbError(QStringLiteral("数据库未连接"));
        // Reconnects with the remembered file and key; throws when no file was ever given.
        connect(m_fileName, m_key);
    }
}

int Connection::exec(const QString& sql, const QVariantList& params) {
    Statement st(*this, sql);
    st.bindAll(params);
    while (st.step()) {
    }
    return sqlite3_changes(m_db);
}

QVariant Connection::scalar(const QString& sql, const QVariantList& params) {
    Statement st(*this, sql);
    st.bindAll(params);
    // A NULL first column and an empty result both give an invalid QVariant.
    if (st.step())
        return st.value(0);
    return {};
}

qint64 Connection::lastInsertRowId() const {
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

Statement::Statement(Connection& con, const QString& sql) : m_con(con) {
    con.ensureConnected();
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(con.handle(), utf8.constData(), int(utf8.size()), &m_stmt, nullptr) != SQLITE_OK)
        con.raise(sql);
}

Statement::~Statement() {
    sqlite3_finalize(m_stmt);
}

void Statement::bindAll(const QVariantList& params) {
    const int expected = sqlite3_bind_parameter_count(m_stmt);
    // The count must match exactly; SQLite parameters are numbered from 1.
    if (expected != params.size())
        throw DbError(QStringLiteral("参数个数不符：需要 %1，给出 %2").arg(expected).arg(params.size()));
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& v = params[i];
        int rc = SQLITE_OK;
        if (!v.isValid() || v.isNull()) {
            rc = sqlite3_bind_null(m_stmt, i + 1);
        } else {
            switch (v.typeId()) {
            case QMetaType::QByteArray: {
                const QByteArray bytes = v.toByteArray();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, since the local array dies at the
                // end of the case.
                rc = sqlite3_bind_blob64(m_stmt, i + 1, bytes.constData(), sqlite3_uint64(bytes.size()),
                                         SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            case QMetaType::ULongLong:
            case QMetaType::Bool:
                rc = sqlite3_bind_int64(m_stmt, i + 1, v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(m_stmt, i + 1, v.toDouble());
                break;
            default: {
                // Any other type, strings and dates alike, is bound as its toString text.
                const QByteArray text = v.toString().toUtf8();
                rc = sqlite3_bind_text64(m_stmt, i + 1, text.constData(), sqlite3_uint64(text.size()),
                                         SQLITE_TRANSIENT, SQLITE_UTF8);
            }
            }
        }
        if (rc != SQLITE_OK)
            m_con.raise({});
    }
}

bool Statement::step() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // raise never returns, so every outcome other than a row or the end throws with the
    // statement's SQL as context.
    m_con.raise(QString::fromUtf8(sqlite3_sql(m_stmt)));
}

int Statement::columnCount() const {
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int i) const {
    return QString::fromUtf8(sqlite3_column_name(m_stmt, i));
}

QVariant Statement::value(int i) const {
    switch (sqlite3_column_type(m_stmt, i)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(m_stmt, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, i));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i)),
                                          sqlite3_column_bytes(m_stmt, i)));
    case SQLITE_BLOB: {
        const void* data = sqlite3_column_blob(m_stmt, i);
        return QVariant(QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(m_stmt, i)));
    }
    default:
        return QVariant();
    }
}

QString Statement::text(int i) const {
    const QByteArrayView bytes = utf8(i);
    return bytes.isNull() ? QString() : QString::fromUtf8(bytes);
}

QByteArrayView Statement::utf8(int i) const {
    // The text first, then its length: the length of the text as converted.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
    return text ? QByteArrayView(text, sqlite3_column_bytes(m_stmt, i)) : QByteArrayView();
}

QByteArray Statement::bytes(int i) const {
    const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, i));
    // SQLite gives a null pointer for an empty blob too, so empty and NULL both come back as a
    // null array.
    return data ? QByteArray(data, sqlite3_column_bytes(m_stmt, i)) : QByteArray();
}

void Statement::reset() {
    // Rewinds for another run; the bound values stay.
    sqlite3_reset(m_stmt);
}
