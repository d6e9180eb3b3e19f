/*
 * Runs one SELECT and copies every row into m_rows on open(), then serves a cursor over those rows
 * with bof/eof flags in the style of a record-at-a-time dataset. Edits go through m_buffer, with
 * m_assigned marking which fields were set; post() writes only those fields to the table that
 * resolveUpdateTarget finds, then patches m_rows in place instead of reloading. The expected order
 * is setSql, open, then edit or append, setField and post, or remove. Every signal is held back
 * while disableControls has raised m_disabled, and enableControls emits reset and scrolled once
 * the count falls back to zero.
 */
#include "core/Query.h"

#include "core/Connection.h"
#include "core/DbError.h"

#include <QRegularExpression>

Query::Query(Connection& con, QObject* parent) : QObject(parent), m_con(con) {}

Query::~Query() = default;

// The resolved table, key and columns are forgotten so the next post or remove resolves them again
// from the new statement; the dataset is left closed, not reopened.
void Query::setSql(const QString& sql, const QVariantList& params) {
    if (active())
        close();
    m_sql = sql;
    m_params = params;
    m_table.clear();
    m_keyField.clear();
    m_tableColumns.clear();
}

void Query::open() {
    if (active())
        close();
    // Every row is copied out before open returns, so recordCount is exact at once and the
    // statement is not kept past this scope.
    Statement st(m_con, m_sql);
    st.bindAll(m_params);
    m_fields.clear();
    for (int i = 0; i < st.columnCount(); ++i)
        m_fields << st.columnName(i);
    m_rows.clear();
    while (st.step()) {
        QVariantList row;
        row.reserve(m_fields.size());
        for (int i = 0; i < m_fields.size(); ++i)
            row << st.value(i);
        m_rows << row;
    }
    // An empty result still opens in Browse, with the cursor at -1 and both bof and eof true; a
    // non-empty one starts on row 0 with only bof set.
    m_state = State::Browse;
    m_cursor = m_rows.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.isEmpty();
    // reset goes out before scrolled so views rebuild their rows before they are told where the
    // cursor is.
    if (!m_disabled)
        Q_EMIT reset();
    notifyScroll();
}

void Query::close() {
    if (m_state == State::Inactive)
        return;
    m_state = State::Inactive;
    m_rows.clear();
    m_fields.clear();
    m_cursor = -1;
    m_eof = m_bof = true;
    if (!m_disabled)
        Q_EMIT reset();
}

// Worked case: the cursor was on 5 and the reopened result has 3 rows, so setRecNo(2) puts it on
// the last one; a cursor of -1 keeps the position open() chose.
void Query::refresh() {
    const int keep = m_cursor;
    open();
    if (keep >= 0 && !m_rows.isEmpty())
        setRecNo(qMin(keep, int(m_rows.size()) - 1));
}

void Query::requireActive() const {
    if (m_state == State::Inactive)
        throw DbError(QStringLiteral("数据集未打开"));
}

void Query::notifyScroll() {
    if (!m_disabled)
        Q_EMIT scrolled(m_cursor);
}

void Query::enableControls() {
    // Disables nest, and only the call that brings the count back to zero emits anything; calls
    // made when the count is already zero do nothing. The reset lets views catch up on changes
    // made while no signals went out.
    if (m_disabled > 0 && --m_disabled == 0) {
        Q_EMIT reset();
        Q_EMIT scrolled(m_cursor);
    }
}

// The row is clamped into range: 10 with 4 rows gives 3, and -2 gives 0. Both flags are cleared
// even when the row is the first or the last.
void Query::setRecNo(int row) {
    requireActive();
    if (m_rows.isEmpty())
        return;
    m_cursor = qBound(0, row, int(m_rows.size()) - 1);
    m_bof = m_eof = false;
    notifyScroll();
}

// bof is set even when there are rows, so first() followed by a loop that reads until eof() starts
// cleanly.
void Query::first() {
    requireActive();
    m_cursor = m_rows.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.isEmpty();
    notifyScroll();
}

// With no rows the cursor becomes -1 through size - 1.
void Query::last() {
    requireActive();
    m_cursor = int(m_rows.size()) - 1;
    m_eof = true;
    m_bof = m_rows.isEmpty();
    notifyScroll();
}

// On the last record only eof is set: the cursor does not move and no scrolled signal goes out, so
// a loop that reads until eof() handles the last record exactly once.
void Query::next() {
    requireActive();
    if (m_cursor + 1 < m_rows.size()) {
        ++m_cursor;
        m_bof = false;
        notifyScroll();
    } else {
        m_eof = true;
    }
}

