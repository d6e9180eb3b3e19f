/*
 * Turns a query's rows into chart categories and their captions. GroupField maps a range choice to
 * a column name, CountBy counts the rows per distinct value of that column and sorts the
 * categories, and SeriesTitle and PieCaption format the chart's texts.
 */
#include "core/StatCounts.h"

#include "core/Query.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace StatCounts {

QString GroupField(int option) {
    switch (option) {
    case 0:
        return QStringLiteral("ChuCuo");
    case 1:
        return QStringLiteral("TiXing");
    case 2:
        return QStringLiteral("BeiZhu");
    case 3:
        return QStringLiteral("Description");
    default:
        return {};
    }
}

QList<StatCategory> CountBy(const Query& query, const QString& field) {
    if (!query.active())
        return {};
    const int column = query.fieldIndex(field);
    if (column < 0)
        return {};
    // Maps a label to its place in result, so each row counts in one hash lookup and categories
    // start in first-seen order.
    QHash<QString, int> index;
    QList<StatCategory> result;
    for (int row = 0; row < query.recordCount(); ++row) {
        const QString label = query.value(row, column).toString();
        const auto it = index.constFind(label);
        if (it != index.constEnd()) {
            ++result[*it].count;
        } else {
            index.insert(label, int(result.size()));
            result.append({label, 1});
        }
    }
    const bool numeric = std::all_of(result.cbegin(), result.cend(), [](const StatCategory& c) {
        bool ok = false;
        c.label.toDouble(&ok);
        return ok;
    });
    // stable_sort keeps first-seen order among labels that compare equal, such as "1" and "1.0".
    std::stable_sort(result.begin(), result.end(), [numeric](const StatCategory& a, const StatCategory& b) {
        return numeric ? a.label.toDouble() < b.label.toDouble() : a.label < b.label;
    });
    return result;
}

QString SeriesTitle(int recordCount) {
    return QStringLiteral("错题数量：%1").arg(recordCount);
}

QString PieCaption(const StatCategory& category, int total) {
    // Example: 3 of 8 is 37.5, which lround makes 38; a total of 0 gives 0 rather than dividing by
    // zero.
    const long percent = total > 0 ? std::lround(category.count * 100.0 / total) : 0;
    return QStringLiteral("%1 || %2 || 占比：%3%").arg(category.label).arg(category.count).arg(percent);
}

} // namespace StatCounts
