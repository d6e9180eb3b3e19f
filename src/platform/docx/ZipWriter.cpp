/*
 * Records named byte arrays and, in finish, writes them through libzip into an in-memory buffer
 * source, then reads the buffer back as the archive's bytes. Each finish builds a new archive; any
 * libzip failure becomes a DocxError naming the failing step.
 */
#include "platform/docx/ZipWriter.h"

#include "platform/docx/DocxError.h"

#include <QObject>
#include <memory>
#include <zip.h>

namespace {
// Deleters for unique_ptr: an early throw frees the buffer and discards the archive without
// writing it.
struct SourceFree {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};
struct ArchiveDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

[[noreturn]] void fail(const char* what, zip_error_t* error) {
    const QString reason = QString::fromUtf8(zip_error_strerror(error));
    throw DocxError(QObject::tr("无法生成 Word 文档（%1：%2）").arg(QString::fromLatin1(what), reason));
}
} // namespace

void ZipWriter::add(const QString& name, const QByteArray& data, bool compress) {
    // A name added twice ends up once in the archive, with the later data, because finish adds
    // with overwrite.
    m_entries.push_back({name, data, compress});
}

QByteArray ZipWriter::finish() const {
    zip_error_t error;
    zip_error_init(&error);
    std::unique_ptr<zip_source_t, SourceFree> buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!buffer)
        fail("buffer", &error);
    std::unique_ptr<zip_t, ArchiveDiscard> archive(zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error));
    if (!archive)
        fail("open", &error);
    // Takes an extra reference so the buffer outlives the archive and its written bytes can still
    // be read.
    zip_source_keep(buffer.get()); // the archive releases its reference when closed
    for (const Entry& entry : m_entries) {
        // libzip reads the data at zip_close; m_entries keeps it alive until then.
        zip_source_t* source =
            zip_source_buffer(archive.get(), entry.data.constData(), zip_uint64_t(entry.data.size()), 0);
        if (!source)
            fail("source", zip_get_error(archive.get()));
        const zip_int64_t index = zip_file_add(archive.get(), entry.name.toUtf8().constData(), source,
                                               ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        // A source the archive did not accept is still this code's to free.
        if (index < 0) {
            zip_source_free(source);
            fail("add", zip_get_error(archive.get()));
        }
        zip_set_file_compression(archive.get(), zip_uint64_t(index),
                                 entry.compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    }
    // On failure the archive stays open and the unique_ptr discards it; on success zip_close has
    // freed it, hence the release.
    if (zip_close(archive.get()) < 0)
        fail("close", zip_get_error(archive.get()));
    archive.release(); // closed

    if (zip_source_open(buffer.get()) < 0)
        fail("read", zip_source_error(buffer.get()));
    QByteArray bytes;
    char chunk[65536];
    zip_int64_t n;
    // Reads in 64 KiB chunks until zip_source_read returns 0 at the end or a negative value on
    // error.
    while ((n = zip_source_read(buffer.get(), chunk, sizeof chunk)) > 0)
        bytes.append(chunk, qsizetype(n));
    const bool failed = n < 0;
    zip_source_close(buffer.get());
    if (failed)
        fail("read", zip_source_error(buffer.get()));
    return bytes;
}
