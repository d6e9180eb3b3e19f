#pragma once

#include <QByteArray>
#include <QStringList>

struct sqlite3;

// A list of values bound as one blob and matched by the SQL function id_in_list(value, list):
// SQLite binds at most 999 values per statement, and a plan or a batch may hold thousands.
namespace IdList {
// Lists up to this long are bound value by value, where SQLite can use its indexes.
constexpr qsizetype MaxBoundValues = 500;
// The list as the function reads it: each value's UTF-8 bytes after their length (4 bytes).
QByteArray encode(const QStringList& values);
// Makes id_in_list available on the connection. True on success.
bool registerFunction(sqlite3* db);
} // namespace IdList