// Mirror of next(): on the first record only bof is set.
void Query::prior() {
    requireActive();
    if (m_cursor > 0) {
        --m_cursor;
        m_eof = false;
        notifyScroll();
    } else {
        m_bof = true;
    }
}

// The search is linear, and the first of two fields with the same name wins.
int Query::fieldIndex(const QString& name) const {
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant Query::field(const QString& name) const {
    requireActive();
    const int index = fieldIndex(name);
    if (index < 0)
        throw DbError(QStringLiteral("字段 '%1' 不存在").arg(name));
    // While editing, the buffer is read instead, so a value given to setField shows here before it
    // is posted.
    if (m_state == State::Edit || m_state == State::Insert)
        return m_buffer.value(index);
    if (m_cursor < 0)
        return {};
    return m_rows[m_cursor].value(index);
}

QVariant Query::value(int row, int column) const {
    if (row < 0 || row >= m_rows.size())
        return {};
    return m_rows[row].value(column);
}

// The comparison is made on text, so a numeric 42 matches a wanted value of "42". Null cells are
// skipped.
bool Query::locate(const QString& fieldName, const QVariant& value) {
    requireActive();
    const int index = fieldIndex(fieldName);
    if (index < 0)
        throw DbError(QStringLiteral("字段 '%1' 不存在").arg(fieldName));
    const QString wanted = value.toString();
    for (int r = 0; r < m_rows.size(); ++r) {
        const QVariant& v = m_rows[r][index];
        if (!v.isNull() && v.toString() == wanted) {
            setRecNo(r);
            return true;
        }
    }
    return false;
}

// It returns early only when both the table and its columns are known; setUpdateTable clears the
// columns, so a table set there is still checked and its columns are read here.
void Query::resolveUpdateTarget() {
    if (!m_table.isEmpty() && !m_tableColumns.isEmpty())
        return;
    if (m_table.isEmpty()) {
        // The word after the first "from" is taken, with optional brackets, so "select a from
        // [FenLei] where ..." gives FenLei.
        static const QRegularExpression from(QStringLiteral(R"(\bfrom\s+\[?(\w+)\]?)"),
                                             QRegularExpression::CaseInsensitiveOption);
        const auto match = from.match(m_sql);
        if (!match.hasMatch())
            throw DbError(QStringLiteral("无法确定要更新的表：%1").arg(m_sql));
        m_table = match.captured(1);
    }
    // The name is a \w+ identifier taken from our own statement text; pragmas take no parameters.
    static const QRegularExpression identifier(QStringLiteral(R"(^\w+$)"));
    if (!identifier.match(m_table).hasMatch())
        throw DbError(QStringLiteral("无效的表名：%1").arg(m_table));
    Statement info(m_con, QStringLiteral("pragma table_info(\"%1\")").arg(m_table));
    QString pk;
    m_tableColumns.clear();
    // A pk value of 1 marks the first primary key column; a key set by setUpdateTable is kept, and
    // without a primary key the name falls back to the table name plus "ID", so FenLei gives
    // FenLeiID.
    while (info.step()) { // cid, name, type, notnull, dflt_value, pk
        m_tableColumns << info.value(1).toString();
        if (info.value(5).toInt() == 1)
            pk = info.value(1).toString();
    }
    if (m_tableColumns.isEmpty())
        throw DbError(QStringLiteral("表 %1 不存在").arg(m_table));
    if (m_keyField.isEmpty())
        m_keyField = pk.isEmpty() ? m_table + QStringLiteral("ID") : pk;
}

void Query::setUpdateTable(const QString& table, const QString& keyField) {
    m_table = table;
    m_keyField = keyField;
    m_tableColumns.clear();
}

// An edit or insert still pending is posted first. The buffer starts as all nulls with no field
// marked as assigned.
void Query::append() {
    requireActive();
    if (m_state != State::Browse)
        post();
    m_buffer = QVariantList(m_fields.size());
    m_assigned = QVector<bool>(m_fields.size(), false);
    m_state = State::Insert;
}

// A call while already editing or inserting returns at once and keeps the buffer and its assigned
// marks.
void Query::edit() {
    requireActive();
    if (m_state != State::Browse)
        return;
    if (m_cursor < 0)
        throw DbError(QStringLiteral("没有可编辑的记录"));
    m_buffer = m_rows[m_cursor];
    m_assigned = QVector<bool>(m_fields.size(), false);
    m_state = State::Edit;
}

// Only marked fields are written by post(), so a field that is never set keeps its table default
// on insert and its stored value on update.
void Query::setField(const QString& name, const QVariant& value) {
    if (m_state != State::Edit && m_state != State::Insert)
        throw DbError(QStringLiteral("数据集不在编辑状态"));
    const int index = fieldIndex(name);
    if (index < 0)
        throw DbError(QStringLiteral("字段 '%1' 不存在").arg(name));
    m_buffer[index] = value;
    m_assigned[index] = true;
}

namespace {
QString bracket(const QString& identifier) {
    return u'[' + identifier + u']';
}
} // namespace

// Assigned fields that are not columns of the target table, such as joined or computed ones, are
// left out of the SQL but still go into m_rows with the rest of the buffer.
void Query::post() {
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    resolveUpdateTarget();
    QStringList columns;
    QVariantList values;
    for (int i = 0; i < m_fields.size(); ++i) {
        if (!m_assigned[i])
            continue;
        const bool isColumn = m_tableColumns.contains(m_fields[i], Qt::CaseInsensitive);
        if (isColumn) {
            columns << bracket(m_fields[i]);
            values << m_buffer[i];
        }
    }
    const int keyIndex = fieldIndex(m_keyField);
    if (m_state == State::Insert) {
        if (!columns.isEmpty()) {
            QStringList marks;
            for (qsizetype i = 0; i < columns.size(); ++i)
                marks << QStringLiteral("?");
            m_con.exec(QStringLiteral("insert into %1 (%2) values (%3)")
                           .arg(bracket(m_table), columns.join(u','), marks.join(u',')),
                       values);
        } else {
            // An insert with nothing assigned still creates a row, using the table's defaults.
            m_con.exec(QStringLiteral("insert into %1 default values").arg(bracket(m_table)));
        }
        // Only a field named rowid is refreshed from the database; a key column selected under
        // another name keeps what the buffer held.
        const int rowidIndex = fieldIndex(QStringLiteral("rowid"));
        if (rowidIndex >= 0)
            m_buffer[rowidIndex] = m_con.lastInsertRowId();
        // The new row goes right after the current one, or at 0 when there is none: a cursor on 2
        // puts it at 3 and moves the cursor there.
        const int at = m_cursor < 0 ? 0 : m_cursor + 1;
        m_rows.insert(at, m_buffer);
        m_cursor = at;
        m_state = State::Browse;
        m_eof = m_bof = false;
        if (!m_disabled)
            Q_EMIT rowInserted(at);
        notifyScroll();
        return;
    }
    // An edit with no assigned columns skips the SQL but still replaces the row and emits
    // rowChanged.
    if (!columns.isEmpty()) {
        if (keyIndex < 0)
            throw DbError(QStringLiteral("数据集缺少主键字段 %1").arg(m_keyField));
        QStringList sets;
        for (const QString& c : columns)
            sets << c + QStringLiteral("=?");
        // The key is taken from the stored row, not from the buffer, so an edit that changes the
        // key column itself still finds the old record.
        values << m_rows[m_cursor][keyIndex];
        m_con.exec(QStringLiteral("update %1 set %2 where %3=?")
                       .arg(bracket(m_table), sets.join(u','), bracket(m_keyField)),
                   values);
    }
    m_rows[m_cursor] = m_buffer;
    m_state = State::Browse;
    if (!m_disabled)
        Q_EMIT rowChanged(m_cursor);
}

// Only the state changes; the buffer stays as it was and is unused until the next edit or append
// refills it.
void Query::cancel() {
    if (m_state == State::Edit || m_state == State::Insert)
        m_state = State::Browse;
}

// Any pending edit is dropped first, and the hook runs before the table is resolved, so a hook
// that throws leaves the database and the rows untouched.
void Query::remove() {
    requireActive();
    cancel();
    if (m_cursor < 0)
        throw DbError(QStringLiteral("没有可删除的记录"));
    if (beforeDelete)
        beforeDelete(*this);
    resolveUpdateTarget();
    const int keyIndex = fieldIndex(m_keyField);
    if (keyIndex < 0)
        throw DbError(QStringLiteral("数据集缺少主键字段 %1").arg(m_keyField));
    m_con.exec(QStringLiteral("delete from %1 where %2=?").arg(bracket(m_table), bracket(m_keyField)),
               {m_rows[m_cursor][keyIndex]});
    const int removed = m_cursor;
    // The row leaves m_rows only after the delete has returned.
    m_rows.removeAt(removed);
    if (!m_disabled)
        Q_EMIT rowRemoved(removed);
    if (m_rows.isEmpty()) {
        m_cursor = -1;
        m_eof = m_bof = true;
    } else {
        // The cursor keeps its number, so it lands on the record that followed the deleted one;
        // deleting index 2 of 3 rows moves it to 1, the new last row.
        m_cursor = qMin(removed, int(m_rows.size()) - 1);
    }
    notifyScroll();
}
