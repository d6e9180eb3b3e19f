#include "library/TfraModuleStat.h"

#include "data/ErrorDisplay.h"
#include "data/TdmMain.h"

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
    barItemOptions = addRadioGroup(QStringLiteral("barItemOptions"), QStringLiteral("统计范围"),
                                   {QStringLiteral("层级"), QStringLiteral("题型"),
                                    QStringLiteral("错误原因"), QStringLiteral("关键字")},
                                   4);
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
