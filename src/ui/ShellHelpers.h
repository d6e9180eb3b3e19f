#pragma once

#include "core/CompactPng.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>

// Opens a document with the desktop's default application, or starts a program of ours.
// The result is not checked, as with the shell's "open".
void OpenWithShell(const QString& file);

// Whether the facility behind a ProgID is present here ("Word.Application": a program that opens
// Word documents, see below; others are registered by the module that knows how to check them).
// A registered check replaces the built-in one (automation, tests). Never throws.
bool IsProgIDRegistered(const QString& progId);
void RegisterProgIDCheck(const QString& progId, std::function<bool()> check);

// An installed word processor that opens Word documents (LibreOffice Writer, WPS), found on the
// PATH; empty when there is none. It serves where the desktop names no default application for
// DOCX, as with LibreOffice installed without its desktop integration.
QString wordProcessorProgram();
// Opens a Word document: with the desktop's default application for DOCX (or whatever stands in
// for it when the check of "Word.Application" is replaced), else with the word processor found.
void openWithWordProcessor(const QString& file);

// Opens an HTML page with the desktop's browser. False when the desktop names no application for
// HTML or it could not be started: the caller shows the page itself, as a click must never do
// nothing.
bool openWithBrowser(const QString& file);

// Where a file dialog for pictures starts: the configured folder when it exists here, otherwise the
// user's pictures folder, otherwise home (the configured default "C:\" names no folder here).
QString PictureFolderOr(const QString& configured);
