// The road of a typical question, walked on a real X server against the built programs, started
// from a fresh copy of the output folder and driven only by key presses and mouse moves from
// xdotool: an exam page opened in the viewer, F2, a dragged rectangle and "完成", F4, key 1, a type
// and a reason, two marks, Ctrl+S into a directory, the library with its preview, a tick, Ctrl+E
// into the workspace and into a Word document, and the statistics page. The programs tell where
// their widgets are through the UI probe (QUIRE_UI_PROBE); every step leaves a screenshot, and with
// QUIRE_SCREENSHOT_DIR set the ones the README and the help document show are copied there.
#include "ZipEntries.h"
#include "common/TestSupport.h"
#include "core/DataAccess.h"
#include "core/Query.h"
#include "ui/TdmMain.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace {

void xdotool(const QStringList& args) {
    ProgramOutput(QStringLiteral("xdotool"), args);
}

// What a widget entry of the probe must have; empty fields match anything.
struct Match {
    QString cls = {}, name = {}, text = {};
    bool textContains = false;
    std::function<bool(const QJsonObject&)> also = {};
};

QRect rectOf(const QJsonObject& w) {
    return {w["x"].toInt(), w["y"].toInt(), w["w"].toInt(), w["h"].toInt()};
}

// The probe files the two programs write.
class Probe {
public:
    explicit Probe(QString folder) : m_folder(std::move(folder)) {}

