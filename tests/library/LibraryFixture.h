#pragma once

#include "common/TestSupport.h"
#include "core/NavQuery.h"
#include "ui/TdmMain.h"

#include <QMessageBox>
#include <QStringList>
#include <gtest/gtest.h>

// A fresh notebook with a small library:
//   category F1 高二下学期数学 (高二, 下学期, 数学): D1 (children D1a, D1b), D2
//   category F2 高一上学期物理 (高一, 上学期, 物理): E1
//   category F3 空分类: no directory
//   questions q1, q2, q3 in D1 (PosID p1 < p2 < p3), q4 in D1a, q5 in D1b, q6 in D2, q7 in E1
//   plans P1 = q1, q2 and P2 = q2, q6
// The configuration points at F1 and D1, all categories shown.
class LibraryFixture : public ::testing::Test {
protected:
    LibraryFixture();

    static void addFenLei(const QString& id, const QString& name, const QString& nianJi = {},
                          const QString& xueQi = {}, const QString& xueKe = {});
    static void addJieGou(const QString& id, const QString& pid, const QString& fenLeiID,
                          const QString& name);
    // Returns the question's number (rowid).
    static qint64 addTiMu(const QString& id, const QString& jieGouID, const QString& posID, int level = 1,
                          const QString& tiXing = {}, const QString& beiZhu = {},
                          const QString& description = {});
    static void addJiHua(const QString& id, const QString& name, const QString& ids,
                         const QString& riQi = "2024-01-01");

    // The TiMuIDs a statement lists, in its order.
    static QStringList idsOf(const SqlStatement& statement);
    static QStringList listed(const NavSelection& selection) { return idsOf(NavQuery::TiMuList(selection)); }
    static QVariant scalar(const QString& sql, const QVariantList& params = {});
    static int count(const QString& table);
    static qint64 rowidOf(const QString& tiMuID);

    TestProgramFolder folder;
    TdmMain dm{folder.path()};
};

// Types the text into the next input box and presses OK (or cancels with empty text); its default
// goes to *defaultText when given.
void AnswerInput(const QString& text, QString* defaultText = nullptr);
