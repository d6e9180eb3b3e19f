#pragma once

#include "capture/TfraModuleBase.h"
#include "core/StatCounts.h"

#include <QDateTime>
#include <QSet>
#include <functional>
#include <optional>

class QButtonGroup;
class QChart;
class QChartView;

// The statistics module: one chart of the questions the library lists (dmMain->qryStat, a copy of
// the list's statement), counted by level, question type, reason or keywords, as columns or a pie;
// or the notebook's reviews.
class TfraModuleStat : public TfraModuleBase {
    Q_OBJECT
public:
    explicit TfraModuleStat(QWidget* parent = nullptr);

    void InitModuleLayout();
    // The column the categories are taken from.
    void ChangeGrp(const QString& fieldName);
    QString groupField() const { return m_groupField; }
    // Brings the chart in line with the two tool bar choices and the current list.
    void Stat();

    // ---- what the chart shows (for the tests and the tool tips)
    const QList<StatCategory>& categories() const { return m_categories; }
    QString seriesTitle() const { return m_title; }
    bool isPie() const { return m_pie; }
    // The review chart's clock (tests set it; otherwise the current time).
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    QChart* chart() const;

    // ---- controls
    QWidget* grdStat;
    QChartView* chartViewStat;
    QButtonGroup* barItemOptions; // "统计范围": 层级 0, 题型 1, 错误原因 2, 关键字 3, 复习 4
    QButtonGroup* barItemChartType; // "图表样式": 柱图 0, 饼图 1

    void barItemOptionsPropertiesEditValueChanged();
    static constexpr int ReviewOption = 4;
    static constexpr int ReviewDays = 30; // the review chart's span on either side of today

private:
    QButtonGroup* addRadioGroup(const QString& name, const QString& caption, const QStringList& items,
                                int columns);
    QChart* columnChart() const;
    QChart* pieChart() const;
    // The reviews of the questions the library lists (the whole notebook when it lists nothing):
    // as columns, one per day over a dated axis, the gradings of the last 30 days stacked by grade and
    // the questions falling due over the next 30 (today has both); as a pie, the grades of the
    // last 30 days. The share of 重来 in the title.
    QChart* reviewChart();
    // The IDs the statistics' copy of the list holds; none when it is not open.
    std::optional<QSet<QString>> listedIDs() const;

    QString m_groupField;
    QList<StatCategory> m_categories;
    QString m_title;
    bool m_pie = false;
};
