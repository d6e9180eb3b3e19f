/*
 * Turns the navigation panel's state into parameterised SQL. BuildWhere picks a condition by mode,
 * and TiMuList wraps it in TiMuListSql. The plan helpers turn a JiHua row's IDS text into bare IDs
 * that are bound as values. InListStatement fills a shape's %1 with InListSql's column-in text and
 * puts its values after any earlier ones. Empty selections fall back to kNothing, so TiMuListSql's
 * "where" never ends without a condition.
 */
#include "core/NavQuery.h"

#include "core/CommaText.h"
#include "core/DataAccess.h"
#include "core/Query.h"

#include <QSet>

// %1 takes the condition; rows come ordered by PosID, the column MoveRecord swaps.
const QString NavQuery::TiMuListSql = QStringLiteral(
    "SELECT [rowid],[TIMU].[TIMUID], [TIMU].[JIEGOUID], [TIMU].[DESCRIPTION], [TIMU].[CHUCUO], "
    "[TIMU].[TiXing], [TIMU].[FenShu], [TIMU].[BEIZHU],[TIMU].[LeiXing] ,[TiMu].[posID] FROM [TIMU] "
    "where %1 order by [TiMu].[PosID]");

namespace {
const QString kNothing = QStringLiteral("TiMuID is null");
} // namespace

// Example: shape "update t set a=? where %1" with before [v] gives params [v] followed by
// InListParams of the values, matching the order of the ? places.
SqlStatement InListStatement(const QString& shape, const QString& column, const QStringList& values,
                             const QVariantList& before) {
    return {shape.arg(InListSql(column, values.size())), before + InListParams(values)};
}

// With all set, the grade and semester are ignored; otherwise both must match.
SqlStatement NavQuery::FenLeiList(bool all, const QString& nianJi, const QString& xueQi) {
    if (all)
        return {QStringLiteral("select * from FenLei "), {}};
    return {QStringLiteral("select * from FenLei where NianJi=? and XueQi=?"), {nianJi, xueQi}};
}

SqlStatement NavQuery::MuLuList(const QString& fenLeiID) {
    return {QStringLiteral("select * from JieGou where FenLeiID = ?"), {fenLeiID}};
}

SqlStatement NavQuery::BuildWhere(const NavSelection& s) {
    switch (s.mode) {
    case NavMode::MuLu: {
        // Starts as kNothing, which stays when the open dataset has no current row.
        SqlStatement where{kNothing, {}};
        if (s.jieGouOpen) {
            if (!s.currentJieGouID.isEmpty())
                where = {QStringLiteral("JieGouID = ?"), {s.currentJieGouID}};
        } else {
            where = {QStringLiteral("JieGouID = ?"), {s.curMuLuID}};
        }
        // Two or more selected nodes replace either choice above; a single selected node does not.
        if (s.selectedJieGouIDs.size() >= 2)
            where = InListStatement(QStringLiteral("%1"), QStringLiteral("JieGouID"), s.selectedJieGouIDs);
        return where;
    }
    case NavMode::JiHua:
        return InListStatement(QStringLiteral("%1"), QStringLiteral("TiMuID"), s.planTiMuIDs);
    case NavMode::FenLei:
        // Questions whose directory belongs to any of the ticked categories.
        return InListStatement(QStringLiteral("JieGouID in (select JieGouID from JieGou where %1)"),
                               QStringLiteral("FenLeiID"), s.fenLeiIDs);
    case NavMode::BianHao: {
        const QStringList items = BianHaoItems(s.memo);
        if (items.isEmpty())
            return {kNothing, {}};
        // Bound as text, as the quoted numbers were: '12' finds row 12, '' finds nothing.
        return InListStatement(QStringLiteral("%1"), QStringLiteral("rowid"), items);
    }
    case NavMode::CustomFind: {
        SqlStatement where = BuildSearchWhere(s.search);
        // An empty search gives kNothing rather than an unfiltered list.
        return where.isEmpty() ? SqlStatement{kNothing, {}} : where;
    }
    case NavMode::Due:
        return s.dueTiMuIDs.isEmpty()
                   ? SqlStatement{kNothing, {}}
                   : InListStatement(QStringLiteral("%1"), QStringLiteral("TiMuID"), s.dueTiMuIDs);
    }
    // Reached only for a mode value outside the enum.
    return {kNothing, {}};
}

