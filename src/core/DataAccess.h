#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

class Connection;
class Query;

// The small routines through which every module reaches the database. Statement texts keep their
// shape, but every value is bound: "%s" places become "?" and an in-list becomes "?,?,…".

// The connection used where none is given: the data module's, set while the module exists.
void SetMainConnection(Connection* connection);

// Opens a query on the connection (the main connection when none is given); the caller owns it.
std::unique_ptr<Query> OpenQuery(const QString& sql, const QVariantList& params = {},
                                 Connection* connection = nullptr);
// Runs one statement; returns the number of changed rows.
int ExecSQL(const QString& sql, const QVariantList& params = {}, Connection* connection = nullptr);

enum class BatchMoveMode { Append = 0, Update = 1, AppendUpdate = 2, Delete = 3 };
// Copies every record of the source into the destination's table, fields matched by name. Stops at
// the first key violation or other problem by throwing DbError; the rows moved before it stay.
// Returns the number of rows moved.
int BatchMove(Query& source, Query& destination, BatchMoveMode mode);

// False (nothing shown, the connection left closed) for a missing file, a wrong key, a file that is
// not a database or a locked one. Never creates a file.
bool OpenDatabase(Connection& connection, const QString& fileName);

void ReopenQuery(Query& query, const QString& sql, const QVariantList& params = {});
// Reads the dataset again after a change made past it (through the notebook) and puts the cursor
// on the record of that key; false, with the cursor on the first record, when the key is gone.
bool ReloadAt(Query& query, const QString& keyField, const QString& key);
void PostIfEditing(Query& query);

QString NewID();
QString GuidPrefix(int n);

// "?,?,?" for n values (at least one place, so that an empty list matches nothing).
QString Placeholders(qsizetype n);
// An in-list's values: with an empty list one NULL, which equals nothing.
QVariantList InListParams(const QStringList& values);
// The condition "expression in (…)" over count values whose parameters InListParams gives: bound
// value by value for short lists, as one list for long ones (a plan of thousands of questions).
QString InListSql(const QString& expression, qsizetype count);
