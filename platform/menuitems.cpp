#include "platform/menuitems.h"

#include <QMenu>
#include <QWidget>

namespace Platform {

QAction::MenuRole menuRoleFor(MenuItemKind kind)
{
    switch (kind) {
    case MenuItemKind::ApplicationMenu:
        return QAction::ApplicationSpecificRole;
    case MenuItemKind::Quit:
        return QAction::QuitRole;
    case MenuItemKind::Ordinary:
        break;
    }
    // Not Qt's default TextHeuristicRole: on macOS that would move items by their caption.
    return QAction::NoRole;
}

MenuItemKind menuItemKind(const QAction *item)
{
    switch (item->menuRole()) {
    case QAction::ApplicationSpecificRole:
        return MenuItemKind::ApplicationMenu;
    case QAction::QuitRole:
        return MenuItemKind::Quit;
    default:
        return MenuItemKind::Ordinary;
    }
}

QAction *findMenuItem(const QWidget *barOrMenu, const QString &name)
{
    if (!barOrMenu)
        return nullptr;
    const QList<QAction *> items = barOrMenu->actions();
    for (QAction *item : items) {
        if (item->objectName() == name)
            return item;
    }
    for (QAction *item : items) {
        if (QAction *found = findMenuItem(item->menu(), name))
            return found;
    }
    return nullptr;
}

void removeMenuItem(QAction *item)
{
    // Deleting the action takes it out of every widget it was added to, so no menu bar
    // that shares the menu keeps a stale entry.
    delete item;
}

} // namespace Platform
