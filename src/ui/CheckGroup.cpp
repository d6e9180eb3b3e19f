/*
 * Keeps check boxes in a list and lays them out in a grid filled row by row. Each box carries its
 * tag as a dynamic property, and items are addressed by their index in the list.
 */
#include "ui/CheckGroup.h"

#include <QCheckBox>
#include <QGridLayout>

namespace {
const char* const TagProperty = "checkGroupTag";
}

// columns is at least 1, so place never divides by zero.
CheckGroup::CheckGroup(QWidget* parent, int columns)
    : QWidget(parent), m_layout(new QGridLayout(this)), m_columns(qMax(1, columns)) {}

QString CheckGroup::caption(int i) const {
    return m_items.at(i)->text();
}

int CheckGroup::tag(int i) const {
    return m_items.at(i)->property(TagProperty).toInt();
}

Qt::CheckState CheckGroup::state(int i) const {
    return m_items.at(i)->checkState();
}

void CheckGroup::setState(int i, Qt::CheckState state) {
    m_items.at(i)->setCheckState(state);
}

int CheckGroup::addItem(const QString& caption, int tag) {
    auto* box = new QCheckBox(caption, this);
    box->setProperty(TagProperty, tag);
    const int i = count();
    m_items << box;
    connect(box, &QCheckBox::stateChanged, this,
            [this, box] { Q_EMIT itemStateChanged(int(m_items.indexOf(box))); });
    place(i);
    return i;
}

// Item i goes to row i / columns and column i % columns: with three columns, item 4 sits at row 1,
// column 1.
void CheckGroup::place(int i) {
    m_layout->addWidget(m_items.at(i), i / m_columns, i % m_columns);
}

// After clearing, count is 0, so indices restart at 0 and new items are placed from the first grid
// cell again.
void CheckGroup::clear() {
    // Items belong to the group; taking them out of the list and deleting them is the whole clear.
    const QList<QCheckBox*> items = std::exchange(m_items, {});
    qDeleteAll(items);
}
