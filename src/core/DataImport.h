#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

class BackupArchiveReader;
class Connection;
class TIniOptions;

// The merge of a backup archive into the running database, without a display: the safety copy,
// the checked unpacking into "Import/", the constant lists, the categories, directories, plans and
// questions. Dialogs, messages and the progress window are attached through the hooks.
class DataImport {
public:
    enum class Version { None, Current, Previous };
    enum class Result {
        Merged,    // "导入成功！"
        NotOpened, // "初始化导入数据连接错误！": no database in the archive, or it does not open
        NotCompleted, // "数据没有补充完整，不进行导入！": the previous-version categories were not completed
        NeedsCompletion, // a previous-version archive and no completion step attached (quirectl)
    };
    // How the rows travel. Both end in the same state; Attached runs in one transaction with the
    // imported file attached to the main connection, RowByRow is the plain dataset path.
    enum class Strategy { Attached, RowByRow };

    struct Progress {
        std::function<void(const QString& hint, int steps)> phase;
        std::function<void()> step;
    };

    DataImport(Connection& conMain, Connection& conImport, TIniOptions& options, QString appPath);

    Progress progress;
    // Called after the constant lists were merged (the shared drop-down lists are refilled).
    std::function<void()> onConstsMerged;
    // The completion step of a previous-version archive, run on conImport after the three columns
    // were added; true when the user completed and confirmed the categories.
    std::function<bool(Connection& conImport)> completeV3;
    // When the merge runs: the safety copy is named after it.
    QDateTime now = QDateTime::currentDateTime();
    Strategy strategy = Strategy::Attached;

    // The whole merge of the chosen archive. Throws ArchiveError for an archive that cannot be read
    // or is refused, and AppError (StoppedText) when the merge of the rows stops: nothing of the
    // notebook has changed then (the constant lists stay merged).
    Result ImportData(const QString& archiveName);

    // The five constant lists of a configuration file appended to the running configuration.
    // Throws ArchiveError, changing nothing, when a list would grow beyond MaxListItems.
    void MergeConstLists(const QString& fileName);
    // A list of the configuration longer than this is no pupil's: the archive is refused.
    static constexpr int MaxListItems = 1000;
    // The steps after the imported database is open on conImport; public for measuring.
    void MergeTables();

    // Results of the last ImportData.
    Version version() const { return m_version; }
    QString workingId() const { return m_id; }
    QString safetyCopy() const { return m_safetyCopy; }

    static const QString NotOpenedMessage;
    static const QString NotCompletedMessage;
    static const QString NeedsCompletionMessage;
    static const QString SuccessMessage;
    // A merge that stopped half-way: StoppedMessage and the reason.
    static const QString StoppedMessage;
    static QString StoppedText(const std::exception& cause);

private:
    Result PrepareImport(const BackupArchiveReader& archive, const QString& archiveName);
    std::vector<std::pair<QString, QStringList>> MergedConstLists(const QString& fileName) const;
    void ApplyConstLists(const std::vector<std::pair<QString, QStringList>>& lists);
    void MergeRowByRow();
    void MergeAttached();
    void phase(const QString& hint, int steps);
    void step();

    Connection& m_main;
    Connection& m_import;
    TIniOptions& m_options;
    QString m_appPath;
    Version m_version = Version::None;
    QString m_id;
    QString m_safetyCopy;
};