    QJsonObject root(const QString& app) const {
        QFile f(m_folder + u'/' + app + QStringLiteral(".json"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(f.readAll()).object();
    }
    std::optional<QJsonObject> find(const QString& app, const Match& m) const {
        for (const QJsonValue& v : root(app)["widgets"].toArray()) {
            const QJsonObject w = v.toObject();
            const QString text = w["text"].toString();
            if ((!m.cls.isEmpty() && w["class"].toString() != m.cls) ||
                (!m.name.isEmpty() && w["name"].toString() != m.name) ||
                (!m.text.isEmpty() && (m.textContains ? !text.contains(m.text) : text != m.text)) ||
                (m.also && !m.also(w)) || w["w"].toInt() <= 0)
                continue;
            return w;
        }
        return std::nullopt;
    }
    QJsonObject waitFor(const QString& app, const Match& m, int ms = 20000) const {
        std::optional<QJsonObject> found;
        PollUntil([&] { return (found = find(app, m)).has_value(); }, ms);
        return found.value_or(QJsonObject());
    }
    QString modal(const QString& app) const { return root(app)["modal"].toString(); }

private:
    QString m_folder;
};

void click(const QJsonObject& w) {
    const QPoint c = rectOf(w).center();
    xdotool({"mousemove", QString::number(c.x()), QString::number(c.y()), "click", "1"});
    QThread::msleep(300);
}

void clickAt(QPoint p) {
    xdotool({"mousemove", QString::number(p.x()), QString::number(p.y()), "click", "1"});
    QThread::msleep(300);
}

// Presses at the first point, moves through a few steps to the last and releases there.
void drag(QPoint from, QPoint to) {
    xdotool({"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1"});
    for (int step = 1; step <= 5; ++step) {
        const QPoint p = from + (to - from) * step / 5;
        QThread::msleep(60);
        xdotool({"mousemove", QString::number(p.x()), QString::number(p.y())});
    }
    xdotool({"mouseup", "1"});
    QThread::msleep(400);
}

void key(const QString& keys) {
    xdotool({"key", keys});
    QThread::msleep(400);
}

// An exam page as a pupil has it open: a title, question 1 with its choices, question 2.
QImage examPage() {
    QImage page(1000, 700, QImage::Format_RGB32);
    page.fill(QColor(244, 239, 226));
    QPainter p(&page);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(QColor(40, 40, 40));
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(30);
    p.setFont(font);
    p.drawText(60, 80, QStringLiteral("高二数学 期中考试"));
    font.setPixelSize(24);
    p.setFont(font);
    p.drawText(60, 160, QStringLiteral("1. 已知函数 f(x)=x²-2ax+3，求 f(x) 在 [0,2] 上的最小值。"));
    p.drawText(60, 220, QStringLiteral("   A. 3     B. 3-a²     C. 7-4a     D. 以上都不对"));
    p.drawText(60, 330, QStringLiteral("2. 解不等式 |x-1| < 2。"));
    return page;
}
// Question 1 with its choices on the page above; narrow enough to fit the input module's view.
const QRect kQuestionOnPage(40, 118, 700, 130);

// The picture as a fit-to-window viewer shows it: scaled to fit, centred.
QRect shownPicture(const QRect& view, QSize picture) {
    const double scale =
        std::min(double(view.width()) / picture.width(), double(view.height()) / picture.height());
    const QSize shown(qRound(picture.width() * scale), qRound(picture.height() * scale));
    return {view.x() + (view.width() - shown.width()) / 2, view.y() + (view.height() - shown.height()) / 2,
            shown.width(), shown.height()};
}

QString documentText(const QString& docx) {
    QFile f(docx);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString xml = QString::fromUtf8(ZipEntries(f.readAll()).value(QStringLiteral("word/document.xml")));
    xml.replace(QStringLiteral("</w:p>"), QStringLiteral("\n"));
    xml.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    return xml;
}

class RoadOfAQuestion : public ::testing::Test {
protected:
    RoadOfAQuestion() : probe(probeDir.path()) {
        for (const char* program : {"quiredesk", "lumiscope"}) {
            const QString from = OutputDir() + u'/' + QString::fromLatin1(program);
            QFile::copy(from, folder.file(QString::fromLatin1(program)));
            QFile::setPermissions(folder.file(QString::fromLatin1(program)), QFile::permissions(from));
        }
        examFile = work.filePath(QStringLiteral("exam-page.png")); // typed into the file dialog;
        examPage().save(examFile);
        wordCopy = work.filePath(QStringLiteral("opened-by-word.docx"));
        fakeWord();
        shots = OutputDir() + QStringLiteral("/e2e-screenshots");
        QDir().mkpath(shots);

        env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", work.filePath("xdg-data"));
        env.insert("XDG_CONFIG_HOME", work.filePath("xdg-config"));
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("HOME", work.path());
        env.insert("TMPDIR", runtime.path()); // temporary files stay private to this walk as well
        env.insert("QUIRE_UI_PROBE", probeDir.path());
        env.remove("QT_QPA_PLATFORM");
    }
    void TearDown() override {
        if (HasFailure())
            screenshot("failure");
    }
    ~RoadOfAQuestion() override {
        if (quiredesk.state() != QProcess::NotRunning) {
            quiredesk.kill();
            quiredesk.waitForFinished(5000);
        }
        ProgramOutput("pkill", {"-f", folder.file("lumiscope")});
    }

    // The default application for Word documents is a script that keeps a copy of what it is given.
    void fakeWord() {
        QDir().mkpath(work.filePath("xdg-data/applications"));
        QDir().mkpath(work.filePath("xdg-config"));
        const QString script = work.filePath("word.sh");
        QFile s(script);
        s.open(QIODevice::WriteOnly);
        s.write(QStringLiteral("#!/bin/sh\ncp \"$1\" '%1'\n").arg(wordCopy).toUtf8());
        s.close();
        s.setPermissions(s.permissions() | QFile::ExeOwner);
        QFile d(work.filePath("xdg-data/applications/word.desktop"));
        d.open(QIODevice::WriteOnly);
        d.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=Word\nExec=%1 %f\nMimeType="
                               "application/vnd.openxmlformats-officedocument.wordprocessingml.document;\n")
                    .arg(script)
                    .toUtf8());
        QFile m(work.filePath("xdg-config/mimeapps.list"));
        m.open(QIODevice::WriteOnly);
        m.write("[Default Applications]\n"
                "application/vnd.openxmlformats-officedocument.wordprocessingml.document=word.desktop\n");
    }

    void screenshot(const QString& name, const QString& published = {}) {
        QThread::msleep(500); // the last repaint
        const QString file = shots + u'/' + name + QStringLiteral(".png");
        ProgramOutput("import", {"-window", "root", file});
        const QString target = qEnvironmentVariable("QUIRE_SCREENSHOT_DIR");
        if (!published.isEmpty() && !target.isEmpty()) {
            QFile::remove(target + u'/' + published);
            QFile::copy(file, target + u'/' + published);
        }
    }

    QString mainWindowId() const {
        return ProgramOutput("xdotool", {"search", "--onlyvisible", "--name", "^翠岚思笺错题本"})
            .section('\n', 0, 0);
    }

    TestProgramFolder folder;
    QTemporaryDir work, runtime, probeDir;
    Probe probe;
    QString examFile, wordCopy, shots;
    QProcessEnvironment env;
    QProcess quiredesk;
};

const QString Q = QStringLiteral("quiredesk");
const QString L = QStringLiteral("lumiscope");

