#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>
#include <vector>

// A subcommand of quirectl. Each lives in its own file and registers itself with a static
// CliCommand::Registration; the library is linked whole, so every one is present.
struct CliCommand {
    QString name;
    QString usage;   // one line: the arguments
    QString summary; // one line: what it does
    std::function<int(const QStringList& args, QTextStream& out, QTextStream& err)> run;

    static std::vector<CliCommand>& all();
    static const CliCommand* find(const QString& name);

    struct Registration {
        explicit Registration(CliCommand command) { all().push_back(std::move(command)); }
    };
};

class Connection;

// Opens the notebook in DIR on con; when it cannot, says why on err as "quirectl COMMAND: …".
bool OpenNotebookOrSay(Connection& con, const QString& command, const QString& folder, QTextStream& err);

// Runs quirectl with its arguments (without the program name); the exit code.
int RunQuireCtl(const QStringList& args, QTextStream& out, QTextStream& err);
