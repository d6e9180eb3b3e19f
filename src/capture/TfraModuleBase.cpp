/*
 * Builds the common frame of a module: a tool bar with text under its icons sits above a content
 * widget with no margins, which each module fills through contentLayout(). addModuleAction gathers
 * the module's actions in actlstModule. PopupGuard brackets a dialog between the OnPopupStart and
 * OnPopupEnd callbacks, and calls each one only when it is set.
 */
#include "capture/TfraModuleBase.h"

#include <QAction>
#include <QToolBar>
#include <QVBoxLayout>

TfraModuleBase::TfraModuleBase(QWidget* parent) : QWidget(parent) {
    barModuleBase = new QToolBar(QStringLiteral("工具栏"), this);
    barModuleBase->setObjectName(QStringLiteral("barModuleBase"));
    barModuleBase->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_content = new QWidget(this);
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(barModuleBase);
    layout->addWidget(m_content, 1);
}

// The action is a child of the module, so Qt deletes it with the frame. The tag is kept as the
// action's data, and an empty key sequence leaves the action without a shortcut.
QAction* TfraModuleBase::addModuleAction(const QString& caption, int tag, const QKeySequence& shortcut) {
    auto* action = new QAction(caption, this);
    action->setData(tag);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    actlstModule << action;
    return action;
}

TfraModuleBase::PopupGuard::PopupGuard(TfraModuleBase& module) : m_module(module) {
    if (m_module.OnPopupStart)
        m_module.OnPopupStart();
}

// The destructor runs on every exit from the guard's scope, including unwinding after an
// exception, so an OnPopupStart call is matched by an OnPopupEnd call whenever that callback is
// set.
TfraModuleBase::PopupGuard::~PopupGuard() {
    if (m_module.OnPopupEnd)
        m_module.OnPopupEnd();
}
