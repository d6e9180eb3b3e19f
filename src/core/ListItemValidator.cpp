#include "core/ListItemValidator.h"

#include <QAbstractItemModel>

ListItemValidator::ListItemValidator(const QAbstractItemModel* model, QObject* parent)
    : QValidator(parent), m_model(model) {}

QStringList ListItemValidator::items() const {
    QStringList result;
    if (!m_model)
        return result;
    for (int row = 0; row < m_model->rowCount(); ++row)
        result.append(m_model->index(row, 0).data(Qt::DisplayRole).toString());
    return result;
}

QValidator::State ListItemValidator::validate(QString& input, int&) const {
    // Nothing is refused while typing (a refused key would leave the box in odd states with its
    // completion); leaving the box settles the text.
    return input.isEmpty() || items().contains(input) ? Acceptable : Intermediate;
}

void ListItemValidator::fixup(QString& input) const {
    input = listed(input);
}

QString ListItemValidator::listed(const QString& text) const {
    if (text.isEmpty())
        return text;
    const QStringList all = items();
    if (all.contains(text))
        return text;
    for (const QString& item : all)
        if (item.startsWith(text, Qt::CaseInsensitive))
            return item;
    return {};
}
