// Build tool: writes the ready-made database beside the programs when none is there.
#include "ReadyDatabase.h"
#include "core/Consts.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: quire-makedb FILE\n");
        return 2;
    }
    if (QFile::exists(args[1]))
        return 0; // never replace a notebook
    try {
        CreateReadyMadeDatabase(args[1], Consts::databaseKey());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quire-makedb: %s\n", e.what());
        return 1;
    }
    return 0;
}
