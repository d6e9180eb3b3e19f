#pragma once

#include "core/Connection.h"
#include "core/Notebook.h"
#include "core/Query.h"

#include <QObject>
#include <QStringListModel>

// The data module: the two connections, the shared queries and the shared drop-down lists.
// One instance, dmMain, lives for the whole run.
class TdmMain : public QObject {
    Q_OBJECT
public:
    // Runs the creation steps: program folder, configuration, skin, constant lists, database.
    // An error in the skin step is shown and the remaining steps are skipped.
    explicit TdmMain(const QString& appFolder = {}, QObject* parent = nullptr);
    // Writes the configuration: the only time the file is written.
    ~TdmMain() override;

    // The open notebook; the design's two connections are its own.
    Notebook notebook{QStringLiteral("conMain"), QStringLiteral("conImport")};
    Connection& conMain = notebook.connection();
    Connection& conImport = notebook.importConnection();
    Query qryJieGou{conMain};
    Query qryFenLei{conMain};
    Query qryJiHua{conMain};
    Query qryModule{conMain};
    Query qryStat{conMain};
    Query qryImport_FenLei{conImport};

    QStringListModel cbbItemYuanYin;
    QStringListModel cbbItemTiXing;
    QStringListModel cbbItemNianJi;
    QStringListModel cbbItemXueQi;
    QStringListModel cbbItemXueKe;

    void InitConsts();
    // Applies the style sheet Custom/<skin> (the pupil's copy first) and remembers the name; throws when
    // unreadable.
    void LoadSkin(const QString& skinName);
    QString configFileName() const;
    // False when the configuration could not be written; the reason is in lastSaveError().
    bool saveConfiguration();
    QString lastSaveError() const { return m_saveError; }
    // Turns the writing at destruction off (a second copy or a relaunch must not write).
    void setSaveOnDestroy(bool save) { m_saveOnDestroy = save; }

private:
    void createSteps();
    QString m_saveError;
    bool m_saveOnDestroy = true;
};

// The program's data module, set while one exists.
extern TdmMain* dmMain;
// The data module's notebook; throws DbError while there is no data module.
Notebook& MainNotebook();
