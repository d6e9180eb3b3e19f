#pragma once

#include <QWidget>

class QCheckBox;
class QGridLayout;

// A group of captioned check boxes: items in order, each with a caption, an integer tag and a state
// (unchecked, checked or greyed).
class CheckGroup : public QWidget {
    Q_OBJECT
public:
    explicit CheckGroup(QWidget* parent = nullptr, int columns = 1);

    int count() const { return int(m_items.size()); }
    QString caption(int i) const;
    int tag(int i) const;
    Qt::CheckState state(int i) const;
    void setState(int i, Qt::CheckState state);
    QCheckBox* item(int i) const { return m_items.at(i); }

    int addItem(const QString& caption, int tag);
    void clear();

Q_SIGNALS:
    void itemStateChanged(int i);

private:
    void place(int i);
    QGridLayout* m_layout;
    int m_columns;
    QList<QCheckBox*> m_items;
};
