#pragma once

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

class Connection;

// A dataset over one SELECT: all rows are fetched on opening (so the record count is exact at once),
// with a cursor, locate, append/edit/post and delete. Changes are written to the table named after
// "from" in the statement, found by its key column, with bound values only.
class Query : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    explicit Query(Connection& con, QObject* parent = nullptr);
    ~Query() override;

    Connection& connection() const { return m_con; }
    void setSql(const QString& sql, const QVariantList& params = {});
    QString sql() const { return m_sql; }
    QVariantList params() const { return m_params; }

    void open();
    void close();
    void refresh(); // reopen, keeping the cursor on the same record number where possible
    bool active() const { return m_state != State::Inactive; }
    State state() const { return m_state; }

    int recordCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    int recNo() const { return m_cursor; } // 0-based; -1 when empty
    void setRecNo(int row);
    void first();
    void next();
    void prior();
    void last();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }

    QStringList fieldNames() const { return m_fields; }
    int fieldIndex(const QString& name) const; // case-insensitive; -1 when absent
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }
    // Current record (or the edit buffer while editing). Throws DbError for an unknown field.
    QVariant field(const QString& name) const;
    QString text(const QString& name) const { return field(name).toString(); }
    QVariant value(int row, int column) const;
    const QVector<QVariantList>& rows() const { return m_rows; }

    // Moves the cursor to the first record whose field equals the value (as text for text values).
    bool locate(const QString& fieldName, const QVariant& value);

    void append();
    void edit();
    void setField(const QString& name, const QVariant& value);
    void post();
    void cancel();
    // Deletes the current record; the before-delete hook runs first and may throw to stop it.
    void remove();
    std::function<void(Query&)> beforeDelete;

    // Overrides the table and key column that changes are written to.
    void setUpdateTable(const QString& table, const QString& keyField);
    QString updateTable() const { return m_table; }
    QString keyField() const { return m_keyField; }
    // Finds the table named after "from" and its key column (the primary key, else <table>ID).
    void resolveUpdateTarget();

    // Views detach while their dataset reloads; a disabled query emits no signals.
    void disableControls() { ++m_disabled; }
    void enableControls();
    bool controlsDisabled() const { return m_disabled > 0; }

Q_SIGNALS:
    void reset();             // opened, closed or reloaded
    void rowChanged(int row); // a record was posted
    void rowInserted(int row);
    void rowRemoved(int row);
    void scrolled(int row); // the cursor moved

private:
    void requireActive() const;
    void notifyScroll();

    Connection& m_con;
    QString m_sql;
    QVariantList m_params;
    QStringList m_fields;
    QVector<QVariantList> m_rows;
    int m_cursor = -1;
    bool m_eof = true;
    bool m_bof = true;
    State m_state = State::Inactive;
    QVariantList m_buffer;
    QVector<bool> m_assigned;
    QString m_table;
    QString m_keyField;
    QStringList m_tableColumns;
    int m_disabled = 0;
};
