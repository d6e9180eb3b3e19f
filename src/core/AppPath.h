#pragma once

#include <QString>

// Where the program's files are. A self-built install keeps everything in the executable's folder.
// An installed package reads its files (Custom/, help, the ready-made database) from
// <prefix>/share/quiredesk and keeps the pupil's data (notebook, configuration, Custom/ overrides,
// backup/) in the XDG data folder, ~/.local/share/quiredesk.
struct ProgramFolders {
    QString data;           // writable, with a trailing "/"
    QString shared;         // read-only program files, with a trailing "/"
    bool installed = false; // the package layout: the data folder is the user's own
};
ProgramFolders LocateProgramFolders(const QString& executableFolder);
// Creates an installed package's data folder and its subfolders, and copies the ready-made database
// there when none is there; an empty string, or what went wrong.
QString PrepareDataFolder(const ProgramFolders& folders);

// The data folder with a trailing "/"; every data file name is relative to it.
QString AppPath();
void SetAppPath(const QString& folder);
// The program files: the installed package's shared folder, else the executable's own folder.
QString SharedPath();
void SetSharedPath(const QString& folder);
// A program file by its relative name: the pupil's own copy in the data folder when there is one
// (a changed skin), else the shipped one.
QString ProgramFile(const QString& relative);
