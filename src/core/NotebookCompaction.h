#pragma once

#include "core/DataImport.h"

#include <QDate>
#include <QString>

class Connection;

// "整理数据库": every stored picture of the notebook re-encoded in its smallest exact PNG form, then
// the freed pages given back to the file system. Runs without a display. The day's safety copy is
// taken first; pictures are replaced in small transactions, each only after its new bytes were
// decoded and found pixel for pixel the same, so a kill at any moment leaves a working notebook.
class NotebookCompaction {
public:
    struct Result {
        int pictures = 0; // pictures replaced by a smaller form
        qint64 bytesBefore = 0;
        qint64 bytesAfter = 0;
    };

    // con is the connection to appPath's database; it is connected when it is not.
    NotebookCompaction(Connection& con, QString appPath);

    // phase once with the number of questions, step after each question.
    DataImport::Progress progress;
    QDate today = QDate::currentDate();

    // Throws ArchiveError when the safety copy cannot be written (nothing has changed then) and
    // the database layer's errors (pictures replaced before the error stay replaced).
    Result Compact();

    // "压缩完成：N 张图片，X MB → Y MB".
    static QString Summary(const Result& result);
    static const QString PhaseHint;

    QString safetyCopy() const { return m_safetyCopy; }

private:
    qint64 CompactRow(qint64 rowId, int& replaced);

    Connection& m_con;
    QString m_appPath;
    QString m_safetyCopy;
};
