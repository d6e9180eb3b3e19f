#pragma once

#include <QByteArray>
#include <QString>

// Writes the ready-made empty database: the four tables, their indexes, and a starter category
// and directory that match the configuration defaults. Encrypted with the given key. Throws on
// failure; refuses to touch a file that already exists.
void CreateReadyMadeDatabase(const QString& fileName, const QByteArray& key);

// The starter rows.
inline constexpr const char* kStarterFenLeiID = "20140630182304344422A3E8F63C94";
inline constexpr const char* kStarterMuLuID = "2014062819545320536EAA398C6F14";
