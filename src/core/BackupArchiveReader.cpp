/*
 * Opens a backup zip read-only with libzip's consistency check, then walks every entry and refuses
 * the whole archive on an unacceptable name, a link, an encrypted or duplicate expected entry, or
 * a declared size over its limit. For each of the three expected entries the check records its zip
 * index and declared size, and has, size and extract read them. Extracting checks the target
 * disk's free space against the declared size, then streams the entry through a QSaveFile,
 * counting the bytes it really inflates. Free space comes from a probe held in a file-level
 * function pointer, which setFreeSpaceProbe replaces for every reader at once.
 */
#include "core/BackupArchiveReader.h"

#include "core/ArchiveError.h"
#include "core/Consts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <zip.h>

namespace {
// The number of Entry values; m_index and m_size have one slot for each.
constexpr int EntryCount = 3;

// Turns a libzip error code from zip_open into text; the zip_error_t is initialised from the code
// and released after the message is copied.
QString zipErrorText(int code) {
    zip_error_t ze;
    zip_error_init_with_code(&ze, code);
    const QString message = QString::fromLocal8Bit(zip_error_strerror(&ze));
    zip_error_fini(&ze);
    return message;
}

// A name is safe when it stays inside the folder it is unpacked into, read with either separator.
bool isSafeName(const QString& name) {
    // An empty name and names starting with either separator are refused.
    if (name.isEmpty() || name.startsWith(u'/') || name.startsWith(u'\\'))
        return false;
    if (name.size() >= 2 && name[1] == u':') // "C:..." on Windows
        return false;
    // Any control character, including a newline or a NUL, refuses the name.
    for (QChar c : name)
        if (c.unicode() < 0x20)
            return false;
    // Backslashes count as separators, so "a\..\b" splits into "a", "..", "b" and is refused; only
    // an exact ".." part is refused, so a name such as "...x" passes.
    const QStringList parts = QString(name).replace(u'\\', u'/').split(u'/');
    for (const QString& part : parts)
        if (part == QStringLiteral(".."))
            return false;
    return true;
}

qint64 diskFreeBytes(const QString& folder) {
    const QStorageInfo storage(folder);
    // -1 when the folder's storage cannot be read; checkFreeSpace then lets the entry through.
    return storage.isValid() ? storage.bytesAvailable() : -1;
}

// Shared by every reader; setFreeSpaceProbe swaps it.
BackupArchiveReader::FreeSpaceProbe freeSpaceProbe = &diskFreeBytes;

bool isLink(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    // Attributes that cannot be read count as no link.
    if (zip_file_get_external_attributes(archive, index, 0, &opsys, &attributes) != 0)
        return false;
    // Unix zips keep the file mode in the high 16 bits of the external attributes; a mode whose
    // type bits are S_IFLNK marks a link. Entries made on other systems are never treated as
    // links.
    return opsys == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}
} // namespace

BackupArchiveReader::BackupArchiveReader(const QString& archiveName) : m_name(archiveName) {
    if (!QFileInfo(archiveName).isFile())
        throw ArchiveError(QStringLiteral("备份文件不存在：%1").arg(archiveName));
    int error = 0;
    m_zip = zip_open(QFile::encodeName(archiveName).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!m_zip)
        throw ArchiveError(QStringLiteral("无法读取备份文件 %1（不是完整的 zip 文件）：%2")
                               .arg(archiveName, zipErrorText(error)));
    // A constructor that throws gets no destructor call, so the open archive is discarded here
    // before the error goes on.
    try {
        check();
    } catch (...) {
        zip_discard(m_zip);
        m_zip = nullptr;
        throw;
    }
}

BackupArchiveReader::~BackupArchiveReader() {
    // The archive is only read, so it is discarded without writing anything back.
    if (m_zip)
        zip_discard(m_zip);
}

QString BackupArchiveReader::entryName(Entry entry) {
    switch (entry) {
    case Entry::Database:
        return Consts::DatabaseFile;
    case Entry::PreviousDatabase:
        return Consts::PreviousDatabaseFile;
    case Entry::Config:
        return Consts::ConfigFile;
    }
    // Reached only for a value outside the enum.
    return {};
}

qint64 BackupArchiveReader::limit(Entry entry) {
    // The configuration may declare at most MaxConfigBytes; the databases are bounded only by free
    // space when extracted.
    return entry == Entry::Config ? MaxConfigBytes : std::numeric_limits<qint64>::max();
}

void BackupArchiveReader::setFreeSpaceProbe(FreeSpaceProbe probe) {
    freeSpaceProbe = probe ? probe : &diskFreeBytes;
}

qint64 BackupArchiveReader::index(Entry entry) const {
    // Both arrays hold -1 for an expected entry the archive lacks.
    return m_index[int(entry)];
}

qint64 BackupArchiveReader::size(Entry entry) const {
    return m_size[int(entry)];
}

