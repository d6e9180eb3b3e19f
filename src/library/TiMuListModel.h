#pragma once

#include "core/QueryTableModel.h"

#include <QHash>
#include <optional>

// The question list's columns over qryModule: the fields of the list statement, the row number and
// the buttons column, the next review day, then the check column. Level, keywords, reason and type are edited
// in place: an edit goes into the dataset's current record and is written when the record is posted (the
// level at once).
class TiMuListModel : public QueryTableModel {
    Q_OBJECT
public:
    enum Column {
        colTiMuID = 0,
        colJieGouID,
        colXH,
        colOperate,
        colChuCuo,
        colDescription,
        colBeiZhu,
        colTiXing,
        colFenShu,
        colPosID,
        colRowID,
        colXiaCiFuXi, // 下次复习: the day the question is due for review, or 新
        colSel,       // the check column, appended after the fields
    };
    static constexpr int MinLevel = 1;
    static constexpr int MaxLevel = 1000;

    explicit TiMuListModel(Query& query, QObject* parent = nullptr);

    static bool isEditable(int column);
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    // The due day of every scheduled question, read once after each reload of the list.
    const QHash<QString, QString>& dueDays() const;
    mutable std::optional<QHash<QString, QString>> m_dueDays;
};
