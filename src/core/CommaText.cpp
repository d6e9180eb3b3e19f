/*
 * Converts between string lists and comma-separated text with double-quote quoting, where a
 * doubled quote inside quotes stands for one quote. split and join are meant to round-trip, and
 * the mode decides whether blanks also separate items and must be quoted.
 */
#include "core/CommaText.h"

namespace {
bool isBlank(QChar c) {
    // Every control character counts as a blank, not only the space.
    return c.unicode() <= u' ';
}

bool needsQuotes(const QString& item, CommaText::Mode mode) {
    if (item.isEmpty())
        return false;
    for (QChar c : item) {
        if (c == u',' || c == u'"')
            return true;
        if (mode == CommaText::Mode::Loose && isBlank(c))
            return true;
    }
    return false;
}

QString quoted(const QString& item) {
    QString escaped = item;
    escaped.replace(u'"', QStringLiteral("\"\""));
    return u'"' + escaped + u'"';
}
} // namespace

QStringList CommaText::split(const QString& text, Mode mode) {
    QStringList items;
    const qsizetype n = text.size();
    qsizetype i = 0;
    const bool loose = mode == Mode::Loose;
    auto skipBlanks = [&] {
        // In strict mode nothing is skipped, so leading and trailing blanks stay in the item.
        while (loose && i < n && isBlank(text[i]))
            ++i;
    };
    skipBlanks();
    // Empty or all-blank text gives no items at all.
    if (i >= n)
        return items;
    while (true) {
        QString item;
        if (i < n && text[i] == u'"') {
            ++i;
            while (i < n) {
                if (text[i] == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') {
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
            // Text right after a closing quote up to the next separator belongs to the item.
            while (i < n && text[i] != u',' && !(loose && isBlank(text[i])))
                item += text[i++];
        } else {
            while (i < n && text[i] != u',' && !(loose && isBlank(text[i])))
                item += text[i++];
        }
        items << item;
        // Loose example: ` a b,"x""y"z ,` gives a, b, x"yz and one final empty item.
        skipBlanks();
        if (i >= n)
            break;
        if (text[i] == u',') {
            ++i;
            skipBlanks();
            if (i >= n) { // a trailing comma ends with one empty item
                items << QString();
                break;
            }
        }
    }
    return items;
}

QString CommaText::join(const QStringList& items, Mode mode) {
    // A lone empty item is written as two quotes; unquoted it would be empty text, which split
    // reads back as no items.
    if (items.size() == 1 && items.first().isEmpty())
        return QStringLiteral("\"\"");
    QStringList parts;
    parts.reserve(items.size());
    for (const QString& item : items)
        parts << (needsQuotes(item, mode) ? quoted(item) : item);
    return parts.join(u',');
}

bool CommaText::containsItem(const QStringList& items, const QString& item) {
    return items.contains(item, Qt::CaseInsensitive);
}
