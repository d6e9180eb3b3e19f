#pragma once

#include <QWidget>
#include <functional>

class QActionGroup;
class QToolBar;
class QVBoxLayout;

// The base frame of the five modules: a tool bar ("工具栏"), an action list, and the two events by
// which a module tells its host that it opens a dialog or popup and has closed it again (the host
// switches the global hotkeys off and on around it).
class TfraModuleBase : public QWidget {
    Q_OBJECT
public:
    explicit TfraModuleBase(QWidget* parent = nullptr);

    QToolBar* barModuleBase;      // the docked tool bar of the module
    QList<QAction*> actlstModule; // the module's actions, in creation order
    // The area below the tool bar where a module puts its own content.
    QWidget* contentArea() const { return m_content; }
    QVBoxLayout* contentLayout() const { return m_contentLayout; }

    std::function<void()> OnPopupStart;
    std::function<void()> OnPopupEnd;

    // Adds an action to the action list with its tag kept as the action's data.
    QAction* addModuleAction(const QString& caption, int tag = 0, const QKeySequence& shortcut = {});

    // Raises OnPopupStart now and OnPopupEnd when the guard ends, also when an error ends it.
    class PopupGuard {
    public:
        explicit PopupGuard(TfraModuleBase& module);
        ~PopupGuard();
        PopupGuard(const PopupGuard&) = delete;
        PopupGuard& operator=(const PopupGuard&) = delete;

    private:
        TfraModuleBase& m_module;
    };

private:
    QWidget* m_content;
    QVBoxLayout* m_contentLayout;
};
