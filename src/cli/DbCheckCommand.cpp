/*
 * Registers db-check, which opens DIR's notebook through OpenNotebookOrSay and prints a row count
 * for each of four tables, one "name: count" line each. It exits with 2 for a wrong argument
 * count, 1 when opening fails and 0 otherwise.
 */
#include "cli/CliCommand.h"
#include "core/Connection.h"

namespace {
int dbCheck(const QStringList& args, QTextStream& out, QTextStream& err) {
    if (args.size() != 1) {
        err << "usage: quirectl db-check DIR\n";
        return 2;
    }
    Connection con(QStringLiteral("check"));
    if (!OpenNotebookOrSay(con, QStringLiteral("db-check"), args.first(), err))
        return 1;
    // The table names are fixed literals, so putting them into the SQL with arg takes no outside
    // text. Lines appear in this order.
    for (const char* table : {"TiMu", "JieGou", "FenLei", "JiHua"}) {
        const QString name = QString::fromLatin1(table);
        out << name << ": " << con.scalar(QStringLiteral("select count(*) from %1").arg(name)).toLongLong()
            << '\n';
    }
    return 0;
}

const CliCommand::Registration registration({QStringLiteral("db-check"), QStringLiteral("DIR"),
                                             QStringLiteral("open DIR's database and print the row counts"),
                                             dbCheck});
} // namespace
