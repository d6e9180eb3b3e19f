#include "shell/DataImport.h"

#include "data/CommaText.h"
#include "data/Connection.h"
#include "data/Consts.h"
#include "data/DataAccess.h"
#include "data/DbError.h"
#include "data/Query.h"
#include "data/TIniOptions.h"
#include "data/Transaction.h"
#include "shell/ArchiveError.h"
#include "shell/BackupArchiveReader.h"
#include "shell/DataBackup.h"
#include "shell/V3CategoryUpgrade.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

const QString DataImport::NotOpenedMessage = QStringLiteral("初始化导入数据连接错误！");
const QString DataImport::NotCompletedMessage = QStringLiteral("数据没有补充完整，不进行导入！");
const QString DataImport::NeedsCompletionMessage = QStringLiteral(
    "这是上一版本（V3）的备份：它的分类需要先补充年级、学期、学科，请在程序的“数据合并”中导入。");
const QString DataImport::SuccessMessage = QStringLiteral("导入成功！");

namespace {
const QString ImportFolder = QStringLiteral("Import/");
// The tables merged by ID, in this order, before the questions.
const char* const StructureTables[] = {"fenlei", "jiegou", "jihua"};

// The imported file attached to the main connection for the length of the merge.
class AttachedDatabase {
public:
    AttachedDatabase(Connection& con, const QString& fileName) : m_con(con) {
        m_con.exec(QStringLiteral("attach database ? as imp key ?"),
                   {fileName, QString::fromLatin1(Consts::databaseKey())});
    }
    ~AttachedDatabase() {
        try {
            m_con.exec(QStringLiteral("detach database imp"));
        } catch (...) {
            // The connection is closed or still busy: the attachment ends with it.
        }
    }
    AttachedDatabase(const AttachedDatabase&) = delete;
    AttachedDatabase& operator=(const AttachedDatabase&) = delete;

private:
    Connection& m_con;
};

QStringList tableColumns(Connection& con, const QString& schema, const QString& table) {
    QStringList columns;
    Statement info(con, QStringLiteral("pragma %1.table_info(%2)").arg(schema, table));
    while (info.step())
        columns << info.value(1).toString();
    return columns;
}

QString bracket(const QString& name) {
    return u'[' + QString(name).replace(u']', QStringLiteral("]]")) + u']';
}
} // namespace

DataImport::DataImport(Connection& conMain, Connection& conImport, TIniOptions& options, QString appPath)
    : m_main(conMain), m_import(conImport), m_options(options), m_appPath(std::move(appPath)) {}

void DataImport::phase(const QString& hint, int steps) {
    if (progress.phase)
        progress.phase(hint, steps);
}

void DataImport::step() {
    if (progress.step)
        progress.step();
}

DataImport::Result DataImport::ImportData(const QString& archiveName) {
    m_version = Version::None;
    m_id.clear();
    m_safetyCopy.clear();
    // The archive is checked whole before anything is written anywhere.
    const BackupArchiveReader archive(archiveName);
    if (archive.has(BackupArchiveReader::Entry::Database))
        m_version = Version::Current;
    else if (archive.has(BackupArchiveReader::Entry::PreviousDatabase))
        m_version = Version::Previous;
    else
        return Result::NotOpened;
    if (m_version == Version::Previous && !completeV3)
        return Result::NeedsCompletion;

    const Result prepared = PrepareImport(archive, archiveName);
    if (prepared != Result::Merged)
        return prepared;
    if (m_version == Version::Previous) {
        V3CategoryUpgrade::AddMissingColumns(m_import);
        if (!completeV3(m_import))
            return Result::NotCompleted;
    }
    MergeTables();
    return Result::Merged;
}

DataImport::Result DataImport::PrepareImport(const BackupArchiveReader& archive, const QString& archiveName) {
    m_id = NewID();
    const QString folder = m_appPath + ImportFolder;
    if (!QDir().mkpath(folder))
        throw ArchiveError(QStringLiteral("无法创建导入文件夹 %1").arg(folder));
    const QString base = folder + m_id;
    // A copy of the archive as chosen; a failure here does not stop the merge.
    QFile::remove(base + QStringLiteral(".zip"));
    QFile::copy(archiveName, base + QStringLiteral(".zip"));

    // The entries go straight to their working names, so that a file left in "Import/" by an
    // earlier merge can never be taken for this archive's content.
    archive.extract(m_version == Version::Current ? BackupArchiveReader::Entry::Database
                                                  : BackupArchiveReader::Entry::PreviousDatabase,
                    base + QStringLiteral(".db"));
    const bool hasConfig = archive.has(BackupArchiveReader::Entry::Config);
    if (hasConfig)
        archive.extract(BackupArchiveReader::Entry::Config, base + QStringLiteral(".ini"));
    if (!OpenDatabase(m_import, base + QStringLiteral(".db")))
        return Result::NotOpened;
    // The day's safety copy, before anything of the running notebook changes. A refused archive
    // leaves no trace outside "Import/".
    m_safetyCopy = DataBackup::MakeSafetyCopy(m_appPath, today);
    // The lists are merged once the imported database has proven readable.
    if (hasConfig)
        MergeConstLists(base + QStringLiteral(".ini"));
    return Result::Merged;
}

