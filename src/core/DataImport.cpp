#include "core/DataImport.h"

#include "core/ArchiveError.h"
#include "core/BackupArchiveReader.h"
#include "core/CommaText.h"
#include "core/Connection.h"
#include "core/Consts.h"
#include "core/DataAccess.h"
#include "core/DataBackup.h"
#include "core/DbError.h"
#include "core/Query.h"
#include "core/ReviewStore.h"
#include "core/TIniOptions.h"
#include "core/Transaction.h"
#include "core/V3CategoryUpgrade.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <sqlcipher/sqlite3.h>

const QString DataImport::NotOpenedMessage = QStringLiteral("初始化导入数据连接错误！");
const QString DataImport::NotCompletedMessage = QStringLiteral("数据没有补充完整，不进行导入！");
const QString DataImport::NeedsCompletionMessage = QStringLiteral(
    "这是上一版本（V3）的备份：它的分类需要先补充年级、学期、学科，请在程序的“数据合并”中导入。");
const QString DataImport::SuccessMessage = QStringLiteral("导入成功！");
const QString DataImport::StoppedMessage =
    QStringLiteral("数据合并中途停止，已全部撤销：笔记本里的题目和复习进度都和合并前一样。");

QString DataImport::StoppedText(const std::exception& cause) {
    // The database's own words without the statement it was running: that is not for the pupil.
    QString why = QString::fromUtf8(cause.what()).section(u'\n', 0, 0);
    if (const auto* db = dynamic_cast<const DbError*>(&cause)) {
        if ((db->code() & 0xff) == SQLITE_FULL)
            why = QStringLiteral("磁盘空间不够（%1）").arg(why);
        else if (db->isKeyViolation())
            why = QStringLiteral("备份里有编号重复的数据（%1）").arg(why);
    }
    return StoppedMessage + QStringLiteral("\n原因：") + why;
}