void BackupArchiveReader::check() {
    const zip_int64_t count = zip_get_num_entries(m_zip, 0);
    // Every refusal throws, so the checks after a failed one are never reached.
    const auto refuse = [this](const QString& why) {
        throw ArchiveError(QStringLiteral("备份文件 %1 不安全，已拒绝导入：%2").arg(m_name, why));
    };
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(m_zip, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            throw ArchiveError(QStringLiteral("无法读取备份文件 %1：%2")
                                   .arg(m_name, QString::fromLocal8Bit(zip_strerror(m_zip))));
        const QString name = QString::fromUtf8(st.name);
        if (!isSafeName(name))
            refuse(QStringLiteral("条目“%1”的路径指向解压文件夹之外").arg(name));
        if (isLink(m_zip, zip_uint64_t(i)))
            refuse(QStringLiteral("条目“%1”是一个链接").arg(name));
        // Expected names match in any letter case; a second entry matching the same name, even in
        // another case, refuses the archive.
        for (int e = 0; e < EntryCount; ++e) {
            const auto entry = Entry(e);
            if (name.compare(entryName(entry), Qt::CaseInsensitive) != 0)
                continue;
            if (m_index[e] >= 0)
                refuse(QStringLiteral("条目“%1”出现了两次").arg(name));
            if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
                refuse(QStringLiteral("条目“%1”已加密").arg(name));
            // An entry with no declared size is refused too. A configuration declaring 2 MiB
            // exceeds its limit of 1 MiB and is refused.
            if (!(st.valid & ZIP_STAT_SIZE) || st.size > zip_uint64_t(limit(entry)))
                refuse(QStringLiteral("条目“%1”过大（%2 字节，上限 %3 字节）")
                           .arg(name)
                           .arg(qint64(st.size))
                           .arg(limit(entry)));
            // Only the expected entries are recorded; any other entry is checked but never
            // unpacked.
            m_index[e] = i;
            m_size[e] = qint64(st.size);
        }
    }
}

void BackupArchiveReader::checkFreeSpace(Entry entry, const QString& folder) const {
    const qint64 free = freeSpaceProbe(folder);
    // With 10 bytes free and a 20-byte entry it throws; an unknown free space (-1) passes.
    if (free >= 0 && free < size(entry))
        throw ArchiveError(QStringLiteral("磁盘空间不足，无法解压 %1（需要 %2 字节）")
                               .arg(entryName(entry))
                               .arg(size(entry)));
}

void BackupArchiveReader::extract(Entry entry, const QString& fileName) const {
    const qint64 at = index(entry);
    if (at < 0)
        throw ArchiveError(QStringLiteral("备份文件中没有 %1").arg(entryName(entry)));
    // Measured on the target's own folder, which must already exist.
    checkFreeSpace(entry, QFileInfo(fileName).absolutePath());
    struct FileCloser {
        void operator()(zip_file_t* f) const { zip_fclose(f); }
    };
    // The entry is closed on every way out, throws included.
    std::unique_ptr<zip_file_t, FileCloser> in(zip_fopen_index(m_zip, zip_uint64_t(at), 0));
    if (!in)
        throw ArchiveError(QStringLiteral("无法读取备份文件中的 %1：%2")
                               .arg(entryName(entry), QString::fromLocal8Bit(zip_strerror(m_zip))));
    // Until commit the bytes go to a temporary file; if a throw comes first the QSaveFile is
    // destroyed uncommitted and OUT is left untouched.
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly))
        throw ArchiveError(QStringLiteral("无法写入 %1：%2").arg(fileName, out.errorString()));
    // The declared size is only a claim: count what actually comes out.
    const qint64 allowed = size(entry);
    qint64 total = 0;
    // A 64 KiB buffer, filled in turn until zip_fread returns 0 at the end of the entry.
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    while (true) {
        const zip_int64_t n = zip_fread(in.get(), buffer.data(), zip_uint64_t(buffer.size()));
        if (n < 0)
            throw ArchiveError(
                QStringLiteral("备份文件中的 %1 已损坏：%2")
                    .arg(entryName(entry), QString::fromLocal8Bit(zip_file_strerror(in.get()))));
        if (n == 0)
            break;
        total += n;
        // Stops as soon as the inflated bytes pass the size the archive declared, before the
        // excess is written.
        if (total > allowed)
            throw ArchiveError(
                QStringLiteral("备份文件中的 %1 比声明的更大，已拒绝导入").arg(entryName(entry)));
        if (out.write(buffer.constData(), n) != n)
            throw ArchiveError(QStringLiteral("无法写入 %1：%2").arg(fileName, out.errorString()));
    }
    if (!out.commit())
        throw ArchiveError(QStringLiteral("无法写入 %1：%2").arg(fileName, out.errorString()));
    // The unpacked file is made readable and writable by its owner.
    QFile::setPermissions(fileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
