#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <future>

struct sqlite3;
struct sqlite3_stmt;

// One SQLCipher database connection. The key is given on connecting and proven at once; a
// connection remembers its file so that a query can connect it again after a backup closed it.
class Connection {
public:
    explicit Connection(QString name = {});
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Throws DbError. Never creates a missing file.
    void connect(const QString& fileName, const QByteArray& key);
    // The same on a worker thread: the key derivation is slow by design, and start-up need not wait
    // for it. Any later use of the connection waits until it has finished; a failure leaves the
    // connection closed, as with OpenDatabase.
    void connectInBackground(const QString& fileName, const QByteArray& key);
    void disconnect();
    bool connected() const;
    // Connects again to the remembered file when a backup or import closed the connection.
    void ensureConnected();
    QString database() const { return m_fileName; }
    void setDatabase(const QString& fileName) { m_fileName = fileName; }
    void setKey(const QByteArray& key) { m_key = key; }
    // The key the connection was opened with: a copy of the database must be keyed alike.
    QByteArray key() const { return m_key; }
    QString name() const { return m_name; }
    sqlite3* handle();

    // Runs one statement with bound values; returns the number of changed rows.
    int exec(const QString& sql, const QVariantList& params = {});
    // First column of the first row, or an invalid QVariant.
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    qint64 lastInsertRowId() const;

    [[noreturn]] void raise(const QString& context) const;

private:
    QString m_name;
    QString m_fileName;
    QByteArray m_key;
    void settle() const;
    void connectNow(const QString& fileName, const QByteArray& key);
    void closeNow();
    sqlite3* m_db = nullptr;
    mutable std::future<void> m_pending;
};

// A prepared statement owned for one use.
class Statement {
public:
    Statement(Connection& con, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bindAll(const QVariantList& params);
    // True while a row is available.
    bool step();
    int columnCount() const;
    QString columnName(int i) const;
    QVariant value(int i) const;
    // A column as text, without going through QVariant (NULL gives a null string); for long
    // result lists of IDs.
    QString text(int i) const;
    // The same as SQLite holds it (UTF-8), valid until the next step or reset.
    QByteArrayView utf8(int i) const;
    // A column's bytes as stored (NULL gives a null array).
    QByteArray bytes(int i) const;
    void reset();

private:
    Connection& m_con;
    sqlite3_stmt* m_stmt = nullptr;
};
