/*
 * Draws one chart for the statistics page from two radio groups on the module's tool bar: what to
 * count and whether to draw columns or a pie. A click on either group reruns Stat. Stat opens the
 * list query when it has a statement but is closed, and counts the statistics copy (qryStat) by
 * the chosen field through StatCounts. It stores the categories, the title and the pie flag in
 * members, then builds a new chart from them and hands the old one to a scoped pointer. The review
 * option skips the counting and takes its numbers from the review store, limited to the IDs that
 * qryStat holds.
 */
#include "library/TfraModuleStat.h"

#include "core/ReviewStore.h"
#include "ui/ErrorDisplay.h"
#include "ui/TdmMain.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QButtonGroup>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QGridLayout>
#include <QLabel>
#include <QPieSeries>
#include <QPieSlice>
#include <QRadioButton>
#include <QStackedBarSeries>
#include <QToolBar>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <array>
#include <memory>

// The first button of each group starts checked (addRadioGroup), so the first Stat draws 层级 as
// columns.
TfraModuleStat::TfraModuleStat(QWidget* parent) : TfraModuleBase(parent) {
    setObjectName(QStringLiteral("fraModuleStat"));
    // Five options in five columns put every button on the one row under the caption.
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

// Each button's ID is its index in items; checkedId is compared with exactly these IDs
// (ReviewOption, and 1 for the pie). The caption spans grid row 0, and item i goes to row 1 + i /
// columns, column i % columns; with 2 columns, item 3 lands at row 2, column 1. Both groups call
// the same handler, so either choice redraws.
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
    // items must not be empty: button(0) is the first button added by the loop above.
    group->button(0)->setChecked(true);
    connect(group, &QButtonGroup::idClicked, this,
            Guarded(this, &TfraModuleStat::barItemOptionsPropertiesEditValueChanged));
    barModuleBase->addWidget(box);
    return group;
}

void TfraModuleStat::InitModuleLayout() {
    // The starting group field; Stat replaces it whenever the checked option maps to a field name.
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
    // Without the data module there is no query to count, and the chart stays as it was.
    if (!dmMain)
        return;
    Query& list = dmMain->qryModule;
    // A closed query with no statement stays closed, and the title then counts 0 questions.
    if (!list.active() && !list.sql().isEmpty())
        list.open();
    if (barItemOptions->checkedId() == ReviewOption) {
        // The review branch also drops the previous chart. reviewChart sets m_title itself, so the
        // accessible name below is the review title.
        const std::unique_ptr<QChart> previous(chartViewStat->chart());
        chartViewStat->setChart(reviewChart());
        chartViewStat->setAccessibleName(m_title);
        return;
    }
    // An empty field keeps the previous group field, which starts as ChuCuo from InitModuleLayout.
    const QString field = StatCounts::GroupField(barItemOptions->checkedId());
    if (!field.isEmpty())
        ChangeGrp(field);
    m_pie = barItemChartType->checkedId() == 1;
    // The title counts the main list's rows, while the categories are counted on qryStat.
    m_title = StatCounts::SeriesTitle(list.active() ? list.recordCount() : 0);
    m_categories = StatCounts::CountBy(dmMain->qryStat, m_groupField);

    // The view gives up the chart it showed; it goes with this scope.
    const std::unique_ptr<QChart> previous(chartViewStat->chart());
    chartViewStat->setChart(m_pie ? pieChart() : columnChart());
    // What the chart says, for screen readers (a chart is only drawn).
    chartViewStat->setAccessibleName(m_title);
}

// Builds one bar set in the order of m_categories, with a column per category and each category's
// label on the bottom axis.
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
    // Keeps the ticks to about ten: for a highest count of 40 the interval is 4; for 5 it is 1.
    values->setTickInterval(std::max(1, (most + 9) / 10));
    chart->addAxis(values, Qt::AlignLeft);
    series->attachAxis(values);

    chart->setTitle(m_title);
    chart->legend()->setAlignment(Qt::AlignBottom);
    return chart;
}

// Duplicate IDs collapse in the set. An open query without a TiMuID column gives an empty set, not
// nullopt, so that case still counts as a listed scope.
std::optional<QSet<QString>> TfraModuleStat::listedIDs() const {
    const Query& list = dmMain->qryStat;
    if (!list.active())
        return std::nullopt;
    QSet<QString> ids;
    const int column = list.fieldIndex(QStringLiteral("TiMuID"));
    for (int row = 0; column >= 0 && row < list.recordCount(); ++row)
        ids.insert(list.value(row, column).toString());
    return ids;
}

