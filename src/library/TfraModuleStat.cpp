#include "library/TfraModuleStat.h"

#include "core/ReviewStore.h"
#include "ui/ErrorDisplay.h"
#include "ui/TdmMain.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QGridLayout>
#include <QLabel>
#include <QPieSeries>
#include <QPieSlice>
#include <QRadioButton>
#include <QToolBar>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <memory>

TfraModuleStat::TfraModuleStat(QWidget* parent) : TfraModuleBase(parent) {
    setObjectName(QStringLiteral("fraModuleStat"));
    barItemOptions =
        addRadioGroup(QStringLiteral("barItemOptions"), QStringLiteral("统计范围"),
                      {QStringLiteral("层级"), QStringLiteral("题型"), QStringLiteral("错误原因"),
                       QStringLiteral("关键字"), QStringLiteral("复习")},
                      5);
    barItemChartType = addRadioGroup(QStringLiteral("barItemChartType"), QStringLiteral("图表样式"),
                                     {QStringLiteral("柱图"), QStringLiteral("饼图")}, 2);

    grdStat = new QWidget(contentArea());
    grdStat->setObjectName(QStringLiteral("grdStat"));
    auto* layout = new QVBoxLayout(grdStat);
    layout->setContentsMargins(0, 0, 0, 0);
    chartViewStat = new QChartView(grdStat);
    chartViewStat->setObjectName(QStringLiteral("chartViewStat"));
    chartViewStat->setRenderHint(QPainter::Antialiasing);
    layout->addWidget(chartViewStat);
    contentLayout()->addWidget(grdStat);
}

QButtonGroup* TfraModuleStat::addRadioGroup(const QString& name, const QString& caption,
                                            const QStringList& items, int columns) {
    auto* box = new QWidget(barModuleBase);
    box->setObjectName(name);
    box->setToolTip(caption);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(6, 0, 6, 0);
    grid->addWidget(new QLabel(caption, box), 0, 0, 1, columns);
    auto* group = new QButtonGroup(box);
    group->setObjectName(name);
    for (int i = 0; i < items.size(); ++i) {
        auto* radio = new QRadioButton(items[i], box);
        group->addButton(radio, i);
        grid->addWidget(radio, 1 + i / columns, i % columns);
    }
    group->button(0)->setChecked(true);
    connect(group, &QButtonGroup::idClicked, this,
            Guarded(this, &TfraModuleStat::barItemOptionsPropertiesEditValueChanged));
    barModuleBase->addWidget(box);
    return group;
}

void TfraModuleStat::InitModuleLayout() {
    ChangeGrp(QStringLiteral("ChuCuo"));
}

void TfraModuleStat::ChangeGrp(const QString& fieldName) {
    m_groupField = fieldName;
}

QChart* TfraModuleStat::chart() const {
    return chartViewStat->chart();
}

void TfraModuleStat::barItemOptionsPropertiesEditValueChanged() {
    Stat();
}

void TfraModuleStat::Stat() {
    if (!dmMain)
        return;
    Query& list = dmMain->qryModule;
    if (!list.active() && !list.sql().isEmpty())
        list.open();
    if (barItemOptions->checkedId() == ReviewOption) {
        const std::unique_ptr<QChart> previous(chartViewStat->chart());
        chartViewStat->setChart(reviewChart());
        chartViewStat->setAccessibleName(m_title);
        return;
    }
    const QString field = StatCounts::GroupField(barItemOptions->checkedId());
    if (!field.isEmpty())
        ChangeGrp(field);
    m_pie = barItemChartType->checkedId() == 1;
    m_title = StatCounts::SeriesTitle(list.active() ? list.recordCount() : 0);
    m_categories = StatCounts::CountBy(dmMain->qryStat, m_groupField);

    // The view gives up the chart it showed; it goes with this scope.
    const std::unique_ptr<QChart> previous(chartViewStat->chart());
    chartViewStat->setChart(m_pie ? pieChart() : columnChart());
    // What the chart says, for screen readers (a chart is only drawn).
    chartViewStat->setAccessibleName(m_title);
}

