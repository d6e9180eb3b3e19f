#pragma once

#include "core/NavQuery.h"

#include <QString>
#include <QStringList>

class Connection;
class Query;

// The library's writes, free of any widget: list order, batch statements over ticked questions,
// and the category maintenance that spans several tables. Statements run on the main connection.
class LibraryEdits {
public:
    enum Direction { Up = 0, Down = 1 };
    // Swaps the PosID of the dataset's current record with its neighbour in the loaded order, then
    // reopens the dataset on the moved record. False (nothing written) at either end or when empty.
    static bool MoveRecord(Query& list, Direction direction);

    // The batch statements; ids are plain TiMuIDs.
    static SqlStatement DeleteTiMu(const QStringList& ids);
    static SqlStatement ChangeJieGou(const QString& jieGouID, const QStringList& ids);
    static SqlStatement ChangeLevel(int delta, const QStringList& ids); // delta +1 or -1
    // "update TiMu set %s  where TiMuID in (%s)" around an assignment list with its own values.
    static SqlStatement ChangeProperties(const SqlStatement& assignments, const QStringList& ids);

    // A plan's IDS after adding questions: the stored items kept as they are, each new ID appended
    // once, quoted, in the given order.
    static QString AddToPlanIDS(const QString& ids, const QStringList& tiMuIDs);

    // The questions and directories of a category (its FenLei row is deleted by the caller).
    static void DeleteFenLeiContent(const QString& fenLeiID, Connection* connection = nullptr);
    // Moves the directories of the merged categories to the survivor and deletes those categories.
    static void MergeFenLei(const QString& survivor, const QStringList& merged,
                            Connection* connection = nullptr);
    // On the main connection when none is given.
    static void Exec(const SqlStatement& statement, Connection* connection = nullptr);
};