QChart* TfraModuleStat::reviewChart() {
    // The code below expects graded to hold days entries with the oldest first and today last, and
    // due to hold days entries starting with today.
    constexpr int days = ReviewDays;
    ReviewStore store(dmMain->conMain);
    const QDateTime now = clock();
    const std::optional<QSet<QString>> listed = listedIDs();
    const QSet<QString>* scope = listed ? &*listed : nullptr;
    // scope stays null when nothing is listed, which the title reports as 全部题目.
    const QList<std::array<int, 4>> graded = store.gradesPerDay(now, days, scope);
    const QList<int> due = store.dueForecast(now, days, scope);
    m_pie = barItemChartType->checkedId() == 1;
    // The share is printed as a percentage with one decimal: 0.125 gives 12.5.
    m_title = QStringLiteral("复习记录与到期预告（重来占比：%1%）")
                  .arg(QString::number(store.againShare(scope) * 100.0, 'f', 1));
    // The grades of the span, for the pie and the tool tips.
    m_categories.clear();
    // Four categories, one per grade 1 to 4, each summed over every graded day.
    for (int g = 0; g < 4; ++g) {
        int count = 0;
        for (const std::array<int, 4>& day : graded)
            count += day[g];
        m_categories.append({ReviewGradeName(ReviewGrade(g + 1)), count});
    }
    const QString what =
        listed ? QStringLiteral("错题库列出的 %1 题").arg(listed->size()) : QStringLiteral("全部题目");
    // Anki's colours: the grades from red to blue, what falls due in grey.
    const QColor colours[] = {QColor(0xd3, 0x2f, 0x2f), QColor(0xf5, 0x7c, 0x00), QColor(0x38, 0x8e, 0x3c),
                              QColor(0x19, 0x76, 0xd2), QColor(0x9e, 0x9e, 0x9e)};
    // The pie takes the four grade categories. Its slices use the first four colours in grade
    // order, and the grey is left for the columns of questions falling due.
    if (m_pie) {
        QChart* chart = pieChart();
        if (auto* pie = qobject_cast<QPieSeries*>(chart->series().value(0)))
            for (int g = 0; g < int(pie->count()); ++g)
                pie->slices()[g]->setColor(colours[g]);
        chart->setTitle(m_title + QStringLiteral("<br>%1：过去 %2 天的评分").arg(what).arg(days));
        return chart;
    }

    // As Anki draws it: one column per day over a dated axis, the past days' gradings stacked by
    // grade, then the questions falling due; today carries both.
    const QDate today = now.toLocalTime().date();
    auto* series = new QStackedBarSeries;
    QList<QBarSet*> sets;
    for (int g = 0; g < 4; ++g)
        sets << new QBarSet(ReviewGradeName(ReviewGrade(g + 1)));
    sets << new QBarSet(QStringLiteral("到期"));
    int most = 0;
    // With 30 days, i runs from -29 to 29: 59 columns at indices 0 to 58. Today (i = 0) sits at
    // index 29 and takes graded[29] and due[0]; past days have no due part, and future days have
    // no grades.
    for (int i = 1 - days; i < days; ++i) {
        const std::array<int, 4> grades = i <= 0 ? graded[i + days - 1] : std::array<int, 4>{};
        const int coming = i >= 0 ? due[i] : 0;
        for (int g = 0; g < 4; ++g)
            *sets[g] << grades[g];
        *sets[4] << coming;
        // most is the tallest stacked column, grades and due together.
        most = std::max(most, grades[0] + grades[1] + grades[2] + grades[3] + coming);
    }
    series->setBarWidth(0.8);
    for (int k = 0; k < int(sets.size()); ++k) {
        sets[k]->setColor(colours[k]);
        sets[k]->setBorderColor(colours[k]);
        series->append(sets[k]);
    }
    auto* chart = new QChart;
    chart->addSeries(series);
    // Columns stand at 0, 1, 2…: a date under every seventh day from today on either side, as
    // sixty dates do not fit under sixty narrow columns.
    auto* dates = new QCategoryAxis;
    dates->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // In C++ a negative multiple of 7 also gives remainder 0, so labels stand at -28, -21 … 0 …
    // 28: nine dates, with 今天 at index 29.
    for (int i = 1 - days; i < days; ++i)
        if (i % 7 == 0)
            dates->append(i == 0 ? QStringLiteral("今天") : today.addDays(i).toString(QStringLiteral("M/d")),
                          i + days - 1);
    // Half a step beyond the first and last column indices (0 and 58), so both end columns show
    // whole.
    dates->setRange(-0.5, 2 * days - 1.5);
    chart->addAxis(dates, Qt::AlignBottom);
    series->attachAxis(dates);
    auto* values = new QValueAxis;
    // Whole questions only: at most ten steps of a whole number.
    values->setRange(0, std::max(1, most));
    values->setLabelFormat(QStringLiteral("%d"));
    values->setTickType(QValueAxis::TicksDynamic);
    // With the anchor at 0, ticks fall on multiples of the interval: a tallest column of 23 gives
    // ticks 0, 3, 6 … 21.
    values->setTickAnchor(0);
    values->setTickInterval(std::max(1, (most + 9) / 10));
    chart->addAxis(values, Qt::AlignLeft);
    series->attachAxis(values);
    chart->setTitle(m_title +
                    QStringLiteral("<br>%1：过去 %2 天的评分，未来 %2 天的到期").arg(what).arg(days));
    chart->legend()->setAlignment(Qt::AlignBottom);
    return chart;
}

// Captions come from StatCounts::PieCaption with the category total, which is 0 when every count
// is 0. No categories give an empty series.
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