TEST_F(RoadOfAQuestion, FromTheExamPageToTheNotebookTheWorkspaceWordTheChartAndAReview) {
    quiredesk.setProcessEnvironment(env);
    quiredesk.setWorkingDirectory(folder.path());
    quiredesk.start(folder.file("quiredesk"), {});
    ASSERT_TRUE(quiredesk.waitForStarted());

    // The tile screen.
    const QJsonObject inputTile = probe.waitFor(Q, {.name = "tileItemInput"});
    ASSERT_FALSE(inputTile.isEmpty()) << "no tile screen";
    QThread::msleep(1500); // the tile faces
    screenshot("01-tiles", "tile-screen.png");

    // The input module; "打开图片" (Ctrl+O) hands the exam page to the viewer.
    click(inputTile);
    ASSERT_FALSE(probe.waitFor(Q, {.name = "btnOpenImage"}).isEmpty());
    key("ctrl+o");
    const Match fileName{.name = "fileNameEdit",
                         .also = [](const QJsonObject& w) { return w["focus"].toBool(); }};
    ASSERT_FALSE(probe.waitFor(Q, fileName).isEmpty()) << "no file dialog";
    EXPECT_EQ(probe.modal(Q), "打开图片");
    // Qt's own dialog speaks Chinese too.
    EXPECT_FALSE(probe.find(Q, {.cls = "QPushButton", .text = "打开(&O)"}) == std::nullopt);
    EXPECT_FALSE(probe.find(Q, {.cls = "QLabel", .text = "查找范围："}) == std::nullopt);
    xdotool({"type", "--delay", "20", examFile});
    EXPECT_FALSE(probe.waitFor(Q, {.name = "fileNameEdit", .text = examFile}).isEmpty());
    key("Return");
    const QJsonObject view = probe.waitFor(L, {.cls = "ImageView"});
    QThread::msleep(1000);
    screenshot("02-viewer");
    ASSERT_FALSE(view.isEmpty()) << "the viewer shows nothing";

    // F2 freezes the screen; the question is dragged out and "完成" pressed.
    key("F2");
    ASSERT_TRUE(PollUntil([&] { return probe.modal(Q) == "frmCapture"; })) << "no capture window";
    QThread::msleep(500);
    const QRect page = shownPicture(rectOf(view), QSize(1000, 700));
    const double scale = double(page.width()) / 1000;
    const QRect dragged(page.topLeft() + kQuestionOnPage.topLeft() * scale, kQuestionOnPage.size() * scale);
    drag(dragged.topLeft(), dragged.bottomRight());
    const QJsonObject done = probe.waitFor(Q, {.cls = "QPushButton", .text = "完成"});
    ASSERT_FALSE(done.isEmpty());
    screenshot("03-capture", "capture.png");
    click(done);
    ASSERT_TRUE(PollUntil([&] { return probe.modal(Q).isEmpty(); }));

    // F4 brings the program back, maximized as it was, on the new question.
    key("F4");
    const QJsonObject picture = probe.waitFor(Q, {.name = "imgTiMu"});
    ASSERT_FALSE(picture.isEmpty()) << "F4 shows no question";
    ASSERT_TRUE(PollUntil([&] {
        return ProgramOutput("xprop", {"-id", mainWindowId(), "_NET_WM_STATE"})
            .contains("_NET_WM_STATE_MAXIMIZED_VERT");
    })) << "F4 did not bring the window back maximized";
    // The captured question is not saved yet, and its page says so.
    EXPECT_FALSE(probe.waitFor(Q, {.cls = "tab", .text = "题目1 *"}).isEmpty());

    // Key 1 bleaches (once the window has the keyboard); a type and a reason from their lists.
    ASSERT_TRUE(PollUntil([&] { return probe.root(Q)["active"].toString().startsWith("翠岚思笺错题本"); }));
    key("1");
    const QRect combo = rectOf(probe.waitFor(Q, {.name = "cbbTiXing"}));
    clickAt({combo.right() - 8, combo.center().y()});
    click(probe.waitFor(Q, {.cls = "item", .text = "选择"}));
    const QRect reason = rectOf(probe.waitFor(Q, {.name = "cbbYuanYin"}));
    clickAt({reason.right() - 8, reason.center().y()});
    click(probe.waitFor(Q, {.cls = "item", .text = "计算错误"}));
    EXPECT_FALSE(probe.waitFor(Q, {.name = "cbbTiXing", .text = "选择"}).isEmpty());
    EXPECT_FALSE(probe.waitFor(Q, {.name = "cbbYuanYin", .text = "计算错误"}).isEmpty());

    // Two marks on the picture, which the module shows at full size in the middle of its view: an
    // arrow at the question and a cover box over choices B and C.
    const QRect shown(rectOf(picture).center() - QPoint(dragged.width() / 2, dragged.height() / 2),
                      dragged.size());
    click(probe.waitFor(Q, {.cls = "QToolButton", .text = "绘制箭头"}));
    drag(shown.topLeft() + QPoint(shown.width() * 9 / 10, shown.height() * 5 / 6),
         shown.topLeft() + QPoint(shown.width() * 8 / 10, shown.height() / 2));
    click(probe.waitFor(Q, {.cls = "QToolButton", .text = "绘制挡板"}));
    drag(shown.topLeft() + QPoint(shown.width() * 14 / 100, shown.height() * 55 / 100),
         shown.topLeft() + QPoint(shown.width() * 42 / 100, shown.height() * 92 / 100));
    screenshot("04-input", "input-module.png");

    // Ctrl+S asks where: the starter directory; "保存成功！" follows.
    key("ctrl+s");
    ASSERT_TRUE(PollUntil([&] { return probe.modal(Q) == "保存选项"; })) << "no save dialog";
    click(probe.waitFor(Q, {.cls = "item", .text = "我的错题"}));
    screenshot("05-save", "save-dialog.png");
    click(probe.waitFor(Q, {.name = "btnOK"}));
    ASSERT_FALSE(probe.waitFor(Q, {.cls = "QLabel", .text = "保存成功！"}).isEmpty()) << "not saved";
    click(probe.waitFor(Q, {.cls = "QPushButton", .text = "确定"}));
    ASSERT_TRUE(PollUntil([&] { return probe.modal(Q).isEmpty(); }));
    EXPECT_FALSE(probe.waitFor(Q, {.cls = "tab", .text = "题目1"}).isEmpty())
        << "the saved page still has its mark";

    // The library lists it in that directory and previews it.
    click(probe.waitFor(Q, {.cls = "tab", .text = "错题库"}));
    const QJsonObject row = probe.waitFor(Q, {.cls = "item", .name = "bandViewTiMuList", .text = "计算错误"});
    ASSERT_FALSE(row.isEmpty()) << "the library does not list the question";
    EXPECT_FALSE(probe.find(Q, {.cls = "item", .name = "treeLstMuLu", .text = "我的错题"}) == std::nullopt);
    EXPECT_FALSE(probe.find(Q, {.cls = "item", .name = "bandViewTiMuList", .text = "选择"}) == std::nullopt);
    // Every page of the navigation panel can be reached without scrolling its tabs.
    const QRect nav = rectOf(probe.waitFor(Q, {.name = "pcNav"}));
    for (const char* page : {"目录", "计划", "分类", "编号", "查找"}) {
        const auto tab = probe.find(Q, {.cls = "tab", .text = QString::fromUtf8(page)});
        ASSERT_TRUE(tab.has_value()) << page;
        EXPECT_TRUE(nav.contains(rectOf(*tab))) << page;
    }
    screenshot("06-library", "library.png");

    // Ticked (a click in its tick cell) and Ctrl+E: "打印预览" fills the workspace.
    const Match tick{.cls = "item", .name = "bandViewTiMuList", .also = [](const QJsonObject& w) {
                         return w.contains("checked");
                     }};
    const Match ticked{.cls = "item", .name = "bandViewTiMuList", .also = [](const QJsonObject& w) {
                           return w["checked"].toBool();
                       }};
    click(probe.waitFor(Q, tick));
    ASSERT_FALSE(probe.waitFor(Q, ticked).isEmpty()) << "not ticked";
    key("ctrl+e");
    ASSERT_TRUE(PollUntil([&] { return probe.modal(Q) == "输出选项"; })) << "no export options";
    for (const char* block : {"层级", "错误原因", "题型"}) {
        const QJsonObject box = probe.waitFor(Q, {.cls = "QCheckBox", .text = QString::fromUtf8(block)});
        if (!box["checked"].toBool())
            click(box);
    }
    click(probe.waitFor(Q, {.cls = "QPushButton", .text = "打印预览"}));
    ASSERT_FALSE(probe.waitFor(Q, {.name = "sRichEdtExport"}).isEmpty()) << "no workspace";
    screenshot("07-workspace", "workspace.png");

    // Back through the tile screen to the library, Ctrl+E and "输出到Word": the desktop's Word
    // application gets the file.
    click(probe.waitFor(Q, {.name = "btnDetailBack"}));
    click(probe.waitFor(Q, {.name = "tileItemList"}));
    ASSERT_FALSE(probe.waitFor(Q, {.cls = "item", .name = "bandViewTiMuList", .text = "计算错误"}).isEmpty());
    // The library keeps its ticks after the workspace.
    ASSERT_FALSE(probe.waitFor(Q, ticked).isEmpty()) << "the tick went with the workspace";
    key("ctrl+e");
    ASSERT_TRUE(PollUntil([&] { return probe.modal(Q) == "输出选项"; }));
    click(probe.waitFor(Q, {.cls = "QPushButton", .text = "输出到Word"}));
    ASSERT_TRUE(PollUntil([&] { return QFile::exists(wordCopy); })) << "Word was not given a document";
    const QString text = documentText(wordCopy);
    EXPECT_TRUE(text.contains(QStringLiteral("思札题目") + QDate::currentDate().toString("yyyy-MM-dd")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("1.(编号：1)层级：1；    题型：选择；    错误原因：计算错误；")))
        << text.toStdString();
    EXPECT_TRUE(QFile(wordCopy).size() > 2000); // the picture went in

    // The statistics page counts it.
    click(probe.waitFor(Q, {.cls = "QToolButton", .text = "统计图表"}));
    EXPECT_FALSE(probe.waitFor(Q, {.name = "chartViewStat", .text = "错题数量：1"}).isEmpty()) << "no count";
    screenshot("08-chart", "chart.png");

    // Review mode: the tile takes the new question into today's session; Space shows the answer and
    // the grades, 3 grades it 良好 and the summary counts it.
    click(probe.waitFor(Q, {.name = "btnDetailBack"}));
    click(probe.waitFor(Q, {.name = "tileItemReview"}));
    ASSERT_FALSE(probe.waitFor(Q, {.name = "lblProgress", .text = "今日 1 / 1"}).isEmpty()) << "no session";
    key("space");
    ASSERT_FALSE(probe.waitFor(Q, {.name = "btnGrade3"}).isEmpty()) << "no grades after Space";
    screenshot("09-review", "review.png");
    key("3");
    ASSERT_FALSE(probe
                     .waitFor(Q, {.name = "lblSummary",
                                  .also =
                                      [](const QJsonObject& w) {
                                          return w["text"].toString().startsWith(
                                              "本次复习 1 题，重来 0 次。");
                                      }})
                     .isEmpty())
        << "no summary";
    key("Escape");

    // A normal close writes the configuration; the notebook holds the question as saved.
    ProgramOutput("wmctrl", {"-i", "-c", mainWindowId()});
    ASSERT_TRUE(quiredesk.waitForFinished(20000)) << "quiredesk did not close";
    TdmMain dm(folder.path());
    dm.setSaveOnDestroy(false);
    auto q = OpenQuery("select t.TiXing, t.BeiZhu, t.ChuCuo, t.Pic_TiMu, j.JieGou from TiMu t "
                       "join JieGou j on j.JieGouID = t.JieGouID");
    ASSERT_EQ(q->recordCount(), 1);
    EXPECT_EQ(OpenQuery("select Reps from FuXi")->text("Reps"), "1") << "the grading was not stored";
    EXPECT_EQ(q->text("TiXing"), "选择");
    EXPECT_EQ(q->text("BeiZhu"), "计算错误");
    EXPECT_EQ(q->text("JieGou"), "我的错题");
    const QImage stored = QImage::fromData(q->field("Pic_TiMu").toByteArray());
    EXPECT_NEAR(stored.width(), dragged.width(), 3);
    EXPECT_NEAR(stored.height(), dragged.height(), 3);
    // Bleached: the paper tone is gone, only white, black and the smoothing between them remain.
    int paper = 0, dark = 0;
    for (int y = 0; y < stored.height(); ++y)
        for (int x = 0; x < stored.width(); ++x) {
            const QColor c = stored.pixelColor(x, y);
            paper += qAbs(c.red() - 244) < 6 && qAbs(c.green() - 239) < 6 && qAbs(c.blue() - 226) < 6;
            dark += c.lightness() < 100;
        }
    EXPECT_EQ(paper, 0);
    EXPECT_GT(dark, stored.width() * stored.height() / 100);
}

} // namespace
