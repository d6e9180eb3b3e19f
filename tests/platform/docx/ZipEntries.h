#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// Every entry of a zip archive by name (read with libzip); empty when it is not a zip.
QMap<QString, QByteArray> ZipEntries(const QByteArray& archive);
