/*
 * Gives the program one object over the notebook database. Every operation runs inside attempt,
 * which turns a thrown std::exception into a failed Result or Status carrying its message.
 * Statements come from NavQuery and LibraryEdits, or are built here by updateRow and insertRow,
 * and run on m_con; m_import is passed only to close and to the import in merge. open or
 * openInBackground set m_folder and connect m_con, and close clears both. Directory and category
 * removals run inside a Transaction made with Unfinished::Rollback and commit only after every
 * statement has run.
 */
#include "core/Notebook.h"

#include "core/Column.h"
#include "core/Consts.h"
#include "core/DataAccess.h"
#include "core/DataBackup.h"
#include "core/LibraryEdits.h"
#include "core/ReviewStore.h"
#include "core/Transaction.h"

#include <QDir>
#include <QFileInfo>
#include <exception>

Notebook::Notebook(const QString& connectionName, const QString& importConnectionName)
    : m_con(connectionName), m_import(importConnectionName) {}

// Runs one operation and turns what it throws (the database's, an archive's, our own errors) into
// a failed result with its message.
template <class Operation> auto Notebook::attempt(Operation&& operation) -> Result<decltype(operation())> {
    using Value = decltype(operation());
    try {
        // Only std::exception and its subclasses are caught; anything else propagates to the
        // caller.
        return Result<Value>(operation());
    } catch (const std::exception& e) {
        return Result<Value>::failure(QString::fromUtf8(e.what()));
    }
}

// Closing first means a failed open leaves the notebook closed with an empty folder.
Status Notebook::open(const QString& folder) {
    close();
    const QString file = QDir(folder).filePath(Consts::DatabaseFile);
    if (!QFileInfo::exists(file))
        return Status::failure(QStringLiteral("no database at %1").arg(file));
    if (!OpenDatabase(m_con, file))
        return Status::failure(
            QStringLiteral("cannot open %1 (wrong key, locked, or not a quiredesk database)").arg(file));
    // The folder is kept only after the database opens, absolute and ending in '/', so file names
    // can be appended to it.
    m_folder = QDir(folder).absolutePath() + u'/';
    return std::monostate{};
}

void Notebook::openInBackground(const QString& folder) {
    close();
    // Unlike open, the file's existence is not checked here and the folder is set before the
    // connection is made.
    m_folder = QDir(folder).absolutePath() + u'/';
    m_con.connectInBackground(m_folder + Consts::DatabaseFile, Consts::databaseKey());
}

void Notebook::close() {
    // The import connection is dropped before the main one.
    m_import.disconnect();
    m_con.disconnect();
    m_folder.clear();
}

Result<TTiMu> Notebook::question(const QString& id) {
    return attempt([&] { return TTiMu(m_con, id); });
}

Result<bool> Notebook::hasQuestion(const QString& id) {
    return attempt([&] {
        return m_con.scalar(QStringLiteral("select count(*) from TiMu where TiMuID = ?"), {id}).toInt() > 0;
    });
}

namespace {
const QString kNoQuestion = QStringLiteral("题目不存在：%1");

// An update that finds no row changes nothing silently: the caller named a row that is not there.
void updateRow(Connection& con, QLatin1StringView table, const QStringList& columns,
               const QVariantList& values, QLatin1StringView idColumn, const QString& id,
               const QString& missing) {
    QVariantList params = values;
    params << id;
    // Example: columns [a, b] give "a = ?, b = ?", and params end with id for the where place. A
    // count of zero throws AppError with missing filled by id, and attempt reports it.
    if (con.exec(QStringLiteral("update %1 set %2 = ? where %3 = ?")
                     .arg(QString(table), columns.join(QStringLiteral(" = ?, ")), QString(idColumn)),
                 params) == 0)
        throw AppError(missing.arg(id));
}

void insertRow(Connection& con, QLatin1StringView table, const QStringList& columns,
               const QVariantList& values) {
    // The value count must equal the column count, since the placeholders are made from
    // columns.size().
    con.exec(QStringLiteral("insert into %1 (%2) values (%3)")
                 .arg(QString(table), columns.join(u','), Placeholders(columns.size())),
             values);
}

// A picture without bytes is stored as NULL.
QVariant storedValue(const TTiMu& q, TTiMu::Field field) {
    const QVariant value = q.fieldValue(field);
    if (value.typeId() == QMetaType::QByteArray && value.toByteArray().isEmpty())
        return QVariant(QMetaType(QMetaType::QByteArray));
    return value;
}
} // namespace

