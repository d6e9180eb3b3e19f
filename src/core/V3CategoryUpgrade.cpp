/*
 * Completes categories imported from the previous major version. It adds the missing grade,
 * semester and subject columns, finds the first incomplete row, and moves each category onto the
 * main database's category with the same three values. MapToExisting reads every match from
 * conMain before it writes anything. Its writes on the import connection run inside one savepoint,
 * which any exception rolls back before the exception propagates.
 */
#include "core/V3CategoryUpgrade.h"

#include "core/Connection.h"
#include "core/DataAccess.h"
#include "core/Query.h"

#include <QSet>

namespace {
const QString NianJi = QStringLiteral("NianJi");
const QString XueQi = QStringLiteral("XueQi");
const QString XueKe = QStringLiteral("XueKe");
const QString FenLeiID = QStringLiteral("FenLeiID");

// Restores the cursor however the pass ends.
class CursorKeeper {
public:
    explicit CursorKeeper(Query& query) : m_query(query), m_row(query.recNo()) {}
    ~CursorKeeper() {
        // Restores only an active, non-empty query, clamped to the last row: a cursor on row 4 of
        // a query refreshed down to 3 rows lands on row 2.
        if (m_query.active() && m_row >= 0 && m_query.recordCount() > 0)
            m_query.setRecNo(qMin(m_row, m_query.recordCount() - 1));
    }
    CursorKeeper(const CursorKeeper&) = delete;
    CursorKeeper& operator=(const CursorKeeper&) = delete;

private:
    Query& m_query;
    int m_row;
};
} // namespace

void V3CategoryUpgrade::AddMissingColumns(Connection& conImport) {
    QSet<QString> present;
    // table_info gives one row per column with the name in column 1; lowercasing matches SQLite's
    // case-insensitive column names.
    Statement info(conImport, QStringLiteral("pragma table_info(FenLei)"));
    while (info.step())
        present.insert(info.value(1).toString().toLower());
    const struct {
        const QString& column;
        QString sql;
    } steps[] = {
        {NianJi, QStringLiteral("alter table fenlei add NianJi varchar(20)")},
        {XueQi, QStringLiteral("alter table fenlei add XueQi varchar(20);")},
        {XueKe, QStringLiteral("alter table fenlei add XueKe varchar(20);")},
    };
    // Only absent columns are added, so a second call changes nothing.
    for (const auto& step : steps)
        if (!present.contains(step.column.toLower()))
            ExecSQL(step.sql, {}, &conImport);
}

int V3CategoryUpgrade::FirstIncompleteRow(const Query& fenLei) {
    // A missing column (index -1) makes row 0 incomplete, and an empty query returns -1; values
    // made only of spaces count as empty.
    const int n = fenLei.fieldIndex(NianJi), q = fenLei.fieldIndex(XueQi), k = fenLei.fieldIndex(XueKe);
    for (int r = 0; r < fenLei.recordCount(); ++r)
        for (int c : {n, q, k})
            if (c < 0 || fenLei.value(r, c).toString().trimmed().isEmpty())
                return r;
    return -1;
}

void V3CategoryUpgrade::MapToExisting(Query& fenLei, Connection& conMain) {
    CursorKeeper keeper(fenLei);
    Connection& conImport = fenLei.connection();
    const int idColumn = fenLei.fieldIndex(FenLeiID);

    // First every lookup, then the directories in one statement, so that one category's move can
    // never catch the directories of another.
    struct Row {
        QVariant oldId;
        QVariant newId;
        QString name;
    };
    QVector<Row> rows;
    for (int r = 0; r < fenLei.recordCount(); ++r) {
        const QString n = fenLei.value(r, fenLei.fieldIndex(NianJi)).toString();
        const QString q = fenLei.value(r, fenLei.fieldIndex(XueQi)).toString();
        const QString k = fenLei.value(r, fenLei.fieldIndex(XueKe)).toString();
        // newId starts as oldId, so a category without a match keeps its ID.
        Row row{fenLei.value(r, idColumn), fenLei.value(r, idColumn), n + q + k};
        auto found = OpenQuery(QStringLiteral("select * from FenLei where NianJi=? and XueQi=? and XueKe=?"),
                               {n, q, k}, &conMain);
        if (!found->isEmpty())
            row.newId = found->field(FenLeiID);
        rows << row;
    }

    // Rolling back to the savepoint undoes only this method's writes, even inside a transaction
    // already open on the import connection.
    conImport.exec(QStringLiteral("savepoint v3upgrade"));
    try {
        conImport.exec(QStringLiteral("create temp table if not exists v3_fenlei_map (OldID, NewID)"));
        conImport.exec(QStringLiteral("delete from temp.v3_fenlei_map"));
        Statement add(conImport,
                      QStringLiteral("insert into temp.v3_fenlei_map (OldID, NewID) values (?, ?)"));
        for (const Row& row : rows) {
            // Rows that keep their ID stay out of the map, so it holds only real moves.
            if (row.oldId == row.newId)
                continue;
            add.reset();
            add.bindAll({row.oldId, row.newId});
            add.step();
        }
        // Each directory gets the NewID of its own OldID in a single statement: with pairs 1 to 2
        // and 2 to 3, directories on 1 end on 2 and those on 2 end on 3.
        conImport.exec(QStringLiteral("update JieGou set FenLeiID = (select NewID from temp.v3_fenlei_map "
                                      "where OldID = JieGou.FenLeiID) "
                                      "where FenLeiID in (select OldID from temp.v3_fenlei_map)"));
        conImport.exec(QStringLiteral("drop table temp.v3_fenlei_map"));

        // Write the rows; a second category on the same ID is folded into the first.
        QSet<QString> taken;
        // taken starts with the IDs of unmoved rows, so a category moving onto one of them is
        // deleted rather than duplicated.
        for (const Row& row : rows)
            if (row.oldId == row.newId)
                taken.insert(row.oldId.toString());
        fenLei.disableControls();
        // r and i fall together because rows was read in row order. Of two rows moving onto one
        // new ID, the later row is written and kept: with rows 0 and 2 both mapped to 5, row 2
        // takes 5 and row 0 is deleted.
        for (int r = fenLei.recordCount() - 1, i = int(rows.size()) - 1; r >= 0; --r, --i) {
            // Walk backwards so that removing a row keeps the indexes of the rows still to come.
            const Row& row = rows[i];
            fenLei.setRecNo(r);
            if (row.oldId != row.newId && taken.contains(row.newId.toString())) {
                // Leaves the row itself, keeps the directories it already handed over.
                conImport.exec(QStringLiteral("delete from FenLei where FenLeiID=?"), {row.oldId});
                continue;
            }
            taken.insert(row.newId.toString());
            fenLei.edit();
            fenLei.setField(FenLeiID, row.newId);
            fenLei.setField(QStringLiteral("MingCheng"), row.name);
            fenLei.post();
        }
        fenLei.enableControls();
    } catch (...) {
        fenLei.enableControls();
        // rollback to leaves the savepoint open, so release follows; the exception then propagates
        // with the import connection's writes undone.
        conImport.exec(QStringLiteral("rollback to v3upgrade"));
        conImport.exec(QStringLiteral("release v3upgrade"));
        throw;
    }
    conImport.exec(QStringLiteral("release v3upgrade"));
    // Reloads the query so rows deleted through SQL leave it.
    fenLei.refresh();
}
