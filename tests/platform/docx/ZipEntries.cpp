/*
 * Unpacks a zip archive held in memory into a map from entry name to its bytes, using libzip on a
 * buffer source. If the archive cannot be opened, the map comes back empty. An entry that cannot
 * be stat'ed, opened or read in full is left out rather than inserted partly.
 */
#include "ZipEntries.h"

#include <zip.h>

QMap<QString, QByteArray> ZipEntries(const QByteArray& archive) {
    QMap<QString, QByteArray> entries;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source =
        zip_source_buffer_create(archive.constData(), zip_uint64_t(archive.size()), 0, &error);
    if (!source)
        return entries;
    zip_t* zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!zip) {
        // A failed open leaves the source with the caller, so it is freed here; after a successful
        // open, zip_close releases it.
        zip_source_free(source);
        return entries;
    }
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(zip, zip_uint64_t(i), 0, &st) != 0)
            continue;
        zip_file_t* file = zip_fopen_index(zip, zip_uint64_t(i), 0);
        if (!file)
            continue;
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        const zip_int64_t read = zip_fread(file, data.data(), st.size);
        zip_fclose(file);
        // A short read drops the entry, so callers never see truncated content.
        if (read == zip_int64_t(st.size))
            entries.insert(QString::fromUtf8(st.name), data);
    }
    zip_close(zip);
    return entries;
}
