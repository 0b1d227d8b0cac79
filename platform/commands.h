#ifndef PLATFORM_COMMANDS_H
#define PLATFORM_COMMANDS_H

#include <QList>
#include <QString>

#include <functional>

QT_BEGIN_NAMESPACE
class QAction;
class QMenu;
class QObject;
class QWidget;
QT_END_NAMESPACE

namespace Platform {

// Menu commands are bound by the menu item's name. A handler returns true when it handled
// the command; false lets the command go on to the next owner.
using CommandHandler = std::function<bool()>;

// A binding lives as long as its window or control; binding a name again replaces it.
void bindAppCommand(const QString &itemName, CommandHandler handler);
void bindWindowCommand(QWidget *window, const QString &itemName, CommandHandler handler);
void bindControlCommand(QWidget *control, const QString &itemName, CommandHandler handler);
void unbindAppCommands();

// Offers a command, in this order, to: the focused widget and the widgets holding it up to
// its window (control bindings), the focused text widget's standard editing (EditUndo,
// EditCut, EditCopy, EditPaste, EditClear, EditSelectAll), the active window, and the
// application. True when one of them handled it. A handler's failure is held for the
// failure report and counts as handled.
bool dispatchCommand(const QString &itemName);

// Whether dispatchCommand would find someone to handle the command now: this is the
// automatic enabling of menu items.
bool canDispatchCommand(const QString &itemName);

// Makes choosing item (by menu or shortcut) dispatch the command named by its objectName(),
// and lets automatic enabling manage it. An unhandled quit-kind item quits the application.
// Every routed item is also added to each designed window, so its shortcut works in
// windows that show no menu bar.
void routeMenuItem(QAction *item);
// Routes every item of menu, and refreshes their enabling each time the menu opens.
void routeMenu(QMenu *menu);
QList<QAction *> routedMenuItems();

// Enables each routed item whose command would be handled now.
void refreshCommandEnabling();

} // namespace Platform

#endif // PLATFORM_COMMANDS_H
