#pragma once

#include <QString>
#include <QtGlobal>

struct zip;

// Reads a backup archive, which is outside input: it may come from anywhere. Every entry name is
// checked before anything is written (absolute paths, "..", drive letters, links, encrypted or
// duplicate entries refuse the whole archive), and only the expected top-level entries (the two
// database names and the configuration file) are ever unpacked, each under a name the caller gives,
// with its size bounded both as declared and as actually inflated. Throws ArchiveError.
class BackupArchiveReader {
public:
    // The configuration is a few KiB. A database has no size limit of its own (a backup of any
    // notebook must come back); what guards against an archive that inflates without end is its
    // declared size checked against the free disk space, and the inflated bytes against that size.
    static constexpr qint64 MaxConfigBytes = qint64(1) << 20;

    enum class Entry { Database, PreviousDatabase, Config };

    // Opens and checks the archive (read-only).
    explicit BackupArchiveReader(const QString& archiveName);
    ~BackupArchiveReader();
    BackupArchiveReader(const BackupArchiveReader&) = delete;
    BackupArchiveReader& operator=(const BackupArchiveReader&) = delete;

    bool has(Entry entry) const { return index(entry) >= 0; }
    // The declared (uncompressed) size of an entry; -1 when absent.
    qint64 size(Entry entry) const;
    // Unpacks the entry into the file (through a temporary file beside it, so that a failure leaves
    // no partial file). The target's folder must exist.
    void extract(Entry entry, const QString& fileName) const;
    // Throws unless the folder's disk has room for the entry as declared.
    void checkFreeSpace(Entry entry, const QString& folder) const;

    // The most an entry may declare before the disk is looked at.
    static qint64 limit(Entry entry);
    static QString entryName(Entry entry);

    // Free bytes in a folder; tests put a small disk in place of the real one (null: the real one).
    using FreeSpaceProbe = qint64 (*)(const QString& folder);
    static void setFreeSpaceProbe(FreeSpaceProbe probe);

private:
    qint64 index(Entry entry) const;
    void check();

    QString m_name;
    zip* m_zip = nullptr;
    qint64 m_index[3] = {-1, -1, -1};
    qint64 m_size[3] = {-1, -1, -1};
};
