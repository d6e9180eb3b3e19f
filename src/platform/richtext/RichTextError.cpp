/*
 * The message is stored as UTF-8, which message() decodes again.
 */
#include "platform/richtext/RichTextError.h"

RichTextError::RichTextError(const QString& message) : std::runtime_error(message.toStdString()) {}
