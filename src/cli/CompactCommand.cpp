// quirectl compact DIR: "整理数据库" of the backup tile without dialogs.
#include "cli/CliCommand.h"
#include "core/Connection.h"
#include "core/Consts.h"
#include "core/NotebookCompaction.h"

#include <QDir>
#include <QFileInfo>
#include <exception>

namespace {
int compact(const QStringList& args, QTextStream& out, QTextStream& err) {
    if (args.size() != 1) {
        err << "usage: quirectl compact DIR\n";
        return 2;
    }
    // Absolute and ending in '/', so file names are appended directly.
    const QString folder = QDir(args[0]).absolutePath() + u'/';
    if (!QFileInfo::exists(folder + Consts::DatabaseFile)) {
        err << "quirectl compact: no database at " << folder + Consts::DatabaseFile << '\n';
        return 1;
    }
    Connection con(QStringLiteral("compact"));
    con.setDatabase(folder + Consts::DatabaseFile);
    con.setKey(Consts::databaseKey());
    NotebookCompaction compaction(con, folder);
    // A line at every twentieth of the way, so a long run shows it is moving.
    int total = 0, done = 0, shownAt = 0;
    compaction.progress.phase = [&](const QString& hint, int steps) {
        // Each phase resets the total that the step counter compares against.
        total = steps;
        out << hint << ' ' << steps << '\n';
        // Flushed at once, so a watching terminal sees each line as it happens.
        out.flush();
    };
    compaction.progress.step = [&] {
        ++done;
        // Example: with 200 steps, total / 20 is 10, so a line appears at 10, 20, …, 200. With 7
        // steps, qMax raises the interval to 1, so every step is printed. The check done == total
        // always prints the last step.
        if (done == total || done - shownAt >= qMax(1, total / 20)) {
            shownAt = done;
            out << done << '/' << total << '\n';
            out.flush();
        }
    };
    try {
        // On success the summary is printed and the exit code is 0. Any exception gives exit code
        // 1 with its message.
        const NotebookCompaction::Result result = compaction.Compact();
        out << NotebookCompaction::Summary(result) << '\n';
    } catch (const std::exception& e) {
        err << "quirectl compact: " << QString::fromUtf8(e.what()) << '\n';
        return 1;
    }
    return 0;
}

const CliCommand::Registration registration(
    {QStringLiteral("compact"), QStringLiteral("DIR"),
     QStringLiteral("store DIR's pictures in their smallest exact form and reclaim the space (a safety "
                    "copy goes to DIR/backup first)"),
     compact});
} // namespace
