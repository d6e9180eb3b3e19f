#pragma once

#include <QPointer>
#include <QStringList>
#include <QValidator>

class QAbstractItemModel;

// Accepts only the items of a list (and the empty text) while letting the user type to select:
// what is typed is completed to the first item it begins when the box is left, and text that
// begins no item is then dropped.
class ListItemValidator : public QValidator {
    Q_OBJECT
public:
    ListItemValidator(const QAbstractItemModel* model, QObject* parent);

    State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    // The item the text stands for: the text itself when listed, else the first item it begins
    // (case-insensitive), else the empty text.
    QString listed(const QString& text) const;

private:
    QStringList items() const;

    QPointer<const QAbstractItemModel> m_model;
};
