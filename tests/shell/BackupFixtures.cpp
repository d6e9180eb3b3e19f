/*
 * Shared helpers for the backup and import tests. TestNotebook sets up a notebook folder with a
 * default configuration file and an encrypted database behind one Connection. Its add* methods
 * insert rows, and contentOf renders the four tables as comparable text lines. The other helpers
 * build pictures, encrypted databases with a chosen schema or key, and zip archives through
 * libzip, including streamed zero-filled entries and symbolic-link entries, and read them back.
 * MergeInto runs a DataImport into a notebook and folds its result, or the exception it throws,
 * into one MergeRun.
 */
#include "BackupFixtures.h"

#include "core/CompactPng.h"
#include "core/Consts.h"
#include "core/DataAccess.h"
#include "core/TIniOptions.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <sqlcipher/sqlite3.h>
#include <stdexcept>
#include <sys/stat.h>
#include <zip.h>

// The configuration is written first, and a failure throws, so no notebook exists without one.
// Only then is database() connected with the standard key.
TestNotebook::TestNotebook() {
    TIniOptions options;
    options.resetToDefaults();
    if (!options.SaveToFile(file(Consts::ConfigFile)))
        throw std::runtime_error("cannot write the configuration");
    m_con = std::make_unique<Connection>(QStringLiteral("test"));
    m_con->connect(database(), Consts::databaseKey());
}

QString TestNotebook::database() const {
    return file(Consts::DatabaseFile);
}

void TestNotebook::addFenLei(const QString& id, const QString& name, const QString& nianJi,
                             const QString& xueQi, const QString& xueKe) {
    m_con->exec("insert into FenLei (FenLeiID, MingCheng, NianJi, XueQi, XueKe) values (?,?,?,?,?)",
                {id, name, nianJi, xueQi, xueKe});
}

void TestNotebook::addJieGou(const QString& id, const QString& fenLeiId, const QString& name,
                             const QString& pid) {
    m_con->exec("insert into JieGou (JieGouID, PID, FenLeiID, JieGou) values (?,?,?,?)",
                {id, pid, fenLeiId, name});
}

void TestNotebook::addTiMu(const QString& id, const QString& jieGouId, const QString& text,
                           const QByteArray& picture) {
    // ChuCuo is always 2 and PosID repeats the question id. An empty picture becomes SQL NULL
    // rather than a zero-length blob.
    m_con->exec(
        "insert into TiMu (TiMuID, JieGouID, NeiRong_TiMu, Pic_TiMu, PosID, ChuCuo) values (?,?,?,?,?,2)",
        {id, jieGouId, text, picture.isEmpty() ? QVariant() : QVariant(picture), id});
}

// IDS holds the ids quoted and comma-joined, so {"T1","T2"} is stored as 'T1','T2'. The date is
// fixed so that content comparisons stay stable.
void TestNotebook::addJiHua(const QString& id, const QString& name, const QStringList& timuIds) {
    QStringList quoted;
    for (const QString& t : timuIds)
        quoted << "'" + t + "'";
    m_con->exec("insert into JiHua (JiHuaID, MingCheng, RiQi, IDS) values (?,?,?,?)",
                {id, name, QStringLiteral("2014-06-30"), quoted.join(',')});
}

namespace {
// A stored picture by its decoded pixels (size and ARGB32 values), whatever its encoding.
QString pixelsHash(const QByteArray& stored) {
    // If the bytes do not decode, the raw bytes are hashed under an unreadable: prefix. Otherwise
    // "WxH" and the ARGB32 pixel bytes are hashed, so two PNGs with different compression but
    // equal pixels compare equal.
    const QImage image = QImage::fromData(stored).convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
        return QStringLiteral("unreadable:") +
               QCryptographicHash::hash(stored, QCryptographicHash::Sha1).toHex();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(QByteArray::number(image.width()) + 'x' + QByteArray::number(image.height()));
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()));
    return QStringLiteral("pixels:") + hash.result().toHex();
}

