// Backup archives come from anywhere (a USB stick, a classmate): the reader must refuse what is
// not a sound archive and unpack only the expected entries, within their bounds.
#include "FuzzApplication.h"

#include "core/ArchiveError.h"
#include "core/BackupArchiveReader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzApplication::ensure();
    static QTemporaryDir work;
    const QString archive = work.filePath(QStringLiteral("input.zip"));
    {
        QFile file(archive);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    const QString out = work.filePath(QStringLiteral("out"));
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    try {
        const BackupArchiveReader reader(archive);
        for (auto entry : {BackupArchiveReader::Entry::Database, BackupArchiveReader::Entry::PreviousDatabase,
                           BackupArchiveReader::Entry::Config}) {
            // Large entries are skipped: unpacking megabytes per input would slow the search.
            if (reader.has(entry) && reader.size(entry) <= (1 << 20))
                reader.extract(entry, out + u'/' + BackupArchiveReader::entryName(entry));
        }
    } catch (const ArchiveError&) {
    }
    // Nothing but the expected entries may appear.
    const QStringList written = QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : written)
        if (name != BackupArchiveReader::entryName(BackupArchiveReader::Entry::Database) &&
            name != BackupArchiveReader::entryName(BackupArchiveReader::Entry::PreviousDatabase) &&
            name != BackupArchiveReader::entryName(BackupArchiveReader::Entry::Config))
            __builtin_trap();
    return 0;
}
