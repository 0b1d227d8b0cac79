#include "app/mbmain.h"

#include "platform/commands.h"
#include "platform/menuitems.h"

#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>

using Platform::MenuItemKind;

namespace {

struct Entry
{
    const char *name;
    MenuItemKind kind;
    const char *caption; // "-" makes a separator
    const char *shortcut;
};

constexpr Entry FileEntries[] = {
    {"FileOpen", MenuItemKind::Ordinary, "Open...", "Ctrl+O"},
    {"UntitledSeparator1", MenuItemKind::Ordinary, "-", ""},
    {"FileClose", MenuItemKind::Ordinary, "Close", "Ctrl+W"},
    {"FileQuit", MenuItemKind::Quit, "E&xit", ""},
};

constexpr Entry EditEntries[] = {
    {"EditUndo", MenuItemKind::Ordinary, "&Undo", "Ctrl+Z"},
    {"EditSeparator1", MenuItemKind::Ordinary, "-", ""},
    {"EditCut", MenuItemKind::Ordinary, "Cu&t", "Ctrl+X"},
    {"EditCopy", MenuItemKind::Ordinary, "&Copy", "Ctrl+C"},
    {"EditPaste", MenuItemKind::Ordinary, "&Paste", "Ctrl+V"},
    {"EditClear", MenuItemKind::Ordinary, "&Delete", ""},
    {"EditSeparator2", MenuItemKind::Ordinary, "-", ""},
    {"EditSelectAll", MenuItemKind::Ordinary, "Select &All", "Ctrl+A"},
};

constexpr Entry HelpEntries[] = {
    {"HelpAbout", MenuItemKind::ApplicationMenu, "About Vellumar", ""},
    {"HelpDonate", MenuItemKind::ApplicationMenu, "Donate a Coffee...", ""},
    {"UntitledSeparator0", MenuItemKind::ApplicationMenu, "-", ""},
    {"HelpCheckforUpdates", MenuItemKind::ApplicationMenu, "Check for Updates", ""},
};

mbMain *sharedBar = nullptr;

QMenu *directMenu(const QMenuBar *bar, const QString &name)
{
    const QList<QAction *> menus = bar->actions();
    for (QAction *menu : menus) {
        if (menu->objectName() == name)
            return menu->menu();
    }
    return nullptr;
}

template<std::size_t N>
void buildMenu(QMenuBar *bar, const char *name, const char *caption, const Entry (&entries)[N])
{
    const QString menuName = QString::fromLatin1(name);
    auto *menu = new QMenu(QString::fromUtf8(caption), bar);
    menu->setObjectName(menuName);
    menu->menuAction()->setObjectName(menuName);
    bar->addMenu(menu);

    for (const Entry &entry : entries) {
        auto *item = new QAction(menu);
        item->setObjectName(QString::fromLatin1(entry.name));
        item->setMenuRole(Platform::menuRoleFor(entry.kind));
        if (qstrcmp(entry.caption, "-") == 0) {
            item->setSeparator(true);
        } else {
            item->setText(QString::fromUtf8(entry.caption));
            item->setShortcut(QKeySequence(QString::fromLatin1(entry.shortcut), QKeySequence::PortableText));
        }
        directMenu(bar, menuName)->addAction(item);
    }
    Platform::routeMenu(menu);
}

} // namespace

mbMain::mbMain()
{
    FileMenu();
    EditMenu();
    HelpMenu();
}

mbMain *mbMain::Instance()
{
    // Published only once it is whole: a bar whose building failed is not kept, so the
    // next request builds it afresh.
    if (!sharedBar)
        sharedBar = new mbMain;
    return sharedBar;
}

void mbMain::FileMenu()
{
    buildMenu(this, "FileMenu", "&File", FileEntries);
}

void mbMain::EditMenu()
{
    buildMenu(this, "EditMenu", "&Edit", EditEntries);
}

void mbMain::HelpMenu()
{
    buildMenu(this, "HelpMenu", "Help", HelpEntries);
}

void mbMain::ShowIn(QMainWindow *window) const
{
    auto *bar = new QMenuBar(window);
    bar->addActions(actions());
    window->setMenuBar(bar);
}

QAction *mbMain::Item(const QString &name) const
{
    return Platform::findMenuItem(this, name);
}
