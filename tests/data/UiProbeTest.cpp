// What the UI probe reports of a small window: widgets with their text, state and place on screen,
// the visible items of a view with their ticks, the tabs of a tab bar; nothing of hidden widgets;
// and the file it writes only when asked.
#include "ui/UiProbe.h"
#include "common/TestSupport.h"

#include <QCheckBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {
// Keeps the snapshot entries whose "class" is exactly cls, in snapshot order; list items and tabs
// come under the class names "item" and "tab", so this one filter finds them too.
QList<QJsonObject> entries(const QJsonArray& snapshot, const QString& cls) {
    QList<QJsonObject> found;
    for (const QJsonValue& v : snapshot)
        if (v.toObject()["class"].toString() == cls)
            found << v.toObject();
    return found;
}

// A window with a shown button, a ticked check box, a hidden button, a list of two tickable items
// and a bar of two tabs.
struct SmallWindow {
    SmallWindow() {
        window.setWindowTitle("小窗口");
        auto* layout = new QVBoxLayout(&window);
        button = new QPushButton("确定");
        check = new QCheckBox("层级");
        check->setChecked(true);
        hidden = new QPushButton("看不见");
        list = new QListWidget;
        list->setObjectName("list");
        for (const char* text : {"选择", "填空"}) {
            auto* item = new QListWidgetItem(QString::fromUtf8(text), list);
            item->setCheckState(Qt::Unchecked);
        }
        // Only the second item is ticked, so the test can tell a ticked item from an unticked one.
        list->item(1)->setCheckState(Qt::Checked);
        tabs = new QTabBar;
        tabs->addTab("目录");
        tabs->addTab("计划");
        // The casts give the initializer list one element type; the widgets differ in type.
        for (QWidget* w :
             {static_cast<QWidget*>(button), static_cast<QWidget*>(check), static_cast<QWidget*>(hidden),
              static_cast<QWidget*>(list), static_cast<QWidget*>(tabs)})
            layout->addWidget(w);
        // Hidden before the window is shown, so this button is never on screen.
        hidden->hide();
        window.show();
        // Screen positions only hold once the window is exposed, and the tests compare them with
        // mapToGlobal.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    QWidget window;
    QPushButton *button, *hidden;
    QCheckBox* check;
    QListWidget* list;
    QTabBar* tabs;
};
} // namespace

TEST(UiProbe, ReportsVisibleWidgetsItemsAndTabsWhereTheyAreOnScreen) {
    SmallWindow w;
    const QJsonArray snapshot = UiProbe::snapshot();

    const auto buttons = entries(snapshot, "QPushButton");
    ASSERT_EQ(buttons.size(), 1); // the hidden one is left out
    EXPECT_EQ(buttons[0]["text"].toString(), "确定");
    EXPECT_EQ(buttons[0]["window"].toString(), "小窗口");
    // The probe reports screen coordinates, so the expected rect is the button's corner mapped to
    // global coordinates.
    const QRect onScreen(w.button->mapToGlobal(QPoint(0, 0)), w.button->size());
    EXPECT_EQ(QRect(buttons[0]["x"].toInt(), buttons[0]["y"].toInt(), buttons[0]["w"].toInt(),
                    buttons[0]["h"].toInt()),
              onScreen);

    const auto checks = entries(snapshot, "QCheckBox");
    ASSERT_EQ(checks.size(), 1);
    EXPECT_TRUE(checks[0]["checked"].toBool());

    const auto items = entries(snapshot, "item");
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]["text"].toString(), "选择");
    EXPECT_FALSE(items[0]["checked"].toBool());
    EXPECT_TRUE(items[1]["checked"].toBool());
    // An item carries the object name of its view in "name".
    EXPECT_EQ(items[1]["name"].toString(), "list");
    const QRect second = w.list->visualItemRect(w.list->item(1));
    // Item rects are relative to the list's viewport, so the expected y is mapped through the
    // viewport, not through the list itself.
    EXPECT_EQ(items[1]["y"].toInt(), w.list->viewport()->mapToGlobal(second.topLeft()).y());

    const auto tabs = entries(snapshot, "tab");
    ASSERT_EQ(tabs.size(), 2);
    EXPECT_EQ(tabs[1]["text"].toString(), "计划");
    EXPECT_EQ(tabs[1]["x"].toInt(), w.tabs->mapToGlobal(w.tabs->tabRect(1).topLeft()).x());
}

TEST(UiProbe, WritesItsFileOnlyWhenAsked) {
    QTemporaryDir folder;
    const QString file = folder.filePath(QCoreApplication::applicationName() + ".json");
    // With the variable unset, installing adds no child to its parent.
    qunsetenv("QUIRE_UI_PROBE");
    QObject quiet;
    UiProbe::installFromEnvironment(&quiet);
    EXPECT_TRUE(quiet.children().isEmpty());

    qputenv("QUIRE_UI_PROBE", folder.path().toUtf8());
    QObject asked;
    UiProbe::installFromEnvironment(&asked);
    // The variable is unset right after installing, yet the file appears in the folder, so the
    // probe keeps the folder it read at install time.
    qunsetenv("QUIRE_UI_PROBE");
    SmallWindow w;
    // Events are processed on each poll, for up to 5000 ms, because the file only appears while
    // the event loop runs.
    ASSERT_TRUE(PollUntil(
        [&] {
            QCoreApplication::processEvents();
            return QFile::exists(file);
        },
        5000));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
    // The written file holds the widget array under "widgets", while snapshot() returns the array
    // itself.
    EXPECT_FALSE(entries(root["widgets"].toArray(), "QPushButton").isEmpty());
}
