/*
 * Writes a zip archive into a reserved part file beside the target. commit closes it through
 * libzip, limits it to its owner, syncs it, renames it over the target and syncs the folder.
 * addFile and addData both hand a libzip source to addSource. libzip reads sources only when the
 * archive closes, so addData keeps its bytes in a std::list, whose elements never move as it
 * grows. Without a commit, the destructor discards the archive and deletes the part file.
 */
#include "core/ZipFileWriter.h"

#include "core/ArchiveError.h"

#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace {
QString zipMessage(zip_t* archive) {
    return QString::fromLocal8Bit(zip_strerror(archive));
}

QString systemMessage() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Waits until the file (or folder) has reached the disk.
bool syncToDisk(const QByteArray& path, int flags) {
    // O_CLOEXEC keeps the descriptor out of any child process.
    const int fd = ::open(path.constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// A new, empty, owner-only file beside the archive that nothing else can have claimed.
QString reservePartName(const QString& archiveName) {
    QTemporaryFile part(archiveName + QStringLiteral(".part-XXXXXX"));
    // The reserved file must outlive the QTemporaryFile object; only its unique name is returned.
    part.setAutoRemove(false);
    if (!part.open())
        throw ArchiveError(QStringLiteral("无法创建压缩文件 %1：%2").arg(archiveName, part.errorString()));
    return part.fileName();
}
} // namespace

ZipFileWriter::ZipFileWriter(const QString& archiveName)
    : m_name(archiveName), m_partName(reservePartName(archiveName)) {
    int error = 0;
    // ZIP_TRUNCATE starts an empty archive in the reserved file, which already exists.
    m_zip = zip_open(QFile::encodeName(m_partName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!m_zip) {
        // The destructor does not run when a constructor throws, so the part file is removed here.
        QFile::remove(m_partName);
        zip_error_t ze;
        zip_error_init_with_code(&ze, error);
        const QString message = QString::fromLocal8Bit(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        throw ArchiveError(QStringLiteral("无法创建压缩文件 %1：%2").arg(archiveName, message));
    }
}

ZipFileWriter::~ZipFileWriter() {
    if (m_zip)
        zip_discard(m_zip);
    if (!m_partName.isEmpty())
        QFile::remove(m_partName);
}

void ZipFileWriter::addFile(const QString& fileName, const QString& entryName) {
    // libzip reads the file only when the archive is written; check it now for a clear message.
    const QFileInfo info(fileName);
    if (!info.isFile() || !info.isReadable())
        throw ArchiveError(QStringLiteral("无法读取文件：%1").arg(fileName));
    // Offset 0 and length -1 stand for the whole file.
    zip_source_t* source = zip_source_file(m_zip, QFile::encodeName(fileName).constData(), 0, -1);
    if (!source)
        throw ArchiveError(QStringLiteral("无法读取文件 %1：%2").arg(fileName, zipMessage(m_zip)));
    addSource(source, entryName);
}

void ZipFileWriter::addData(const QByteArray& bytes, const QString& entryName) {
    const QByteArray& kept = m_buffers.emplace_back(bytes);
    // Flag 0 means libzip does not free the kept buffer.
    zip_source_t* source = zip_source_buffer(m_zip, kept.constData(), zip_uint64_t(kept.size()), 0);
    if (!source)
        throw ArchiveError(QStringLiteral("无法加入压缩文件 %1：%2").arg(entryName, zipMessage(m_zip)));
    addSource(source, entryName);
}

void ZipFileWriter::addSource(zip_source* source, const QString& entryName) {
    const zip_int64_t index =
        zip_file_add(m_zip, entryName.toUtf8().constData(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // A source that was not added still belongs to the caller, so it is freed here.
        zip_source_free(source);
        throw ArchiveError(QStringLiteral("无法加入压缩文件 %1：%2").arg(entryName, zipMessage(m_zip)));
    }
    if (zip_set_file_compression(m_zip, zip_uint64_t(index), ZIP_CM_DEFLATE, 0) != 0)
        throw ArchiveError(QStringLiteral("无法设置压缩方式：%1").arg(zipMessage(m_zip)));
}

void ZipFileWriter::commit() {
    if (!m_zip)
        throw ArchiveError(QStringLiteral("压缩文件已经写完：%1").arg(m_name));
    // On failure the archive stays open in m_zip, so the destructor discards it and removes the
    // part file.
    if (zip_close(m_zip) != 0) {
        const QString message = zipMessage(m_zip);
        throw ArchiveError(QStringLiteral("无法写入压缩文件 %1：%2").arg(m_name, message));
    }
    m_zip = nullptr;
    // A pupil's notebook: only its owner reads it, whatever the umask says.
    const QByteArray part = QFile::encodeName(m_partName);
    if (::chmod(part.constData(), S_IRUSR | S_IWUSR) != 0 || !syncToDisk(part, O_RDONLY))
        throw ArchiveError(QStringLiteral("无法写入压缩文件 %1：%2").arg(m_name, systemMessage()));
    if (::rename(part.constData(), QFile::encodeName(m_name).constData()) != 0)
        throw ArchiveError(QStringLiteral("无法写入压缩文件 %1：%2").arg(m_name, systemMessage()));
    // Cleared so the destructor removes nothing; a throw before this point leaves the part file
    // for the destructor to delete.
    m_partName.clear();
    // The new name itself lives in the folder: make the rename durable too.
    syncToDisk(QFile::encodeName(QFileInfo(m_name).absolutePath()), O_RDONLY | O_DIRECTORY);
}
