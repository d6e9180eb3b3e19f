#pragma once

#include <QString>

// File names shared by the whole program; every one is relative to AppPath().
namespace Consts {
inline const QString ConfigFile = QStringLiteral("Quire_Config.ini");
inline const QString ShortDateFormat = QStringLiteral("yyyy-MM-dd");
inline const QString DatabaseFile = QStringLiteral("Mindora_Quire_V4.db");
inline const QString PreviousDatabaseFile = QStringLiteral("Mindora_Quire.db");
inline const QString ExeName = QStringLiteral("quiredesk");
inline const QString ViewerExeName = QStringLiteral("lumiscope");
inline const QString HelpFile = QStringLiteral("Custom/Help.html");
inline const QString CustomDir = QStringLiteral("Custom/");
inline const QString SingleInstanceName = QStringLiteral("I am the QuireV4!");
inline const QString ProgramVersionTitle = QStringLiteral("翠岚思笺 V4.01");

// The database key is a setting: the environment variable wins over the built-in value.
QByteArray databaseKey();
// Keeps the key of the environment for this process and removes the variable, so that no program
// started from here (the viewer, a word processor, the help browser) is handed it.
void takeDatabaseKeyFromEnvironment();
} // namespace Consts
