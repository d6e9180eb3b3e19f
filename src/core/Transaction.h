#pragma once

class Connection;

// A transaction for the length of a scope ("begin immediate"). Leaving the scope without commit()
// either undoes everything (Rollback) or keeps the rows written before a failing statement, as
// statement-by-statement commits would (Keep: SQLite undid only the failing statement).
class Transaction {
public:
    enum class Unfinished { Rollback, Keep };
    Transaction(Connection& con, Unfinished unfinished);
    ~Transaction();
    void commit();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    Connection& m_con;
    Unfinished m_unfinished;
    bool m_open = true;
};
