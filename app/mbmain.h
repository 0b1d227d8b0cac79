#ifndef VELLUMAR_APP_MBMAIN_H
#define VELLUMAR_APP_MBMAIN_H

#include <QMenuBar>

QT_BEGIN_NAMESPACE
class QAction;
class QMainWindow;
QT_END_NAMESPACE

// The program's one menu bar: File, Edit and Help. It holds no command logic: every menu
// and item carries its name as objectName(), and the application, each window and single
// controls bind their handlers to those names (platform/commands.h).
//
// The bar itself is the application's menu bar (the global bar on macOS) and is never
// placed in a window. Each main window shows it through ShowIn(), a bar of its own that
// holds the very same menus; so removing an item from a menu removes it in every window.
class mbMain : public QMenuBar
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(mbMain)

public:
    // The shared bar; the first call builds it.
    static mbMain *Instance();

    // Gives window a menu bar showing this bar's menus.
    void ShowIn(QMainWindow *window) const;

    // The menu (as its menuAction()) or item named name at any depth; nullptr when none.
    QAction *Item(const QString &name) const;

    virtual void FileMenu();
    virtual void EditMenu();
    virtual void HelpMenu();

private:
    mbMain();
};

#endif // VELLUMAR_APP_MBMAIN_H
