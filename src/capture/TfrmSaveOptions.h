#pragma once

#include <QDialog>
#include <memory>

class DirectoryTreeModel;
class DirectoryTreeView;
class Query;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

// "保存选项": where new questions go. Grade, semester and subject name the category (created in
// FenLei on OK when it does not exist yet); a directory of its tree is chosen, added or renamed.
class TfrmSaveOptions : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSaveOptions(QWidget* parent = nullptr);
    ~TfrmSaveOptions() override;

    QString JieGouID() const { return FJieGouID; }
    QString oFenLeiID; // the configured category when the dialog was made

    // The category of the three combo texts; a fresh ID when there is none yet.
    QString GetFenLeiID();
    void GetJieGouData(const QString& FenLeiID);
    void HandleFenLei();

    QComboBox* cbbNianJi;
    QComboBox* cbbXueQi;
    QComboBox* cbbXueKe;
    QPushButton* btnNewNianJi;
    QPushButton* btnNewXueQi;
    QPushButton* btnNewXueKe;
    QPushButton* btnAddDir;
    QPushButton* btnAddSubDir;
    QPushButton* btnEditDir;
    QLineEdit* btnEdtFindMuLu;
    QToolButton* btnFindClear; // index 0 of the search box
    QToolButton* btnFind;      // index 1, the default
    DirectoryTreeView* treeLstMuLu;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    Query* directories() const { return m_query.get(); }
    DirectoryTreeModel* treeModel() const { return m_model.get(); }
    // The focused directory's key; empty when none.
    QString focusedKey() const;

    void AddDir(int tag); // 0: beside the focused directory, 1: below it
    void EditDir();
    void NewListItem(QComboBox* box);
    void FindDir();
    void btnOKClick();
    void btnCancelClick();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void attachComboHandlers();
    void focusKey(const QString& key);
    // After a change stored through the notebook: the dataset again, focused on that directory.
    void showDirectory(const QString& key);

    QString FJieGouID;
    bool Finding = false;
    std::unique_ptr<Query> m_query;
    std::unique_ptr<DirectoryTreeModel> m_model;
    bool m_shownOnce = false;
};

// Asks where to store; the chosen directory's JieGouID, or empty when cancelled.
QString SelectSaveDestination(QWidget* parent = nullptr);
