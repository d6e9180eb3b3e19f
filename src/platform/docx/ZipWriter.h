#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Builds a zip archive in memory with libzip (deflate, UTF-8 names), entries in the order added.
class ZipWriter {
public:
    void add(const QString& name, const QByteArray& data, bool compress = true);
    // The archive's bytes; throws DocxError when libzip fails.
    QByteArray finish() const;

private:
    struct Entry {
        QString name;
        QByteArray data;
        bool compress;
    };
    QList<Entry> m_entries;
};
