/*
 * Routes database work through one main connection, registered with SetMainConnection, which
 * OpenQuery and ExecSQL use when no connection is passed. BatchMove copies a source dataset's rows
 * into the destination's table inside a savepoint with prepared statements, then rereads the
 * destination. OpenDatabase, ReopenQuery and ReloadAt reopen connections and datasets, and
 * re-enable controls on the throwing path too. The rest builds new IDs and in-list conditions
 * whose parameters InListParams gives.
 */
#include "core/DataAccess.h"

#include "core/Connection.h"
#include "core/Consts.h"
#include "core/DbError.h"
#include "core/IdList.h"
#include "core/Query.h"

#include <QDateTime>
#include <QUuid>
#include <sqlcipher/sqlite3.h>

namespace {
Connection* g_mainConnection = nullptr;

// A given connection wins; otherwise the registered main one is used, and when none is registered
// the call throws DbError instead of dereferencing null.
Connection& orMain(Connection* connection) {
    if (connection)
        return *connection;
    if (!g_mainConnection)
        throw DbError(QStringLiteral("数据模块尚未创建"));
    return *g_mainConnection;
}
} // namespace

void SetMainConnection(Connection* connection) {
    g_mainConnection = connection;
}

std::unique_ptr<Query> OpenQuery(const QString& sql, const QVariantList& params, Connection* connection) {
    auto query = std::make_unique<Query>(orMain(connection));
    query->setSql(sql, params);
    query->open();
    return query;
}

int ExecSQL(const QString& sql, const QVariantList& params, Connection* connection) {
    return orMain(connection).exec(sql, params);
}

int BatchMove(Query& source, Query& destination, BatchMoveMode mode) {
    if (!destination.active())
        destination.open();
    Connection& con = destination.connection();

    // Columns of the destination that the source also has.
    const QStringList destFields = destination.fieldNames();
    QStringList columns;
    QList<int> sourceIndex;
    for (const QString& f : destFields) {
        const int si = source.fieldIndex(f);
        // rowid is skipped so the destination numbers its own rows; a destination column the
        // source lacks is left out of every statement.
        if (si >= 0 && f.compare(QStringLiteral("rowid"), Qt::CaseInsensitive) != 0) {
            columns << f;
            sourceIndex << si;
        }
    }
    if (columns.isEmpty())
        return 0;

    auto quoteId = [](const QString& id) { return u'[' + id + u']'; };
    destination.resolveUpdateTarget();
    const QString destTable = destination.updateTable();
    const QString key = destination.keyField();
    int keyColumn = -1;
    // keyColumn stays -1 when the key is not among the shared columns, which only Append tolerates
    // (checked below).
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(key, Qt::CaseInsensitive) == 0)
            keyColumn = i;

    QStringList marks, sets;
    for (const QString& c : columns) {
        marks << QStringLiteral("?");
        sets << quoteId(c) + QStringLiteral("=?");
    }
    QStringList quotedColumns;
    for (const QString& c : columns)
        quotedColumns << quoteId(c);
    const QString insertSql = QStringLiteral("insert into %1 (%2) values (%3)")
                                  .arg(quoteId(destTable), quotedColumns.join(u','), marks.join(u','));
    const QString updateSql =
        QStringLiteral("update %1 set %2 where %3=?").arg(quoteId(destTable), sets.join(u','), quoteId(key));
    const QString deleteSql =
        QStringLiteral("delete from %1 where %2=?").arg(quoteId(destTable), quoteId(key));
    if ((mode != BatchMoveMode::Append) && keyColumn < 0)
        throw DbError(QStringLiteral("源数据缺少主键字段 %1").arg(key));

    // One savepoint for speed; a failing row ends the move with the rows before it kept.
    con.exec(QStringLiteral("savepoint batchmove"));
    int moved = 0;
    try {
        Statement insert(con, insertSql);
        std::unique_ptr<Statement> update;
        if (mode == BatchMoveMode::Update || mode == BatchMoveMode::AppendUpdate)
            update = std::make_unique<Statement>(con, updateSql);
        for (int r = 0; r < source.recordCount(); ++r) {
            QVariantList values;
            for (int si : sourceIndex)
                values << source.value(r, si);
            const QVariant keyValue = keyColumn >= 0 ? values[keyColumn] : QVariant();
            bool done = false;
            if (update) {
                update->reset();
                // Every column value is bound for the set list, then the key once more for the
                // where clause: with columns a,b,key the parameters are a,b,key,key.
                update->bindAll(values + QVariantList{keyValue});
                update->step();
                // sqlite3_changes reports the rows changed by the connection's last statement;
                // zero means no row had that key, so AppendUpdate falls through to the insert.
                done = sqlite3_changes(con.handle()) > 0;
            } else if (mode == BatchMoveMode::Delete) {
                con.exec(deleteSql, {keyValue});
                done = true;
            }
            // Append always inserts, AppendUpdate inserts only when the update changed nothing,
            // and Update and Delete never insert.
            if (!done && mode != BatchMoveMode::Update && mode != BatchMoveMode::Delete) {
                insert.reset();
                insert.bindAll(values);
                insert.step();
            }
            // Every processed row counts, even an Update that matched no row.
            ++moved;
        }
    } catch (...) {
        try {
            // release rather than rollback keeps the rows written so far in the enclosing
            // transaction before the first error is rethrown.
            con.exec(QStringLiteral("release batchmove"));
        } catch (...) {
            // A full disk can end the whole transaction, the savepoint with it: the error that
            // stopped the move is the one to tell.
        }
        if (destination.active())
            destination.refresh();
        throw;
    }
    con.exec(QStringLiteral("release batchmove"));
    destination.refresh();
    return moved;
}