// Without a stored row, every field is written, along with the ID, directory and position, and the
// position takes the TiMuID. With a stored row, only the flagged fields are updated. Returns true
// for an insert and false for an update, including one with no flagged fields.
Result<bool> Notebook::save(const TTiMu& q, TTiMu::Fields fields) {
    return attempt([&] {
        using namespace Column::TiMu;
        const bool stored = hasQuestion(q.TiMuID).value();
        QStringList columns;
        QVariantList values;
        for (TTiMu::Field f : TTiMu::FieldList)
            if (!stored || fields.testFlag(f)) {
                columns << TTiMu::columnOf(f);
                values << storedValue(q, f);
            }
        if (stored) {
            if (!columns.isEmpty())
                updateRow(m_con, Table, columns, values, Id, q.TiMuID, kNoQuestion);
            return false;
        }
        columns << Id << Directory << Position;
        values << q.TiMuID << q.MuLuID << q.TiMuID;
        insertRow(m_con, Table, columns, values);
        return true;
    });
}

Result<QList<QuestionRow>> Notebook::select(const NavSelection& selection) {
    return attempt([&] {
        const SqlStatement statement = NavQuery::TiMuList(selection);
        Statement st(m_con, statement.sql);
        st.bindAll(statement.params);
        // The list's statement names its columns in its own casing: found by name once.
        const QLatin1StringView names[] = {QLatin1StringView("rowid"), Column::TiMu::Id,
                                           Column::TiMu::Level,        Column::TiMu::Type,
                                           Column::TiMu::Reason,       Column::TiMu::Keywords};
        int at[6];
        // A name not found leaves -1, which reads as a null QVariant, so that field gets its
        // default. When two columns share a name, the last one wins.
        for (int i = 0; i < 6; ++i) {
            at[i] = -1;
            for (int c = 0; c < st.columnCount(); ++c)
                if (st.columnName(c).compare(names[i], Qt::CaseInsensitive) == 0)
                    at[i] = c;
        }
        const auto value = [&st](int column) { return column < 0 ? QVariant() : st.value(column); };
        QList<QuestionRow> rows;
        // Rows come in the statement's order, by PosID.
        while (st.step())
            rows.append({value(at[0]).toLongLong(), value(at[1]).toString(), value(at[2]).toInt(),
                         value(at[3]).toString(), value(at[4]).toString(), value(at[5]).toString()});
        return rows;
    });
}

Result<QStringList> Notebook::planQuestions(const QStringList& planIDs) {
    return attempt([&] { return NavQuery::CollectPlanIDs(m_con, planIDs); });
}

namespace {
int run(Connection& con, const SqlStatement& statement) {
    // Returns the count from exec, the same count updateRow tests for zero.
    return con.exec(statement.sql, statement.params);
}
} // namespace

Result<int> Notebook::remove(const QStringList& ids) {
    return attempt([&] { return run(m_con, LibraryEdits::DeleteTiMu(ids)); });
}

Result<int> Notebook::move(const QStringList& ids, const QString& directoryID) {
    return attempt([&] { return run(m_con, LibraryEdits::ChangeJieGou(directoryID, ids)); });
}

Result<int> Notebook::changeLevel(const QStringList& ids, int delta) {
    return attempt([&] { return run(m_con, LibraryEdits::ChangeLevel(delta, ids)); });
}

Result<int> Notebook::changeProperties(const QStringList& ids, const SqlStatement& assignments) {
    return attempt([&] { return run(m_con, LibraryEdits::ChangeProperties(assignments, ids)); });
}

Status Notebook::resetReview(const QStringList& ids) {
    return attempt([&] {
        ReviewStore(m_con).reset(ids);
        return std::monostate{};
    });
}

