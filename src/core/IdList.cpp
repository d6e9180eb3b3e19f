/*
 * Implements the SQL function id_in_list(value, list) that IdList::registerFunction installs on a
 * connection, with IdList::encode packing strings as length-prefixed UTF-8. On a call, idInList
 * first asks SQLite for a set already decoded and kept for argument 1. Failing that, it decodes
 * the blob into a text set and an integer set. matches then picks the set by the type of the first
 * argument. A freshly decoded list goes to SQLite only after the match, and SQLite frees it
 * through the delete callback.
 */
#include "core/IdList.h"

#include <QSet>
#include <QtEndian>
#include <memory>
#include <sqlcipher/sqlite3.h>

namespace {
// The decoded list, kept by SQLite with the statement while the bound blob stays the same.
struct DecodedList {
    QSet<QByteArray> texts;
    QSet<qint64> numbers; // values that read as whole numbers, for integer columns such as rowid
};

// Reads records made of a 4-byte little-endian length followed by that many bytes, stopping at the
// first record whose length runs past the end; fewer than 4 trailing bytes are ignored. Example:
// 02 00 00 00 '1' '2' gives the text "12" and the number 12.
std::unique_ptr<DecodedList> decode(const char* data, qsizetype size) {
    auto list = std::make_unique<DecodedList>();
    qsizetype at = 0;
    while (at + 4 <= size) {
        const quint32 length = qFromLittleEndian<quint32>(data + at);
        at += 4;
        // The length is compared against the bytes that remain after the prefix, so a length
        // larger than the rest ends the loop before any copy.
        if (length > quint32(size - at))
            break;
        const QByteArray value(data + at, qsizetype(length));
        at += length;
        list->texts.insert(value);
        bool isNumber = false;
        // Texts that parse as whole numbers also go into numbers, so an integer argument such as
        // rowid 12 matches the encoded text "12".
        const qint64 number = value.toLongLong(&isNumber);
        if (isNumber)
            list->numbers.insert(number);
    }
    return list;
}

// NULL never matches. An integer is looked up among the numbers. Every other type, floats and
// blobs included, is compared by its text bytes.
bool matches(const DecodedList& list, sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        return false;
    case SQLITE_INTEGER:
        return list.numbers.contains(sqlite3_value_int64(value));
    default: {
        const auto text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        return list.texts.contains(QByteArray(text, sqlite3_value_bytes(value)));
    }
    }
}

// argv[0] is the value tested and argv[1] the encoded list; the result is 1 when found, else 0.
void idInList(sqlite3_context* context, int, sqlite3_value** argv) {
    std::unique_ptr<DecodedList> fresh;
    auto list = static_cast<const DecodedList*>(sqlite3_get_auxdata(context, 1));
    if (!list) {
        fresh = decode(static_cast<const char*>(sqlite3_value_blob(argv[1])), sqlite3_value_bytes(argv[1]));
        list = fresh.get();
    }
    const bool found = matches(*list, argv[0]);
    // Decoded once per statement: SQLite keeps it while the bound list stays the same.
    if (fresh)
        sqlite3_set_auxdata(context, 1, fresh.release(),
                            [](void* p) { delete static_cast<DecodedList*>(p); });
    sqlite3_result_int(context, found);
}
} // namespace

QByteArray IdList::encode(const QStringList& values) {
    QByteArray out;
    for (const QString& value : values) {
        const QByteArray utf8 = value.toUtf8();
        char length[4];
        qToLittleEndian<quint32>(quint32(utf8.size()), length);
        out.append(length, 4).append(utf8);
    }
    return out;
}

bool IdList::registerFunction(sqlite3* db) {
    return sqlite3_create_function_v2(db, "id_in_list", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                      idInList, nullptr, nullptr, nullptr) == SQLITE_OK;
}