QChart* TfraModuleStat::columnChart() const {
    auto* chart = new QChart;
    auto* set = new QBarSet(m_title);
    int most = 0;
    QStringList labels;
    for (const StatCategory& c : m_categories) {
        set->append(c.count);
        labels << c.label;
        most = std::max(most, c.count);
    }
    auto* series = new QBarSeries;
    series->append(set);
    chart->addSeries(series);
    // The theme draws captions in white, for inside a column; outside they stand on the background.
    set->setLabelColor(chart->titleBrush().color());
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series->setLabelsFormat(QStringLiteral("数量：@value"));

    auto* categories = new QBarCategoryAxis;
    categories->append(labels);
    chart->addAxis(categories, Qt::AlignBottom);
    series->attachAxis(categories);
    auto* values = new QValueAxis;
    // Room above the highest column for its caption.
    values->setRange(0, std::max(1, most + std::max(1, most / 8)));
    values->setLabelFormat(QStringLiteral("%d"));
    values->setTickType(QValueAxis::TicksDynamic);
    values->setTickInterval(std::max(1, (most + 9) / 10));
    chart->addAxis(values, Qt::AlignLeft);
    series->attachAxis(values);

    chart->setTitle(m_title);
    chart->legend()->setAlignment(Qt::AlignBottom);
    return chart;
}

QChart* TfraModuleStat::reviewChart() {
    constexpr int days = 30;
    ReviewStore store(dmMain->conMain);
    const QDateTime now = clock();
    const QList<int> done = store.reviewsPerDay(now, days);
    const QList<int> due = store.dueForecast(now, days);
    m_pie = false;
    m_categories.clear();
    m_title = QStringLiteral("复习记录与到期预告（重来占比：%1%）")
                  .arg(QString::number(store.againShare() * 100.0, 'f', 1));

    auto* chart = new QChart;
    auto* reviewed = new QBarSet(QStringLiteral("每日复习题数"));
    auto* coming = new QBarSet(QStringLiteral("每日到期题数"));
    QStringList labels;
    const QDate today = now.toLocalTime().date();
    int most = 0;
    for (int i = 0; i < 2 * days; ++i) {
        const bool past = i < days;
        const int value = past ? done[i] : due[i - days];
        // The last 30 days up to today, then today and the next 29.
        const QDate day = past ? today.addDays(i - days + 1) : today.addDays(i - days);
        // The axis wants distinct captions: today's second column carries a space.
        labels << day.toString(QStringLiteral("M/d")) + (past ? QString() : QStringLiteral(" "));
        *reviewed << (past ? value : 0);
        *coming << (past ? 0 : value);
        most = std::max(most, value);
    }
    auto* series = new QBarSeries;
    series->append(reviewed);
    series->append(coming);
    chart->addSeries(series);
    auto* categories = new QBarCategoryAxis;
    categories->append(labels);
    // Sixty captions do not fit under the columns: the title names the two spans instead.
    categories->setLabelsVisible(false);
    chart->addAxis(categories, Qt::AlignBottom);
    series->attachAxis(categories);
    auto* values = new QValueAxis;
    // Whole questions only: at most ten steps of a whole number.
    values->setRange(0, std::max(1, most));
    values->setLabelFormat(QStringLiteral("%d"));
    values->setTickType(QValueAxis::TicksDynamic);
    values->setTickAnchor(0);
    values->setTickInterval(std::max(1, (most + 9) / 10));
    chart->addAxis(values, Qt::AlignLeft);
    series->attachAxis(values);
    chart->setTitle(m_title + QStringLiteral("<br>过去 30 天（%1–%2）｜未来 30 天（%3–%4）")
                                  .arg(today.addDays(1 - days).toString(QStringLiteral("M/d")),
                                       today.toString(QStringLiteral("M/d")),
                                       today.toString(QStringLiteral("M/d")),
                                       today.addDays(days - 1).toString(QStringLiteral("M/d"))));
    chart->legend()->setAlignment(Qt::AlignBottom);
    return chart;
}

QChart* TfraModuleStat::pieChart() const {
    auto* chart = new QChart;
    auto* series = new QPieSeries;
    series->setName(m_title);
    int total = 0;
    for (const StatCategory& c : m_categories)
        total += c.count;
    for (const StatCategory& c : m_categories) {
        QPieSlice* slice = series->append(StatCounts::PieCaption(c, total), c.count);
        slice->setLabelVisible(true);
        slice->setLabelPosition(QPieSlice::LabelOutside); // with a leader line to its slice
    }
    series->setPieSize(0.6);
    chart->addSeries(series);
    chart->setTitle(m_title);
    chart->legend()->setAlignment(Qt::AlignRight);
    return chart;
}