// The four tables are read in a fixed order, each in rowid order. Every row becomes
// Table|rowid|cells..., with a blob shown as its SHA-1 and a missing value shown as NULL, so two
// databases compare as string lists.
QStringList contentOf(Connection& con, bool picturesByPixels = false) {
    QStringList rows;
    for (const char* table : {"FenLei", "JieGou", "JiHua", "TiMu"}) {
        Statement st(con, QStringLiteral("select rowid, * from %1 order by rowid").arg(QLatin1String(table)));
        while (st.step()) {
            QStringList cells{QLatin1String(table)};
            for (int i = 0; i < st.columnCount(); ++i) {
                const QVariant v = st.value(i);
                // The picture mode only changes how blob cells are rendered.
                if (v.typeId() == QMetaType::QByteArray && picturesByPixels)
                    cells << pixelsHash(v.toByteArray());
                else if (v.typeId() == QMetaType::QByteArray)
                    cells << "blob:" +
                                 QCryptographicHash::hash(v.toByteArray(), QCryptographicHash::Sha1).toHex();
                else if (!v.isValid())
                    cells << "NULL";
                else
                    cells << v.toString();
            }
            rows << cells.join('|');
        }
    }
    return rows;
}
} // namespace

QStringList TestNotebook::content() {
    return contentOf(*m_con);
}

QStringList TestNotebook::contentByPixels() {
    return contentOf(*m_con, true);
}

// A NULL result converts to an empty string.
QString TestNotebook::scalarText(const QString& sql, const QVariantList& params) {
    return m_con->scalar(sql, params).toString();
}

// This opens its own connection for an arbitrary file; the connection is destroyed when the
// function returns.
QStringList DatabaseContent(const QString& fileName) {
    Connection con(QStringLiteral("content"));
    con.connect(fileName, Consts::databaseKey());
    return contentOf(con);
}

QStringList DatabaseContentByPixels(const QString& fileName) {
    Connection con(QStringLiteral("content"));
    con.connect(fileName, Consts::databaseKey());
    return contentOf(con, true);
}

// Returns the integrity_check lines joined by newlines, or the exception text if the file cannot
// be opened, so a caller always compares a single string.
QString IntegrityCheck(const QString& fileName) {
    try {
        Connection con(QStringLiteral("integrity"));
        con.connect(fileName, Consts::databaseKey());
        QStringList verdict;
        Statement st(con, QStringLiteral("pragma integrity_check"));
        while (st.step())
            verdict << st.value(0).toString();
        return verdict.join(u'\n');
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

// Writes the archive's database entry to fileName and returns that name. It throws on a short
// write or when no entry has the database name.
QString ArchivedDatabase(const QString& archive, const QString& fileName) {
    for (const auto& [name, data] : ReadZip(archive))
        if (name == Consts::DatabaseFile) {
            QFile out(fileName);
            if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size())
                throw std::runtime_error("cannot write the archived database");
            return fileName;
        }
    throw std::runtime_error("no database in the archive");
}

// The output is fixed for a given seed. Grey and Photo get a gradient and smoothed text; the other
// kinds stay white with hard-edged text, and FewColours adds a red ellipse. Text lines go every 30
// pixels while row*30+30 < height, so a height of 100 gets three lines at baselines 30, 60 and 90.
QImage CapturedPicture(PictureKind kind, int width, int height, int seed) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    if (kind == PictureKind::Grey || kind == PictureKind::Photo) {
        QLinearGradient g(0, 0, width, height);
        g.setColorAt(0, kind == PictureKind::Grey ? QColor(90, 90, 90) : QColor(20, 90, 200 - seed % 50));
        g.setColorAt(1, kind == PictureKind::Grey ? QColor(250, 250, 250) : QColor(250, 210, 40));
        p.fillRect(image.rect(), g);
    }
    // Bleached and annotated pictures have hard edges; captures of the screen keep their smoothing.
    const bool smooth = kind == PictureKind::Grey || kind == PictureKind::Photo;
    p.setRenderHint(QPainter::Antialiasing, smooth);
    QFont font(QStringLiteral("宋体"), 16);
    if (!smooth)
        font.setStyleStrategy(QFont::NoAntialias);
    p.setFont(font);
    p.setPen(QPen(Qt::black, 2));
    for (int row = 0; row * 30 + 30 < height; ++row)
        p.drawText(12 + seed % 20, 30 + row * 30,
                   QStringLiteral("%1. 求函数 f(x) = x² − %2x 的最小值。").arg(row + 1).arg(seed));
    if (kind == PictureKind::FewColours) {
        p.setPen(QPen(Qt::red, 3));
        p.drawEllipse(QRect(width / 2, height / 4, width / 3, height / 2));
    }
    p.end();
    return image;
}

