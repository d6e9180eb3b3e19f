#include "cli/CliCommand.h"
#include "data/Connection.h"
#include "data/Consts.h"
#include "data/DataAccess.h"

#include <QDir>
#include <QFileInfo>

namespace {
int dbCheck(const QStringList& args, QTextStream& out, QTextStream& err) {
    if (args.size() != 1) {
        err << "usage: quirectl db-check DIR\n";
        return 2;
    }
    const QString file = QDir(args.first()).filePath(Consts::DatabaseFile);
    if (!QFileInfo::exists(file)) {
        err << "quirectl db-check: no database at " << file << '\n';
        return 1;
    }
    Connection con(QStringLiteral("check"));
    if (!OpenDatabase(con, file)) {
        err << "quirectl db-check: cannot open " << file
            << " (wrong key, locked, or not a quiredesk database)\n";
        return 1;
    }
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
