#pragma once

#include "capture/TfraModuleBase.h"

#include <QStringList>

class QPushButton;

// The library module: navigation panel, question list and preview.
class TfraModuleList : public TfraModuleBase {
    Q_OBJECT
public:
    explicit TfraModuleList(QWidget* parent = nullptr);

    void InitModuleLayout();

    std::function<void(const QStringList& ids)> OnBatchProcess;
    // The export job: question IDs in export order and the export options (bit n for block n).
    std::function<void(const QStringList& items, quint16 options)> OnExportData;
    std::function<void()> OnStat;
    std::function<void()> OnEditCurTiMu; // raised by the question list

    void setLeftHand(bool left) { m_leftHand = left; }
    bool leftHand() const { return m_leftHand; }
    void setAllFenLei(bool all) { m_allFenLei = all; }
    bool allFenLei() const { return m_allFenLei; }
    void ReloadFenLei();
    void RefreshPreview();
    void setListHeight(int height) { m_listHeight = height; }
    int listHeight() const { return m_listHeight; }
    // Detaches the navigation tree's focused-node handler before the shared queries close.
    void DetachNavigation();

    // The navigation's number page (tsBianHao) is the active one.
    bool isBianHaoPageActive() const { return m_bianHaoActive; }
    void setBianHaoPageActive(bool active) { m_bianHaoActive = active; }
    QPushButton* btnFind;
    QPushButton* btnClear;

private:
    bool m_leftHand = false;
    bool m_allFenLei = false;
    bool m_bianHaoActive = false;
    int m_listHeight = 0;
};
