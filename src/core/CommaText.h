#pragma once

#include <QString>
#include <QStringList>

// The comma-text form of string lists as stored in the configuration and passed between dialogs.
//
// Loose form (configuration lists, the constant lists editor): on reading, unquoted blanks separate
// items as commas do; on writing, an item holding a comma, a blank, a double quote or a control
// character is quoted.
// Strict form (check groups, key lists): only commas separate items; an item is quoted only when it
// holds a comma or a double quote.
namespace CommaText {
enum class Mode { Loose, Strict };

QStringList split(const QString& text, Mode mode = Mode::Loose);
QString join(const QStringList& items, Mode mode = Mode::Loose);

// Case-insensitive membership, as the list lookups of the program compare.
bool containsItem(const QStringList& items, const QString& item);
} // namespace CommaText
