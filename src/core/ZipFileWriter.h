#pragma once

#include <QByteArray>
#include <QString>
#include <list>

struct zip;
struct zip_source;

// Writes a zip archive on disk with libzip: files are streamed from disk with deflate compression
// under the entry names given. The archive is written under a temporary name beside the target,
// made readable by its owner only, flushed to the disk and then renamed over the target: a crash
// or power cut leaves either the old archive or the whole new one, and a failure the old file.
class ZipFileWriter {
public:
    // Throws ArchiveError when the archive cannot be created.
    explicit ZipFileWriter(const QString& archiveName);
    ~ZipFileWriter(); // discards an archive that was not committed
    ZipFileWriter(const ZipFileWriter&) = delete;
    ZipFileWriter& operator=(const ZipFileWriter&) = delete;

    // Throws ArchiveError when the file cannot be read.
    void addFile(const QString& fileName, const QString& entryName);
    // An entry holding the bytes (kept until the archive is written). Throws ArchiveError.
    void addData(const QByteArray& bytes, const QString& entryName);
    // Writes the archive; throws ArchiveError on failure.
    void commit();

private:
    void addSource(zip_source* source, const QString& entryName);

    QString m_name;
    QString m_partName; // the archive being written, renamed to m_name by commit()
    zip* m_zip = nullptr;
    std::list<QByteArray> m_buffers; // libzip reads them only in commit()
};
