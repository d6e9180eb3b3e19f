/*
 * Keeps the message in the standard exception as UTF-8, which message() decodes back.
 */
#include "platform/docx/DocxError.h"

DocxError::DocxError(const QString& message) : std::runtime_error(message.toStdString()) {}