namespace {
const QString ImportFolder = QStringLiteral("Import/");
// The tables merged by ID, in this order, before the questions.
const char* const StructureTables[] = {"fenlei", "jiegou", "jihua"};

// The imported file attached to the main connection for the length of the merge.
class AttachedDatabase {
public:
    AttachedDatabase(Connection& con, const QString& fileName, const QByteArray& key) : m_con(con) {
        // The key's bytes as they are (bound as a blob), the same bytes that opened the file.
        m_con.exec(QStringLiteral("attach database ? as imp key ?"), {fileName, key});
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

// What the merge reads of an imported database: plain tables with at least the columns every
// version of the notebook had. A view, a virtual table or a trigger could make the merge's work
// as large as its author likes, whatever the size of the archive.
struct ExpectedTable {
    const char* name;
    QStringList columns;
};
const ExpectedTable ExpectedTables[] = {
    {"FenLei", {"FenLeiID", "MingCheng"}},
    {"JieGou", {"JieGouID", "PID", "FenLeiID", "JieGou", "BeiZhu"}},
    {"JiHua", {"JiHuaID", "MingCheng", "RiQi", "IDS"}},
    {"TiMu",
     {"TiMuID", "JieGouID", "Description", "ChuCuo", "TiXing", "BeiZhu", "FenShu", "NeiRong_TiMu",
      "NeiRong_DaAn", "NeiRong_Annex", "LeiXing", "Pic_TiMu", "Pic_DaAn", "Pic_Annex", "PosID"}},
};

void checkImportedSchema(Connection& con, const QString& archiveName) {
    const auto refuse = [&archiveName](const QString& why) {
        throw ArchiveError(
            QStringLiteral("备份文件 %1 中的数据库不是本程序的数据库，已拒绝导入：%2").arg(archiveName, why));
    };
    // The only trigger a notebook of ours has: its review schedule goes with a deleted question.
    if (con.scalar(
               QStringLiteral("select count(*) from sqlite_master where type = 'trigger' and sql is not ?"),
               {ReviewStore::deleteTriggerSql()})
            .toLongLong() > 0)
        refuse(QStringLiteral("数据库中有触发器"));
    const auto checkTable = [&](const QString& name, const QStringList& columns, bool optional) {
        Statement kind(con,
                       QStringLiteral("select type, sql from sqlite_master where name = ? collate nocase"));
        kind.bindAll({name});
        if (!kind.step()) {
            if (!optional)
                refuse(QStringLiteral("缺少表 %1").arg(name));
            return;
        }
        if (kind.value(0).toString() != QStringLiteral("table") ||
            !kind.value(1).toString().trimmed().startsWith(QStringLiteral("create table"),
                                                           Qt::CaseInsensitive))
            refuse(QStringLiteral("%1 不是普通的表").arg(name));
        const QStringList present = tableColumns(con, QStringLiteral("main"), name);
        for (const QString& column : columns)
            if (!present.contains(column, Qt::CaseInsensitive))
                refuse(QStringLiteral("表 %1 缺少列 %2").arg(name, column));
    };
    for (const ExpectedTable& table : ExpectedTables)
        checkTable(QString::fromLatin1(table.name), table.columns, false);
    // The review schedule, in notebooks whose pupil has reviewed.
    checkTable(QStringLiteral("FuXi"), ReviewStore::ScheduleColumns, true);
    checkTable(QStringLiteral("FuXiJiLu"), ReviewStore::LogColumns, true);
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
    try {
        MergeTables();
    } catch (const std::exception& e) {
        // The merge's transaction is undone by now: say so, with what stopped it.
        throw AppError(StoppedText(e));
    }
    return Result::Merged;
}

DataImport::Result DataImport::PrepareImport(const BackupArchiveReader& archive, const QString& archiveName) {
    const BackupArchiveReader::Entry database = m_version == Version::Current
                                                    ? BackupArchiveReader::Entry::Database
                                                    : BackupArchiveReader::Entry::PreviousDatabase;
    // An archive that cannot fit leaves no trace, not even the import folder.
    archive.checkFreeSpace(database, m_appPath);
    m_id = NewID();
    const QString folder = m_appPath + ImportFolder;
    if (!QDir().mkpath(folder))
        throw ArchiveError(QStringLiteral("无法创建导入文件夹 %1").arg(folder));
    // What is unpacked here is a notebook: its owner's alone.
    constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile::setPermissions(folder, ownerOnly | QFileDevice::ExeOwner);
    const QString base = folder + m_id;
    // A copy of the archive as chosen; a failure here does not stop the merge.
    QFile::remove(base + QStringLiteral(".zip"));
    if (QFile::copy(archiveName, base + QStringLiteral(".zip")))
        QFile::setPermissions(base + QStringLiteral(".zip"), ownerOnly);

    // The entries go straight to their working names, so that a file left in "Import/" by an
    // earlier merge can never be taken for this archive's content.
    archive.extract(database, base + QStringLiteral(".db"));
    const bool hasConfig = archive.has(BackupArchiveReader::Entry::Config);
    std::vector<std::pair<QString, QStringList>> lists;
    if (hasConfig) {
        archive.extract(BackupArchiveReader::Entry::Config, base + QStringLiteral(".ini"));
        // Checked (and refused when too long) before anything of the notebook is touched.
        lists = MergedConstLists(base + QStringLiteral(".ini"));
    }
    if (!OpenDatabase(m_import, base + QStringLiteral(".db")))
        return Result::NotOpened;
    checkImportedSchema(m_import, archiveName);
    // A safety copy of its own, before anything of the running notebook changes, taken through the
    // open notebook (so what a killed program left half-done is rolled back first). A refused
    // archive leaves no trace outside "Import/".
    m_safetyCopy = DataBackup::MakeSafetyCopy(m_main, m_appPath, now);
    // The lists are merged once the imported database has proven readable.
    if (hasConfig)
        ApplyConstLists(lists);
    return Result::Merged;
}

namespace {
const char* const ConstLists[] = {"ConstChuCuoYY", "ConstTiXing", "ConstNianJi", "ConstXueKe", "ConstXueQi"};
} // namespace

std::vector<std::pair<QString, QStringList>> DataImport::MergedConstLists(const QString& fileName) const {
    TIniOptions imported;
    imported.LoadFromFile(fileName);
    std::vector<std::pair<QString, QStringList>> merged;
    for (const char* property : ConstLists) {
        const QString name = QString::fromLatin1(property);
        QStringList current = CommaText::split(m_options.textProperty(name), CommaText::Mode::Strict);
        const QStringList incoming = CommaText::split(imported.textProperty(name), CommaText::Mode::Strict);
        if (incoming.size() > MaxListItems)
            throw ArchiveError(QStringLiteral("备份文件的配置中列表 %1 有 %2 项（最多 %3 项），已拒绝导入")
                                   .arg(name)
                                   .arg(incoming.size())
                                   .arg(MaxListItems));
        // Case-insensitive, as the lists compare their items; one lookup per item keeps it linear.
        QSet<QString> present;
        for (const QString& item : current)
            present.insert(item.toCaseFolded());
        for (const QString& item : incoming)
            if (!present.contains(item.toCaseFolded())) {
                present.insert(item.toCaseFolded());
                current << item;
            }
        if (current.size() > MaxListItems)
            throw ArchiveError(QStringLiteral("合并后列表 %1 将有 %2 项（最多 %3 项），已拒绝导入")
                                   .arg(name)
                                   .arg(current.size())
                                   .arg(MaxListItems));
        merged.emplace_back(name, current);
    }
    return merged;
}

void DataImport::MergeConstLists(const QString& fileName) {
    ApplyConstLists(MergedConstLists(fileName));
}

void DataImport::ApplyConstLists(const std::vector<std::pair<QString, QStringList>>& lists) {
    for (const auto& [name, items] : lists)
        m_options.setListProperty(name, items);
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
    m_main.ensureConnected();
    // Attached before the transaction begins: SQLite attaches no file inside one.
    const AttachedDatabase attached(m_main, m_import.database(), m_import.key());
    // The merge is whole or not at all: a stop half-way (a repeated ID, a full disk) undoes it, and
    // with it the replacing of questions that took their review schedules away.
    Transaction transaction(m_main, Transaction::Unfinished::Rollback);
    ReviewStore review(m_main);
    review.keepAside();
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
    review.mergeFrom(QStringLiteral("imp"));
    transaction.commit();
}

void DataImport::MergeAttached() {
    m_main.ensureConnected();
    const AttachedDatabase attached(m_main, m_import.database(), m_import.key());
    // The merge is whole or not at all (see MergeRowByRow).
    Transaction transaction(m_main, Transaction::Unfinished::Rollback);
    // Replacing a question deletes it first: its review schedule is kept aside and comes back.
    ReviewStore review(m_main);
    review.keepAside();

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
    review.mergeFrom(QStringLiteral("imp"));
    transaction.commit();
}
