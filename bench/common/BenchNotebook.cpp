/*
 * Gives a benchmark its own temporary folder: copies every file from Custom/ under
 * QUIRE_OUTPUT_DIR, or else ../bin beside the executable, then creates a fresh ready-made database
 * there.
 */
#include "BenchNotebook.h"

#include "ReadyDatabase.h"
#include "core/Consts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

BenchNotebook::BenchNotebook() {
    const QString out =
        qEnvironmentVariable("QUIRE_OUTPUT_DIR", QCoreApplication::applicationDirPath() + "/../bin");
    QDir().mkpath(path() + "Custom");
    for (const QString& name : QDir(out + "/Custom").entryList(QDir::Files))
        QFile::copy(out + "/Custom/" + name, path() + "Custom/" + name);
    CreateReadyMadeDatabase(path() + Consts::DatabaseFile, Consts::databaseKey());
}