void DataImport::MergeConstLists(const QString& fileName) {
    TIniOptions imported;
    imported.LoadFromFile(fileName);
    for (const char* property : {"ConstChuCuoYY", "ConstTiXing", "ConstNianJi", "ConstXueKe", "ConstXueQi"}) {
        const QString name = QString::fromLatin1(property);
        QStringList current = CommaText::split(m_options.textProperty(name), CommaText::Mode::Strict);
        const QStringList incoming = CommaText::split(imported.textProperty(name), CommaText::Mode::Strict);
        for (const QString& item : incoming)
            if (!CommaText::containsItem(current, item))
                current << item;
        m_options.setListProperty(name, current);
    }
    if (onConstsMerged)
        onConstsMerged();
}

void DataImport::MergeTables() {
    if (strategy == Strategy::RowByRow)
        MergeRowByRow();
    else
        MergeAttached();
}

// Categories, directories and plans: append-or-update by ID. The tables are small; the plain
// batch move keeps its row-by-row rules.
namespace {
void mergeStructure(Connection& conImport, Connection& conMain, const std::function<void()>& step) {
    for (const char* table : StructureTables) {
        const QString sql = QStringLiteral("select * from %1").arg(QLatin1String(table));
        auto source = OpenQuery(sql, {}, &conImport);
        auto destination = OpenQuery(sql, {}, &conMain);
        BatchMove(*source, *destination, BatchMoveMode::AppendUpdate);
        step();
    }
}
} // namespace

void DataImport::MergeRowByRow() {
    phase(QStringLiteral("开始导入分类结构数据..."), 3);
    mergeStructure(m_import, m_main, [this] { step(); });
    auto ids = OpenQuery(QStringLiteral("select TiMuID from TiMu"), {}, &m_import);
    phase(QStringLiteral("开始导入题目..."), ids->recordCount());
    const QString one = QStringLiteral("select * from TiMu where TiMuID = ?");
    for (int r = 0; r < ids->recordCount(); ++r) {
        const QVariant id = ids->value(r, 0);
        auto source = OpenQuery(one, {id}, &m_import);
        auto destination = OpenQuery(one, {id}, &m_main);
        if (!destination->isEmpty())
            destination->remove();
        BatchMove(*source, *destination, BatchMoveMode::Append);
        step();
    }
}

void DataImport::MergeAttached() {
    m_main.ensureConnected();
    const AttachedDatabase attached(m_main, m_import.database());
    // One transaction around the merge that keeps the rows written before a failing statement.
    Transaction transaction(m_main, Transaction::Unfinished::Keep);

    phase(QStringLiteral("开始导入分类结构数据..."), 3);
    mergeStructure(m_import, m_main, [this] { step(); });

    // The questions in the order the imported file lists their IDs: each replaces the main question
    // with the same ID (so it gets a new row number) and is copied inside SQLite, pictures untouched.
    QVariantList ids;
    {
        Statement list(m_import, QStringLiteral("select TiMuID from TiMu"));
        while (list.step())
            ids << list.value(0);
    }
    phase(QStringLiteral("开始导入题目..."), int(ids.size()));

    const QStringList importColumns = tableColumns(m_main, QStringLiteral("imp"), QStringLiteral("TiMu"));
    QStringList columns;
    for (const QString& c : tableColumns(m_main, QStringLiteral("main"), QStringLiteral("TiMu")))
        if (importColumns.contains(c, Qt::CaseInsensitive) && c.compare(u"rowid", Qt::CaseInsensitive) != 0)
            columns << bracket(c);
    Statement remove(m_main, QStringLiteral("delete from main.TiMu where TiMuID = ?"));
    const QString insertSql = QStringLiteral("insert into main.TiMu (%1) select %2 from imp.TiMu where ")
                                  .arg(columns.join(u','), columns.join(u','));
    Statement insert(m_main, insertSql + QStringLiteral("TiMuID = ?"));
    for (const QVariant& id : ids) {
        remove.reset();
        remove.bindAll({id});
        remove.step();
        insert.reset();
        insert.bindAll({id});
        try {
            insert.step();
        } catch (const DbError& error) {
            // Several imported rows under one ID: the dataset path adds them one at a time and
            // stops at the first that does not fit; do the same.
            if (!error.isKeyViolation() ||
                m_main.scalar(QStringLiteral("select count(*) from imp.TiMu where TiMuID = ?"), {id})
                        .toInt() < 2)
                throw;
            insert.reset();
            Statement rowids(m_main,
                             QStringLiteral("select rowid from imp.TiMu where TiMuID = ? order by rowid"));
            rowids.bindAll({id});
            Statement single(m_main, insertSql + QStringLiteral("rowid = ?"));
            while (rowids.step()) {
                single.reset();
                single.bindAll({rowids.value(0)});
                single.step();
            }
        }
        step();
    }
    transaction.commit();
}