namespace {
const QString kNoPlan = QStringLiteral("计划不存在：%1");
const QString kNoDirectory = QStringLiteral("目录不存在：%1");
const QString kNoCategory = QStringLiteral("分类不存在：%1");

// A directory and every directory below it ("union" stops at a loop of parents).
const QString kSubtree =
    QStringLiteral(
        "with recursive subtree(id) as (select %2 from %1 where %2 = ? union select %1.%2 from %1 join "
        "subtree on %1.%3 = subtree.id) ")
        .arg(QString(Column::JieGou::Table), QString(Column::JieGou::Id), QString(Column::JieGou::Parent));

// The plan's Date column is stored as yyyy-MM-dd text.
QString dateText(const QDate& date) {
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}
} // namespace

Status Notebook::addToPlan(const QString& planID, const QStringList& ids) {
    return attempt([&] {
        using namespace Column::JiHua;
        // When the plan is absent, updateRow finds no row and throws kNoPlan.
        const QVariant stored =
            m_con.scalar(QStringLiteral("select IDS from JiHua where JiHuaID = ?"), {planID});
        updateRow(m_con, Table, {QuestionIds}, {LibraryEdits::AddToPlanIDS(stored.toString(), ids)}, Id,
                  planID, kNoPlan);
        return std::monostate{};
    });
}

Result<QString> Notebook::addPlan(const QString& name, const QDate& date) {
    return attempt([&] {
        using namespace Column::JiHua;
        // The new ID is returned so the caller can refer to the plan.
        const QString id = NewID();
        insertRow(m_con, Table, {Id, Title, Date}, {id, name, dateText(date)});
        return id;
    });
}

Status Notebook::renamePlan(const QString& planID, const QString& name, const QDate& date) {
    return attempt([&] {
        using namespace Column::JiHua;
        updateRow(m_con, Table, {Title, Date}, {name, dateText(date)}, Id, planID, kNoPlan);
        return std::monostate{};
    });
}

namespace {
QList<CategoryRow> rowsOf(Connection& con, const SqlStatement& statement, QLatin1StringView id,
                          QLatin1StringView name) {
    Statement st(con, statement.sql);
    st.bindAll(statement.params);
    int idAt = -1, nameAt = -1;
    for (int c = 0; c < st.columnCount(); ++c) {
        // Matched case-insensitively, since the statements select * and name columns in the
        // table's own casing.
        if (st.columnName(c).compare(id, Qt::CaseInsensitive) == 0)
            idAt = c;
        else if (st.columnName(c).compare(name, Qt::CaseInsensitive) == 0)
            nameAt = c;
    }
    QList<CategoryRow> rows;
    while (st.step())
        rows.append({st.value(idAt).toString(), st.value(nameAt).toString()});
    return rows;
}
} // namespace

Result<QList<CategoryRow>> Notebook::categories() {
    return attempt([&] {
        return rowsOf(m_con, NavQuery::FenLeiList(true, {}, {}), Column::FenLei::Id, Column::FenLei::Title);
    });
}

Result<QList<CategoryRow>> Notebook::directories(const QString& categoryID) {
    return attempt([&] {
        return rowsOf(m_con, NavQuery::MuLuList(categoryID), Column::JieGou::Id, Column::JieGou::Title);
    });
}

Status Notebook::addCategory(const QString& categoryID, const QString& grade, const QString& semester,
                             const QString& subject) {
    return attempt([&] {
        using namespace Column::FenLei;
        // The title is the grade, semester and subject joined with no separator.
        insertRow(m_con, Table, {Id, Grade, Semester, Subject, Title},
                  {categoryID, grade, semester, subject, grade + semester + subject});
        return std::monostate{};
    });
}

Status Notebook::renameCategory(const QString& categoryID, const QString& name) {
    return attempt([&] {
        using namespace Column::FenLei;
        updateRow(m_con, Table, {Title}, {name}, Id, categoryID, kNoCategory);
        return std::monostate{};
    });
}

