#pragma once

#include "ReadyDatabase.h"
#include "common/CoreTestSupport.h"
#include "core/Connection.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <ostream>
#include <vector>

// Fixtures of the backup, merge and import tests: a program folder with a configuration file and
// an open database, rows with real PNG pictures, a previous-version database, hand-made zip files.
class TestNotebook {
public:
    TestNotebook();
    QString path() const { return m_folder.path(); }
    QString file(const QString& name) const { return m_folder.file(name); }
    QString database() const;
    Connection& con() { return *m_con; }

    void addFenLei(const QString& id, const QString& name, const QString& nianJi, const QString& xueQi,
                   const QString& xueKe);
    void addJieGou(const QString& id, const QString& fenLeiId, const QString& name,
                   const QString& pid = "-1");
    void addTiMu(const QString& id, const QString& jieGouId, const QString& text,
                 const QByteArray& picture = {});
    void addJiHua(const QString& id, const QString& name, const QStringList& timuIds);

    // Every row of the four tables, row numbers included, pictures as their SHA-1.
    QStringList content();
    // The same with every picture as the hash of its decoded pixels: equal when only the
    // encoding of pictures changed.
    QStringList contentByPixels();
    QString scalarText(const QString& sql, const QVariantList& params = {});

private:
    TestProgramFolder m_folder;
    std::unique_ptr<Connection> m_con;
};

// The content of a database file, opened with the program's key, as TestNotebook::content gives it.
QStringList DatabaseContent(const QString& fileName);
QStringList DatabaseContentByPixels(const QString& fileName);
// "ok", or what SQLite's integrity check (or the opening of the file) reports.
QString IntegrityCheck(const QString& fileName);
// The database entry of a backup archive written to a file of its own (without any journal).
QString ArchivedDatabase(const QString& archive, const QString& fileName);
// Pictures as a capture leaves them, of the kinds the store tells apart: bleached text (black and
// white only), grey, a few colours, photographic.
enum class PictureKind { BlackWhite, Grey, FewColours, Photo };
QImage CapturedPicture(PictureKind kind, int width, int height, int seed);
// A picture stored as every picture was before the smallest exact forms: 32-bit RGB, zlib level 1.
QByteArray OldStylePng(const QImage& picture);
// A PNG of the given size with some drawing on it.
QByteArray PicturePng(int width, int height, int seed);
// An encrypted database with the program's key (or the one given) and the given schema.
void CreateEncryptedDatabase(const QString& fileName, const char* schema, const QByteArray& key = {});
// An imported database's tables without the usual constraints, so that it can hold what stops a
// merge.
extern const char* const LooseSchema;
// An archive (written into the folder) that replaces the questions TA0 and TA1 of the directory JA
// and then stops the merge: TA1 comes twice.
QString RepeatedQuestionArchive(const QString& folder);
// An encrypted database of the previous major version: FenLei without NianJi, XueQi, XueKe.
void CreatePreviousVersionDatabase(const QString& fileName);

// One entry of a hand-made zip file.
struct ZipEntrySpec {
    QString name;
    QByteArray data;
    bool link = false;
    qint64 zeros = 0; // when set: this many zero bytes, streamed (the data is ignored)
};
void WriteZip(const QString& fileName, const std::vector<ZipEntrySpec>& entries);
// Names of the entries of a zip file, with their uncompressed contents.
std::vector<std::pair<QString, QByteArray>> ReadZip(const QString& fileName);
QByteArray ReadFile(const QString& fileName);
// Every file below a folder (relative paths), to see what a step wrote.
QStringList FilesBelow(const QString& folder);

#include "core/DataImport.h"

#include <QDateTime>
#include <functional>

// One merge into the notebook, as the merge tile runs it (without dialogs).
struct MergeRun {
    DataImport::Result result = DataImport::Result::NotOpened;
    QString error; // the message of an error that ended it, empty when none
    bool archiveError = false;
    QString safetyCopy;
    QString workingId;
};
MergeRun MergeInto(TestNotebook& notebook, const QString& archive, TIniOptions& options,
                   DataImport::Strategy strategy = DataImport::Strategy::Attached,
                   std::function<bool(Connection&)> completeV3 = {},
                   QDateTime now = QDateTime(QDate(2014, 6, 30), QTime(10, 0)));

// Readable failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