QByteArray OldStylePng(const QImage& picture) {
    // Converting to RGB32 first drops any alpha channel before CompactPng::write.
    return CompactPng::write(picture.convertToFormat(QImage::Format_RGB32), 1);
}

QByteArray PicturePng(int width, int height, int seed) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 3));
    for (int i = 0; i < 40; ++i) {
        // qMax keeps the modulus at 1 or more for heights of 41 and below. For height 200, seed 1
        // and i 0, y = 20 + 13 % 160 = 33.
        const int y = 20 + (i * 37 + seed * 13) % qMax(1, height - 40);
        p.drawLine(10 + (seed * 7 + i * 11) % 50, y, width - 10 - (i * 5) % 60, y);
    }
    p.drawText(QRect(0, 0, width, height), Qt::AlignCenter, QStringLiteral("题目 %1").arg(seed));
    p.end();
    return BitmapToStream(image, ImageFormat::Png);
}

void CreateEncryptedDatabase(const QString& fileName, const char* schema, const QByteArray& key) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(fileName.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot create a database");
    // An empty key means the standard key. The key is applied before the schema runs.
    const QByteArray k = key.isEmpty() ? Consts::databaseKey() : key;
    sqlite3_key(db, k.constData(), int(k.size()));
    char* error = nullptr;
    const int rc = sqlite3_exec(db, schema, nullptr, nullptr, &error);
    // The error text is copied before sqlite3_free releases it. The database is closed before any
    // throw.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        throw std::runtime_error("cannot write the schema: " + message);
}

// An imported database without the usual constraints, so that it can hold what stops a merge.
const char* const LooseSchema =
    "create table FenLei (FenLeiID varchar(30), MingCheng text, NianJi varchar(20), XueQi varchar(20),"
    " XueKe varchar(20));"
    "create table JieGou (JieGouID varchar(30), PID varchar(30), FenLeiID varchar(30), JieGou text, BeiZhu "
    "text);"
    "create table JiHua (JiHuaID varchar(30), MingCheng text, RiQi date, IDS text);"
    "create table TiMu (TiMuID varchar(30), JieGouID varchar(30), Description text, ChuCuo integer, TiXing "
    "text,"
    " BeiZhu text, FenShu float, NeiRong_TiMu text, NeiRong_DaAn text, NeiRong_Annex text, LeiXing integer,"
    " Pic_TiMu blob, Pic_DaAn blob, Pic_Annex blob, PosID varchar(30), Extra text);";

QString RepeatedQuestionArchive(const QString& folder) {
    const QString db = folder + "/Mindora_Quire_V4.db";
    // LooseSchema has no primary keys, so TA1 can be inserted twice below.
    CreateEncryptedDatabase(db, LooseSchema);
    {
        // The Connection lives in its own block so it is closed before the file's bytes are read
        // into the archive.
        Connection con;
        con.connect(db, Consts::databaseKey());
        con.exec("insert into FenLei values ('FA','高一上学期物理','高一','上学期','物理'), "
                 "('FN','新分类','高二','下学期','数学')");
        con.exec("insert into JieGou values ('JA','-1','FA','力学',null)");
        for (const char* id : {"TA0", "TA1", "TA1", "TN"})
            con.exec(
                "insert into TiMu (TiMuID, JieGouID, NeiRong_TiMu, PosID) values (?, 'JA', '学校的题', ?)",
                {id, id});
    }
    const QString archive = folder + "/repeated.zip";
    WriteZip(archive, {{Consts::DatabaseFile, ReadFile(db)}});
    return archive;
}

// The TiMu table here has no Extra column, and FenLei has only two columns.
void CreatePreviousVersionDatabase(const QString& fileName) {
    CreateEncryptedDatabase(
        fileName, "create table FenLei (FenLeiID varchar(30) not null primary key, MingCheng text);"
                  "create table JieGou (JieGouID varchar(30) not null primary key, PID varchar(30), "
                  "FenLeiID varchar(30), JieGou text, BeiZhu text);"
                  "create table JiHua (JiHuaID varchar(30) primary key, MingCheng text, RiQi date, IDS text);"
                  "create table TiMu (TiMuID varchar(30) unique, JieGouID varchar(30), Description text,"
                  " ChuCuo integer, TiXing text, BeiZhu text, FenShu float, NeiRong_TiMu text,"
                  " NeiRong_DaAn text, NeiRong_Annex text, LeiXing integer, Pic_TiMu blob, Pic_DaAn blob,"
                  " Pic_Annex blob, PosID varchar(30));");
}