Result<QString> Notebook::addDirectory(const QString& parentID, const QString& categoryID,
                                       const QString& name) {
    return attempt([&] {
        using namespace Column::JieGou;
        const QString id = NewID();
        insertRow(m_con, Table, {Id, Parent, Category, Title}, {id, parentID, categoryID, name});
        return id;
    });
}

Status Notebook::renameDirectory(const QString& directoryID, const QString& name) {
    return attempt([&] {
        using namespace Column::JieGou;
        updateRow(m_con, Table, {Title}, {name}, Id, directoryID, kNoDirectory);
        return std::monostate{};
    });
}

Status Notebook::moveDirectory(const QString& directoryID, const QString& newParentID) {
    return attempt([&] {
        using namespace Column::JieGou;
        // The root parent skips both checks.
        if (newParentID != RootDirectory) {
            // The new parent must exist.
            if (m_con
                    .scalar(QStringLiteral("select count(*) from %1 where %2 = ?")
                                .arg(QString(Table), QString(Id)),
                            {newParentID})
                    .toInt() == 0)
                throw AppError(kNoDirectory.arg(newParentID));
            // The new parent must not be in directoryID's subtree: moving A under its own child B
            // would make a loop of parents. The subtree starts at directoryID, and newParentID is
            // bound for the final test.
            if (m_con
                    .scalar(kSubtree + QStringLiteral("select count(*) from subtree where id = ?"),
                            {directoryID, newParentID})
                    .toInt() > 0)
                throw AppError(QStringLiteral("目录不能移到它自己或它的子目录下"));
        }
        updateRow(m_con, Table, {Parent}, {newParentID}, Id, directoryID, kNoDirectory);
        return std::monostate{};
    });
}

Status Notebook::removeDirectory(const QString& directoryID) {
    return attempt([&] {
        Transaction transaction(m_con, Transaction::Unfinished::Rollback);
        // Questions first: the directories name the subtree.
        m_con.exec(kSubtree + QStringLiteral("delete from TiMu where %1 in (select id from subtree)")
                                  .arg(QString(Column::TiMu::Directory)),
                   {directoryID});
        // Zero deleted directories means directoryID did not exist. The throw skips commit, so the
        // question delete is rolled back as well.
        if (m_con.exec(kSubtree + QStringLiteral("delete from %1 where %2 in (select id from subtree)")
                                      .arg(QString(Column::JieGou::Table), QString(Column::JieGou::Id)),
                       {directoryID}) == 0)
            throw AppError(kNoDirectory.arg(directoryID));
        transaction.commit();
        return std::monostate{};
    });
}

Status Notebook::removeCategory(const QString& categoryID) {
    return attempt([&] {
        // The category goes with all of its content or not at all.
        Transaction transaction(m_con, Transaction::Unfinished::Rollback);
        // The FenLei row is deleted first, then DeleteFenLeiContent deletes its questions and
        // directories on the same connection inside the transaction.
        m_con.exec(QStringLiteral("delete from FenLei where FenLeiID = ?"), {categoryID});
        LibraryEdits::DeleteFenLeiContent(categoryID, &m_con);
        transaction.commit();
        return std::monostate{};
    });
}

Status Notebook::mergeCategories(const QString& survivor, const QStringList& merged) {
    return attempt([&] {
        // An empty merged list changes nothing, because MergeFenLei returns before building
        // statements.
        LibraryEdits::MergeFenLei(survivor, merged, &m_con);
        return std::monostate{};
    });
}

Status Notebook::backup(const QString& archiveName, const TIniOptions& configuration) {
    return attempt([&] {
        // The archive is built from the files under m_folder, which open or openInBackground set.
        DataBackup::BackupToZip(m_folder, archiveName, configuration);
        return std::monostate{};
    });
}

Result<DataImport::Result> Notebook::merge(const QString& archiveName, TIniOptions& options,
                                           const std::function<void(DataImport&)>& prepare) {
    return attempt([&] {
        DataImport dataImport(m_con, m_import, options, m_folder);
        // prepare runs on the import object before ImportData, and a null function is skipped.
        if (prepare)
            prepare(dataImport);
        return dataImport.ImportData(archiveName);
    });
}
