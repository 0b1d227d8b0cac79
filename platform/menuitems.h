#ifndef PLATFORM_MENUITEMS_H
#define PLATFORM_MENUITEMS_H

#include <QAction>
#include <QString>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace Platform {

// A menu item's kind, fixed when it is made. The application-menu kind is what macOS moves
// into the application menu; the quit kind quits the application when nothing handles it.
enum class MenuItemKind { Ordinary, ApplicationMenu, Quit };

QAction::MenuRole menuRoleFor(MenuItemKind kind);
MenuItemKind menuItemKind(const QAction *item);

// The item named name in a menu bar or menu, searched at every depth through the menus
// that hold it (a menu is found as its menuAction()); nullptr when no entry bears the name.
// An item removed from its menu is no longer found.
QAction *findMenuItem(const QWidget *barOrMenu, const QString &name);

// Takes item out of every menu and bar that shows it and deletes it.
void removeMenuItem(QAction *item);

} // namespace Platform

#endif // PLATFORM_MENUITEMS_H
