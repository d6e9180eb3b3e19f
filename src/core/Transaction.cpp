#include "core/Transaction.h"

#include "core/Connection.h"

Transaction::Transaction(Connection& con, Unfinished unfinished) : m_con(con), m_unfinished(unfinished) {
    m_con.exec(QStringLiteral("begin immediate"));
}

Transaction::~Transaction() {
    if (!m_open)
        return;
    try {
        m_con.exec(m_unfinished == Unfinished::Keep ? QStringLiteral("commit") : QStringLiteral("rollback"));
    } catch (...) {
        // An I/O error already ended the transaction; the error on its way out tells.
    }
}

void Transaction::commit() {
    m_con.exec(QStringLiteral("commit"));
    m_open = false;
}