SqlStatement NavQuery::BuildSearchWhere(const NavSearch& f) {
    QStringList conditions;
    QVariantList params;
    if (f.level) {
        // The operator comes from a fixed list; anything else is not a condition we build.
        static const QStringList symbols{QStringLiteral(">"), QStringLiteral("="), QStringLiteral("<")};
        // Any other sym falls back to "=", so only the three fixed operators reach the statement
        // text.
        const QString sym = symbols.contains(f.sym) ? f.sym : QStringLiteral("=");
        conditions << QStringLiteral("ChuCuo%1?").arg(sym);
        params << f.levelValue;
    }
    if (f.description && !f.descriptionText.isEmpty()) {
        conditions << QStringLiteral("Description like ?");
        // The text is wrapped in %, so "abc" matches any description containing it; % and _ inside
        // the text keep their LIKE meaning.
        params << u'%' + f.descriptionText + u'%';
    }
    if (f.chuCuoYY && !f.chuCuoYYText.isEmpty()) {
        conditions << QStringLiteral("BeiZhu=?");
        params << f.chuCuoYYText;
    }
    if (f.tiXing && !f.tiXingText.isEmpty()) {
        conditions << QStringLiteral("TiXing=?");
        params << f.tiXingText;
    }
    // The category bound is added only with some other condition, so a range alone makes no
    // search.
    if (conditions.isEmpty())
        return {};
    conditions << QStringLiteral("JieGouID in (select JieGouID from JieGou where FenLeiID=?)");
    params << f.rangeFenLeiID;
    return {conditions.join(QStringLiteral(" and ")), params};
}

SqlStatement NavQuery::TiMuList(const SqlStatement& where) {
    return {TiMuListSql.arg(where.sql), where.params};
}

// Example: "12  7\r\n3" becomes "12", "", "7", "3", and the empty item binds as '' and finds
// nothing.
QStringList NavQuery::BianHaoItems(const QString& memo) {
    if (memo.isEmpty())
        return {};
    QString text = memo;
    // A line break of the memo separates like a blank, whichever form it takes here.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\n', u' ');
    return text.split(u' ');
}

QStringList NavQuery::PlanItems(const QString& ids) {
    // An empty IDS gives no items at all rather than the result of splitting empty text.
    return ids.isEmpty() ? QStringList() : CommaText::split(ids, CommaText::Mode::Strict);
}

QStringList NavQuery::ParsePlanIDS(const QString& ids) {
    QStringList result;
    for (const QString& item : PlanItems(ids)) {
        // An item must be at least two characters and start and end with a quote, so 12 or 'a is
        // dropped.
        if (item.size() < 2 || !item.startsWith(u'\'') || !item.endsWith(u'\''))
            continue;
        const QString inner = item.mid(1, item.size() - 2);
        // Inside the quotes a quote only ever comes doubled.
        QString id;
        bool wellFormed = true;
        for (qsizetype i = 0; i < inner.size(); ++i) {
            if (inner[i] == u'\'') {
                // A doubled quote yields one quote: 'x''y' gives x'y, while 'x'y' has a lone quote
                // and is dropped.
                if (i + 1 < inner.size() && inner[i + 1] == u'\'') {
                    id += u'\'';
                    ++i;
                } else {
                    wellFormed = false;
                    break;
                }
            } else {
                id += inner[i];
            }
        }
        if (wellFormed)
            result << id;
    }
    return result;
}

// The inverse of ParsePlanIDS for one item: x'y becomes 'x''y'.
QString NavQuery::QuotedID(const QString& id) {
    QString text = id;
    return u'\'' + text.replace(u'\'', QStringLiteral("''")) + u'\'';
}

QStringList NavQuery::CollectPlanIDs(Connection& connection, const QStringList& jiHuaIDs) {
    QStringList collected;
    // No plans return at once, so no in-list is built from zero values.
    if (jiHuaIDs.isEmpty())
        return collected;
    QSet<QString> seen;
    const auto plans = OpenQuery(QStringLiteral("select * from JiHua where %1")
                                     .arg(InListSql(QStringLiteral("JiHuaID"), jiHuaIDs.size())),
                                 InListParams(jiHuaIDs), &connection);
    const int idsColumn = plans->fieldIndex(QStringLiteral("IDS"));
    // seen keeps the first occurrence of each ID across all the plans' rows.
    for (int r = 0; r < plans->recordCount(); ++r)
        for (const QString& id : ParsePlanIDS(plans->value(r, idsColumn).toString()))
            if (!seen.contains(id)) {
                seen.insert(id);
                collected << id;
            }
    return collected;
}