namespace {
struct ZeroStream {
    qint64 size;
    qint64 offset = 0;
};

// zeroSource is the libzip callback that produces a stream of zeros. OPEN resets the offset so a
// re-read starts over. READ returns min(length, remaining), which is 0 at the end. STAT reports
// the size so libzip knows the uncompressed length up front. FREE deletes the ZeroStream that
// WriteZip allocated with new. Any unlisted command returns -1.
zip_int64_t zeroSource(void* state, void* data, zip_uint64_t length, zip_source_cmd_t cmd) {
    auto* s = static_cast<ZeroStream*>(state);
    switch (cmd) {
    case ZIP_SOURCE_OPEN:
        s->offset = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        const qint64 n = qMin<qint64>(qint64(length), s->size - s->offset);
        memset(data, 0, size_t(n));
        s->offset += n;
        return n;
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        st->size = zip_uint64_t(s->size);
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_FREE:
        delete s;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_FREE, ZIP_SOURCE_ERROR, -1);
    default:
        return -1;
    }
}
} // namespace

void WriteZip(const QString& fileName, const std::vector<ZipEntrySpec>& entries) {
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(fileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z)
        throw std::runtime_error("zip_open");
    // reserve means push_back never reallocates, so the pointers handed to zip_source_buffer stay
    // valid until zip_close.
    std::vector<QByteArray> keep; // libzip reads the buffers only on closing
    keep.reserve(entries.size());
    for (const ZipEntrySpec& e : entries) {
        zip_source_t* src = nullptr;
        if (e.zeros > 0) {
            src = zip_source_function(z, zeroSource, new ZeroStream{e.zeros});
        } else {
            keep.push_back(e.data);
            src = zip_source_buffer(z, keep.back().constData(), zip_uint64_t(keep.back().size()), 0);
        }
        const zip_int64_t at = zip_file_add(z, e.name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
        if (at < 0)
            throw std::runtime_error("zip_file_add " + e.name.toStdString() + ": " + zip_strerror(z));
        // Zero-filled entries use deflate level 1; the others use 0, libzip's default level.
        zip_set_file_compression(z, zip_uint64_t(at), ZIP_CM_DEFLATE, e.zeros > 0 ? 1 : 0);
        // The Unix mode sits in the high 16 bits of the external attributes; S_IFLNK makes
        // unpackers treat the entry as a symbolic link.
        if (e.link)
            zip_file_set_external_attributes(z, zip_uint64_t(at), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(S_IFLNK | 0777) << 16);
    }
    if (zip_close(z) != 0) {
        // If the close fails, zip_discard still releases the handle before the throw.
        zip_discard(z);
        throw std::runtime_error("zip_close");
    }
}

std::vector<std::pair<QString, QByteArray>> ReadZip(const QString& fileName) {
    std::vector<std::pair<QString, QByteArray>> out;
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &error);
    if (!z)
        throw std::runtime_error("zip_open");
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        // Each entry is read whole into memory, with the buffer sized from its stat.
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
        zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        out.emplace_back(QString::fromUtf8(st.name), data);
    }
    zip_discard(z);
    return out;
}

QByteArray ReadFile(const QString& fileName) {
    QFile f(fileName);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

QStringList FilesBelow(const QString& folder) {
    QStringList files;
    // Only files are listed, hidden and system ones included. The paths are relative and sorted,
    // so two listings compare directly.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

#include "core/ArchiveError.h"

MergeRun MergeInto(TestNotebook& notebook, const QString& archive, TIniOptions& options,
                   DataImport::Strategy strategy, std::function<bool(Connection&)> completeV3,
                   QDateTime now) {
    Connection conImport(QStringLiteral("conImport"));
    DataImport import(notebook.con(), conImport, options, notebook.path());
    import.strategy = strategy;
    import.completeV3 = std::move(completeV3);
    import.now = now;
    MergeRun run;
    // ArchiveError is caught before std::exception so that archive refusals are flagged apart from
    // other failures.
    try {
        run.result = import.ImportData(archive);
    } catch (const ArchiveError& e) {
        run.error = e.message();
        run.archiveError = true;
    } catch (const std::exception& e) {
        run.error = QString::fromUtf8(e.what());
    }
    // The safety copy and working id are read even after a failure, so tests can check what a
    // failed import left behind.
    run.safetyCopy = import.safetyCopy();
    run.workingId = import.workingId();
    return run;
}
