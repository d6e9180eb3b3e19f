#pragma once

#include <QList>
#include <QString>

class Query;

// One category of the statistics chart: the distinct text of the grouped column and how many of
// the listed questions have it.
struct StatCategory {
    QString label;
    int count = 0;
};

// The counting behind the statistics chart, without any display.
namespace StatCounts {

// The column each "统计范围" choice groups by: 0 "ChuCuo" (level), 1 "TiXing", 2 "BeiZhu" (reason),
// 3 "Description" (keywords); empty for any other value.
QString GroupField(int option);

// The rows of the query counted per distinct value of the column (an empty value and NULL are one
// category). Categories in ascending order: numerically when every value is a number, else by
// text. An inactive query or an unknown column gives no categories.
QList<StatCategory> CountBy(const Query& query, const QString& field);

QString SeriesTitle(int recordCount);                        // "错题数量：N"
QString PieCaption(const StatCategory& category, int total); // "category || N || 占比：P%"

} // namespace StatCounts
