/*
 * Builds the shared test library in each fixture's constructor: it empties the starter directory
 * and category tables, inserts categories, directories, questions and plans through parameterized
 * ExecSQL, then points the configuration at F1 and D1. The static helpers read the notebook back.
 * idsOf walks a query's TiMuID column, scalar goes through the main data module's connection, and
 * count and rowidOf build on scalar. AnswerInput arms WhenModalOpens so that the next modal input
 * box is filled and closed without a user.
 */
#include "LibraryFixture.h"

#include "core/DataAccess.h"
#include "core/Query.h"
#include "core/TIniOptions.h"
#include "ui/TfrmMyInputBox.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>

// Member initialization runs before this body, so folder and dm already exist when the SQL below
// runs.
LibraryFixture::LibraryFixture() {
    // The ready-made database's starter rows are not part of this library.
    ExecSQL("delete from JieGou");
    ExecSQL("delete from FenLei");
    addFenLei("F1", "高二下学期数学", "高二", "下学期", "数学");
    addFenLei("F2", "高一上学期物理", "高一", "上学期", "物理");
    addFenLei("F3", "空分类");
    // A PID of "-1" marks a top-level directory; the drop test expects this value back after a
    // directory is moved to the top.
    addJieGou("D1", "-1", "F1", "第一章 函数");
    addJieGou("D1a", "D1", "F1", "1.1 一次函数");
    addJieGou("D1b", "D1", "F1", "1.2 二次函数");
    addJieGou("D2", "-1", "F1", "第二章 数列");
    addJieGou("E1", "-1", "F2", "力学");
    // The level argument is stored in ChuCuo, and PosID orders the questions inside a directory.
    addTiMu("q1", "D1", "p1", 1, "选择", "计算错误", "函数 定义域");
    addTiMu("q2", "D1", "p2", 3, "填空", "概念不清", "值域");
    addTiMu("q3", "D1", "p3", 3, "选择", "计算错误", "Tom's 单调性");
    addTiMu("q4", "D1a", "p4");
    addTiMu("q5", "D1b", "p5");
    addTiMu("q6", "D2", "p6", 2);
    addTiMu("q7", "E1", "p7");
    // IDS holds single-quoted TiMuIDs joined by commas, the form the plan tests read back
    // unchanged.
    addJiHua("P1", "计划一", "'q1','q2'", "2024-02-01");
    addJiHua("P2", "计划二", "'q2','q6'", "2024-01-01");
    TIniOptions& o = IniOptions();
    o.ConstCurFenLeiID = "F1";
    o.ConstCurMuLuID = "D1";
    o.ConstCurNianJi = "高二";
    o.ConstCurXueQi = "下学期";
    o.ParamAllFenLei = true;
    o.ParamLeftHand = false;
}

void LibraryFixture::addFenLei(const QString& id, const QString& name, const QString& nianJi,
                               const QString& xueQi, const QString& xueKe) {
    ExecSQL("insert into FenLei (FenLeiID, MingCheng, NianJi, XueQi, XueKe) values (?,?,?,?,?)",
            {id, name, nianJi, xueQi, xueKe});
}

void LibraryFixture::addJieGou(const QString& id, const QString& pid, const QString& fenLeiID,
                               const QString& name) {
    ExecSQL("insert into JieGou (JieGouID, PID, FenLeiID, JieGou) values (?,?,?,?)",
            {id, pid, fenLeiID, name});
}

qint64 LibraryFixture::addTiMu(const QString& id, const QString& jieGouID, const QString& posID, int level,
                               const QString& tiXing, const QString& beiZhu, const QString& description) {
    // NeiRong_TiMu gets a generated body of "题目 " plus the ID, which the preview checks search
    // for.
    ExecSQL("insert into TiMu (TiMuID, JieGouID, PosID, ChuCuo, TiXing, BeiZhu, Description, NeiRong_TiMu) "
            "values (?,?,?,?,?,?,?,?)",
            {id, jieGouID, posID, level, tiXing, beiZhu, description, QStringLiteral("题目 %1").arg(id)});
    // Looks the rowid up by TiMuID, so the IDs must be unique; an ID with no row reads as a null
    // value and converts to 0.
    return rowidOf(id);
}

void LibraryFixture::addJiHua(const QString& id, const QString& name, const QString& ids,
                              const QString& riQi) {
    ExecSQL("insert into JiHua (JiHuaID, MingCheng, RiQi, IDS) values (?,?,?,?)", {id, name, riQi, ids});
}

QStringList LibraryFixture::idsOf(const SqlStatement& statement) {
    const auto q = OpenQuery(statement.sql, statement.params);
    QStringList ids;
    const int column = q->fieldIndex("TiMuID");
    // Reads every record by index through recordCount, so the result keeps the statement's own
    // order.
    for (int r = 0; r < q->recordCount(); ++r)
        ids << q->value(r, column).toString();
    return ids;
}

QVariant LibraryFixture::scalar(const QString& sql, const QVariantList& params) {
    // Goes through the global dmMain rather than the fixture's dm member.
    return dmMain->conMain.scalar(sql, params);
}

int LibraryFixture::count(const QString& table) {
    // The table name is concatenated into the SQL, so callers pass only fixed table names.
    return scalar("select count(*) from " + table).toInt();
}

qint64 LibraryFixture::rowidOf(const QString& tiMuID) {
    return scalar("select rowid from TiMu where TiMuID = ?", {tiMuID}).toLongLong();
}

void AnswerInput(const QString& text, QString* defaultText) {
    WhenModalOpens([text, defaultText](QWidget* w) {
        auto* input = qobject_cast<TfrmMyInputBox*>(w);
        // Any other modal widget is closed unanswered, so an unexpected dialog cannot block the
        // test.
        if (!input) {
            w->close();
            return;
        }
        // Captures the box's prefilled text before it is overwritten.
        if (defaultText)
            *defaultText = input->txtEdtContent->text();
        input->txtEdtContent->setText(text);
        // An empty answer presses Cancel instead of submitting empty text.
        if (text.isEmpty())
            input->btnCancel->click();
        else
            input->btnOK->click();
    });
}
