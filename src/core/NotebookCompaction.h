#pragma once

#include "core/DataImport.h"

#include <QDate>
#include <QDateTime>
#include <QString>

class Connection;

// "整理数据库": every stored picture of the notebook re-encoded in its smallest exact PNG form, then
// the freed pages given back to the file system. Runs without a display. A safety copy is
// taken first; pictures are replaced in small transactions, each only after its new bytes were
// decoded and found pixel for pixel the same, so a kill at any moment leaves a working notebook.
class NotebookCompaction {
public:
    struct Result {
        int pictures = 0;  // pictures replaced by a smaller form
        int questions = 0; // questions of the notebook afterwards, every one kept
        qint64 bytesBefore = 0;
        qint64 bytesAfter = 0;
    };

    // con is the connection to appPath's database; it is connected when it is not.
    NotebookCompaction(Connection& con, QString appPath);

    // phase once with the number of questions, step after each question.
    DataImport::Progress progress;
    QDateTime now = QDateTime::currentDateTime(); // names the safety copy

    // Throws ArchiveError when the safety copy cannot be written (nothing has changed then) and
    // the database layer's errors (pictures replaced before the error stay replaced).
    Result Compact();

    // "压缩完成：7 道题目完好，N 张图片改存为更小的格式；数据库 X → Y", the sizes in KB below 1 MB.
    static QString Summary(const Result& result);
    // "96 KB", "1.4 MB".
    static QString SizeText(qint64 bytes);
    static const QString PhaseHint;

    QString safetyCopy() const { return m_safetyCopy; }

private:
    qint64 CompactRow(qint64 rowId, int& replaced);

    Connection& m_con;
    QString m_appPath;
    QString m_safetyCopy;
};
