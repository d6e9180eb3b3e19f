#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

class Connection;

// A statement text with its bound values, in the order of its "?" places.
struct SqlStatement {
    QString sql;
    QVariantList params;
    bool isEmpty() const { return sql.isEmpty(); }
};

// shape with its %1 replaced by "column in (…values)" (see InListSql); the values are bound after
// the parameters before.
SqlStatement InListStatement(const QString& shape, const QString& column, const QStringList& values,
                             const QVariantList& before = {});

// The selection modes of the navigation panel: the tag of its pages.
enum class NavMode { MuLu = 0, JiHua = 1, FenLei = 2, BianHao = 3, CustomFind = 4, Due = 5 };

// The search page's conditions.
struct NavSearch {
    bool level = false;
    QString sym = QStringLiteral(">"); // ">", "=" or "<"
    int levelValue = 1;
    bool description = false;
    QString descriptionText;
    bool chuCuoYY = false;
    QString chuCuoYYText;
    bool tiXing = false;
    QString tiXingText;
    QString rangeFenLeiID; // the category that bounds the search
};

// What the navigation panel shows at the moment the question query is built.
struct NavSelection {
    NavMode mode = NavMode::MuLu;
    // 目录: the directory dataset's state, its current row and the selected nodes.
    bool jieGouOpen = false;
    QString currentJieGouID;
    QString curMuLuID; // the configured directory, used while the dataset is closed
    QStringList selectedJieGouIDs;
    // 计划: the question IDs collected from the ticked plans (CollectPlanIDs).
    QStringList planTiMuIDs;
    // 分类: the ticked categories.
    QStringList fenLeiIDs;
    // 编号: the memo text.
    QString memo;
    // 查找
    NavSearch search;
    // 今日到期: the questions due for review by the end of today.
    QStringList dueTiMuIDs;
};

// The statements of the navigation panel, free of any widget. Every value is bound; a plan's IDS
// text is parsed into IDs and never becomes part of a statement.
class NavQuery {
public:
    // "select * from FenLei %s": all categories, or those of the grade and semester.
    static SqlStatement FenLeiList(bool all, const QString& nianJi, const QString& xueQi);
    static SqlStatement MuLuList(const QString& fenLeiID);
    static SqlStatement BuildWhere(const NavSelection& selection);
    // Empty when no condition is ticked (the list then shows nothing).
    static SqlStatement BuildSearchWhere(const NavSearch& search);
    // The question list's statement around a condition.
    static SqlStatement TiMuList(const SqlStatement& where);
    static SqlStatement TiMuList(const NavSelection& selection) { return TiMuList(BuildWhere(selection)); }

    // The memo's items: line breaks count as blanks, every single blank separates (two blanks in a
    // row give an empty item). Empty for an empty memo.
    static QStringList BianHaoItems(const QString& memo);
    // A plan's IDS ('a','b') as its raw items, as stored.
    static QStringList PlanItems(const QString& ids);
    // The IDs of a plan's IDS: each item must be one SQL-quoted literal; anything else names no
    // question and is dropped.
    static QStringList ParsePlanIDS(const QString& ids);
    // The literal of one ID as IDS keeps it: in single quotes, inner quotes doubled.
    static QString QuotedID(const QString& id);
    // The questions of the given plans: their IDS in the plans' order, each ID once.
    static QStringList CollectPlanIDs(Connection& connection, const QStringList& jiHuaIDs);

    static const QString TiMuListSql;
};
