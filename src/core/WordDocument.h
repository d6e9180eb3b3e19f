#pragma once

#include "core/ExportTypes.h"
#include "platform/docx/DocxDocument.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <functional>

class Connection;
class TTiMu;

// The Word document of the export "输出到Word": a title and, per question, its number line with
// the chosen properties, the chosen texts and pictures, and page numbers in the footer; and where
// the export writes it.
class WordDocument {
public:
    static constexpr double MarginPt = 40;

    // The whole document. step runs once per question written. Questions are read through the
    // connection (the main one when none is given). Throws DbError.
    static DocxDocument BuildDocument(const QStringList& ids, TExportOptions options, const QDate& today,
                                      const std::function<void()>& step = {},
                                      Connection* connection = nullptr);
    // Appends one question's block the way the title and earlier blocks left the document.
    static void WriteQuestion(DocxDocument& doc, const TTiMu& tiMu, int number);
    static QString Title(const QDate& today);

    // "思札题目" in the pupil's documents folder (home when the desktop names none).
    static QString exportFolder();
    // The job's document in the folder under a dated name that no earlier export uses. Throws
    // DocxError when the folder cannot be made.
    static QString exportFileName(const QDateTime& now, const QString& folder = exportFolder());
};
