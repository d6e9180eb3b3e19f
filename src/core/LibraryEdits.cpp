/*
 * Builds the library's write statements over TiMu, JieGou, FenLei and JiHua, and runs some of
 * them. The batch methods only return an SqlStatement made with InListStatement or InListSql,
 * leaving execution to Exec or the caller. MoveRecord, DeleteFenLeiContent and MergeFenLei execute
 * at once through ExecSQL on the given connection.
 */
#include "core/LibraryEdits.h"

#include "core/CommaText.h"
#include "core/DataAccess.h"
#include "core/Query.h"

#include <QSet>

bool LibraryEdits::MoveRecord(Query& list, Direction direction) {
    if (!list.active() || list.isEmpty())
        return false;
    const int a = list.recNo();
    const int b = direction == Up ? a - 1 : a + 1;
    // b is the neighbour in the dataset's loaded order; row 0 with Up gives b = -1, and the last
    // row with Down gives b = recordCount, and both return false.
    if (a < 0 || b < 0 || b >= list.recordCount())
        return false;
    const QString idA = list.text(QStringLiteral("TiMuID"));
    const QVariant posA = list.field(QStringLiteral("PosID"));
    // Both positions are read before either update, because the cursor must move to b to read the
    // neighbour.
    list.setRecNo(b);
    const QString idB = list.text(QStringLiteral("TiMuID"));
    const QVariant posB = list.field(QStringLiteral("PosID"));
    const QString swap = QStringLiteral("update TiMu set PosID = ? where TiMuID=?");
    ExecSQL(swap, {posB, idA}, &list.connection());
    ExecSQL(swap, {posA, idB}, &list.connection());
    // Reopening reloads the list with the swapped positions; locate puts the cursor back on the
    // question that moved.
    list.close();
    list.open();
    list.locate(QStringLiteral("TiMuID"), idA);
    return true;
}

SqlStatement LibraryEdits::DeleteTiMu(const QStringList& ids) {
    return InListStatement(QStringLiteral("delete from TiMu where %1"), QStringLiteral("TiMuID"), ids);
}

SqlStatement LibraryEdits::ChangeJieGou(const QString& jieGouID, const QStringList& ids) {
    return InListStatement(QStringLiteral("update TiMu set JieGouID=? where %1"), QStringLiteral("TiMuID"),
                           ids, {jieGouID});
}

// Any delta above zero adds one; any other value, zero included, subtracts one, so the size of
// delta is not used.
SqlStatement LibraryEdits::ChangeLevel(int delta, const QStringList& ids) {
    return InListStatement(delta > 0 ? QStringLiteral("update TiMu set ChuCuo = ChuCuo+1 where %1")
                                     : QStringLiteral("update TiMu set ChuCuo = ChuCuo-1 where %1"),
                           QStringLiteral("TiMuID"), ids);
}

// The assignments' values come first because their ? places precede the in-list in the text.
SqlStatement LibraryEdits::ChangeProperties(const SqlStatement& assignments, const QStringList& ids) {
    return {QStringLiteral("update TiMu set %1  where %2")
                .arg(assignments.sql, InListSql(QStringLiteral("TiMuID"), ids.size())),
            assignments.params + InListParams(ids)};
}

// present holds the stored items as stored, so a new ID is compared by its quoted form; duplicates
// already stored stay. Example: stored items 'a','b' with tiMuIDs [b, c, c] give the items 'a',
// 'b', 'c'.
QString LibraryEdits::AddToPlanIDS(const QString& ids, const QStringList& tiMuIDs) {
    QStringList items = NavQuery::PlanItems(ids);
    QSet<QString> present(items.begin(), items.end());
    for (const QString& id : tiMuIDs) {
        const QString quoted = NavQuery::QuotedID(id);
        if (!present.contains(quoted)) {
            present.insert(quoted);
            items << quoted;
        }
    }
    return CommaText::join(items, CommaText::Mode::Strict);
}

// Questions go first because their subquery finds them through the JieGou rows that the second
// statement deletes.
void LibraryEdits::DeleteFenLeiContent(const QString& fenLeiID, Connection* connection) {
    ExecSQL(
        QStringLiteral("Delete from TiMu where JieGouID in (Select JieGouID from JieGou where FenLeiID = ?)"),
        {fenLeiID}, connection);
    ExecSQL(QStringLiteral("Delete from JieGou where FenLeiID = ?"), {fenLeiID}, connection);
}

// An empty list returns before any statement is built. Directories are moved to the survivor
// before the merged categories are deleted.
void LibraryEdits::MergeFenLei(const QString& survivor, const QStringList& merged, Connection* connection) {
    if (merged.isEmpty())
        return;
    Exec(InListStatement(QStringLiteral("update jiegou set FenLeiID=? where %1"), QStringLiteral("FenLeiID"),
                         merged, {survivor}),
         connection);
    Exec(InListStatement(QStringLiteral("delete from fenlei where %1"), QStringLiteral("FenLeiID"), merged),
         connection);
}

void LibraryEdits::Exec(const SqlStatement& statement, Connection* connection) {
    ExecSQL(statement.sql, statement.params, connection);
}