bool OpenDatabase(Connection& connection, const QString& fileName) {
    // A failed connect leaves no earlier database open: any std::exception becomes false with the
    // connection closed again.
    connection.disconnect();
    connection.setDatabase(fileName);
    try {
        connection.connect(fileName, Consts::databaseKey());
        return true;
    } catch (const std::exception&) {
        connection.disconnect();
        return false;
    }
}

void ReopenQuery(Query& query, const QString& sql, const QVariantList& params) {
    // Controls stay disabled across close and reopen and are enabled again on both the success and
    // the throwing path.
    query.disableControls();
    try {
        query.close();
        query.setSql(sql, params);
        query.open();
    } catch (...) {
        query.enableControls();
        throw;
    }
    query.enableControls();
}

bool ReloadAt(Query& query, const QString& keyField, const QString& key) {
    query.disableControls();
    bool found = false;
    try {
        query.close();
        query.open();
        found = query.locate(keyField, key);
    } catch (...) {
        query.enableControls();
        throw;
    }
    query.enableControls();
    return found;
}

void PostIfEditing(Query& query) {
    if (query.state() == Query::State::Edit || query.state() == Query::State::Insert)
        query.post();
}

QString GuidPrefix(int n) {
    // The braced uppercase UUID loses its hyphens and opening brace; the closing brace stays, so n
    // up to 32 yields hex digits only.
    QString text = QUuid::createUuid().toString().toUpper();
    text.remove(u'-');
    text.remove(u'{');
    return text.left(n);
}

QString NewID() {
    // 17 timestamp digits plus 13 hex characters make a 30-character ID whose text order follows
    // local creation time to the millisecond.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")) + GuidPrefix(13);
}

QString Placeholders(qsizetype n) {
    QStringList marks;
    // qMax makes n of zero or less still give one "?", matching the single NULL that InListParams
    // supplies for an empty list.
    for (qsizetype i = 0; i < qMax<qsizetype>(n, 1); ++i)
        marks << QStringLiteral("?");
    return marks.join(u',');
}

QString InListSql(const QString& expression, qsizetype count) {
    if (count > IdList::MaxBoundValues)
        return QStringLiteral("id_in_list(%1, ?)").arg(expression);
    return QStringLiteral("%1 in (%2)").arg(expression, Placeholders(count));
}

QVariantList InListParams(const QStringList& values) {
    if (values.size() > IdList::MaxBoundValues)
        return {IdList::encode(values)};
    QVariantList params;
    for (const QString& v : values)
        params << v;
    // An empty list binds one NULL; "x in (NULL)" is never true, so nothing matches.
    if (params.isEmpty())
        params << QVariant();
    return params;
}
