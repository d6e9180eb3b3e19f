#pragma once

#include "core/Connection.h"
#include "core/DataImport.h"
#include "core/NavQuery.h"
#include "core/Result.h"
#include "core/TTiMu.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class TIniOptions;

// One row of a question list, in list order: what the library's list and `quirectl list` show.
struct QuestionRow {
    qint64 number = 0; // the row number the pupil calls the question by (编号)
    QString id;
    int level = 0;
    QString type;
    QString reason;
    QString keywords;
};

// A category (grade, semester and subject) or a directory of one.
struct CategoryRow {
    QString id;
    QString name;
};

// One notebook: its database file and every operation on its questions, directories, categories
// and plans, on explicit IDs. Operations return their value or the reason they failed; nothing here
// shows a window. The shell keeps one for the whole run (the data module's); quirectl and the tests
// open their own.
class Notebook {
public:
    // The parent of a top-level directory.
    static inline const QString RootDirectory = QStringLiteral("-1");

    explicit Notebook(const QString& connectionName = QStringLiteral("notebook"),
                      const QString& importConnectionName = QStringLiteral("notebookImport"));

    // Opens the notebook of a program folder (the one holding the database file). Never creates a
    // file.
    Status open(const QString& folder);
    // The same while the caller goes on: the key derivation runs in the background and a failure
    // shows on the first use of the connection.
    void openInBackground(const QString& folder);
    void close();
    bool isOpen() const { return m_con.connected(); }
    // With a trailing "/"; empty before open().
    QString folder() const { return m_folder; }
    Connection& connection() { return m_con; }
    // The second connection, on an archive's database while it is merged.
    Connection& importConnection() { return m_import; }

    // The stored question; an ID with no row gives an empty record (rowid() 0).
    Result<TTiMu> question(const QString& id);
    // Whether the question has a row (without reading it).
    Result<bool> hasQuestion(const QString& id);
    // Writes the record. A question not yet stored goes in whole, into its directory (MuLuID), and
    // sorts by its ID; a stored one keeps its directory and place and gets only the given fields
    // written. True when it was new.
    Result<bool> save(const TTiMu& question, TTiMu::Fields fields = TTiMu::allFields());

    // The questions the selection names, in list order.
    Result<QList<QuestionRow>> select(const NavSelection& selection);
    // The questions of the given plans: their IDs in the plans' order, each once.
    Result<QStringList> planQuestions(const QStringList& planIDs);

    // Batch changes over question IDs; each returns the number of questions changed.
    Result<int> remove(const QStringList& ids);
    Result<int> move(const QStringList& ids, const QString& directoryID);
    Result<int> changeLevel(const QStringList& ids, int delta); // +1 or -1
    // Assignments of their own values ("TiXing=?, ChuCuo=?") set on every question.
    Result<int> changeProperties(const QStringList& ids, const SqlStatement& assignments);
    Status resetReview(const QStringList& ids);
    // Appends the questions to a plan (each once, after what it holds).
    Status addToPlan(const QString& planID, const QStringList& ids);
    // A new, empty plan of that day; its new ID.
    Result<QString> addPlan(const QString& name, const QDate& date);
    // Renaming dates the plan anew.
    Status renamePlan(const QString& planID, const QString& name, const QDate& date);

    Result<QList<CategoryRow>> categories();
    Result<QList<CategoryRow>> directories(const QString& categoryID);
    // Its title is the three names run together.
    Status addCategory(const QString& categoryID, const QString& grade, const QString& semester,
                       const QString& subject);
    Status renameCategory(const QString& categoryID, const QString& name);
    // A category with its directories and their questions.
    Status removeCategory(const QString& categoryID);
    // A new directory of a category under a parent directory (RootDirectory for none); its new ID.
    Result<QString> addDirectory(const QString& parentID, const QString& categoryID, const QString& name);
    Status renameDirectory(const QString& directoryID, const QString& name);
    // Never under itself or one of its own subdirectories.
    Status moveDirectory(const QString& directoryID, const QString& newParentID);
    // The directory with its subdirectories and all their questions (their review rows go with
    // them by the database's trigger).
    Status removeDirectory(const QString& directoryID);
    // The merged categories' directories go to the survivor; the merged categories are deleted.
    Status mergeCategories(const QString& survivor, const QStringList& merged);

    // A backup archive of the database and the configuration given.
    Status backup(const QString& archiveName, const TIniOptions& configuration);
    // Merges a backup archive; prepare attaches the caller's hooks (progress, completion dialog)
    // before the merge starts.
    Result<DataImport::Result> merge(const QString& archiveName, TIniOptions& options,
                                     const std::function<void(DataImport&)>& prepare = {});

private:
    template <class Operation> auto attempt(Operation&& operation) -> Result<decltype(operation())>;
    Connection m_con;
    Connection m_import;
    QString m_folder;
};
