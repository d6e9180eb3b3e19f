#pragma once

#include "data/QueryTableModel.h"

// The question list's columns over qryModule: the fields of the list statement, the row number and
// the buttons column, then the check column. Level, keywords, reason and type are edited in place:
// an edit goes into the dataset's current record and is written when the record is posted (the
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
        colSel, // the check column, appended after the fields
    };
    static constexpr int MinLevel = 1;
    static constexpr int MaxLevel = 1000;

    explicit TiMuListModel(Query& query, QObject* parent = nullptr);

    static bool isEditable(int column);
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
};
