/*
 * Keeps the registry of quirectl subcommands and dispatches to them. all() returns one vector, and
 * each Registration appends to it during static initialization. find() looks a command up by exact
 * name, and RunQuireCtl takes the command from the first argument and passes it the rest.
 * OpenNotebookOrSay is the shared opening step that turns a missing or unopenable database into
 * one error line.
 */
#include "cli/CliCommand.h"
#include "core/Connection.h"
#include "core/Consts.h"
#include "core/DataAccess.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

std::vector<CliCommand>& CliCommand::all() {
    // A function-local static is constructed on first use, so registrations from other files'
    // static initializers find it ready, whatever order those files are initialized in.
    static std::vector<CliCommand> commands;
    return commands;
}

const CliCommand* CliCommand::find(const QString& name) {
    // A linear scan: with duplicate names the first registered wins. The returned pointer points
    // into the vector, so it stays valid only while nothing more is registered.
    for (const CliCommand& c : all())
        if (c.name == name)
            return &c;
    return nullptr;
}

bool OpenNotebookOrSay(Connection& con, const QString& command, const QString& folder, QTextStream& err) {
    // QDir::filePath inserts the separator, so folder need not end with '/'.
    const QString file = QDir(folder).filePath(Consts::DatabaseFile);
    if (!QFileInfo::exists(file)) {
        err << "quirectl " << command << ": no database at " << file << '\n';
        return false;
    }
    // Existence is checked first, so a missing file and a file that fails to open get different
    // messages.
    if (!OpenDatabase(con, file)) {
        err << "quirectl " << command << ": cannot open " << file
            << " (wrong key, locked, or not a quiredesk database)\n";
        return false;
    }
    return true;
}

namespace {
void printHelp(QTextStream& out) {
    out << "quirectl — command-line companion of quiredesk\n\n"
        << "Usage: quirectl COMMAND [ARGS]\n\nCommands:\n";
    // The copy is sorted, so the registry's own order is left untouched.
    std::vector<CliCommand> sorted = CliCommand::all();
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    for (const CliCommand& c : sorted)
        out << "  " << c.name << ' ' << c.usage << "\n      " << c.summary << '\n';
    out << "\nDIR is a quiredesk program folder (the one holding Mindora_Quire_V4.db).\n"
        << "The database key is taken from QUIREDESK_DB_KEY when set.\n"
        << "Text recognition: PaddleOCR's PP-OCRv4 models (Apache-2.0) on OpenCV, in the ppocr folder\n"
        << "beside the program or QUIRE_PPOCR_MODELS; Tesseract (Apache-2.0) when they are missing.\n"
        << "straighten and remove-ink run on OpenCV in libquire_papercv.so (QUIRE_PAPER_MODULE names\n"
        << "another copy); IN is never written to.\n";
}
} // namespace

int RunQuireCtl(const QStringList& args, QTextStream& out, QTextStream& err) {
    if (args.isEmpty() || args.first() == QStringLiteral("--help") || args.first() == QStringLiteral("-h") ||
        args.first() == QStringLiteral("help")) {
        printHelp(out);
        // With no arguments the help is printed and the exit code is 2. An explicit help request
        // exits 0.
        return args.isEmpty() ? 2 : 0;
    }
    const CliCommand* command = CliCommand::find(args.first());
    if (!command) {
        err << "quirectl: unknown command '" << args.first() << "' (see quirectl --help)\n";
        return 2;
    }
    try {
        // args.mid(1) drops the command name. An exception from any command becomes one error line
        // and exit code 1.
        return command->run(args.mid(1), out, err);
    } catch (const std::exception& e) {
        err << "quirectl " << command->name << ": " << QString::fromUtf8(e.what()) << '\n';
        return 1;
    }
}
