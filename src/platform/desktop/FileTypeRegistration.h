#pragma once

#include <QString>

// Registers a document type the freedesktop way: a MIME package and a .desktop entry under the
// user's data folder, then refreshes the MIME and desktop databases when their tools exist.
// Files already holding the same text are left alone, so a normal start costs nothing.
// Throws AppError-like std::runtime_error on failure.
struct FileTypeInfo {
    QString extension;   // ".rvf"
    QString typeName;    // "Mindora_Quire.rvf"
    QString description; // "思笺文件格式"
    QString executable;  // the full path of the running program
    int iconIndex = 0;
};

void RegisterFileType(const FileTypeInfo& info, const QString& dataHome = {});
// The MIME type name we register for a type name ("application/x-mindora-quire-rvf").
QString MimeTypeFor(const QString& typeName);
