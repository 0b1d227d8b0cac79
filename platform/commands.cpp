#include "platform/commands.h"

#include "platform/failurereport.h"
#include "platform/menuitems.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QWindow>

#include <optional>

namespace Platform {

namespace {

using HandlerTable = QHash<QString, CommandHandler>;

struct Bindings
{
    HandlerTable application;
    QHash<const QObject *, HandlerTable> owners; // windows and controls
    QList<QPointer<QAction>> routedItems;
    bool watchingFocus = false;
};

Bindings &bindings()
{
    static Bindings instance;
    return instance;
}

void bindOwner(QWidget *owner, const QString &itemName, CommandHandler handler)
{
    Q_ASSERT(owner);
    auto &owners = bindings().owners;
    if (!owners.contains(owner)) {
        QObject::connect(owner, &QObject::destroyed, owner,
                         [owner] { bindings().owners.remove(owner); });
    }
    owners[owner].insert(itemName, std::move(handler));
    refreshCommandEnabling();
}

const CommandHandler *findHandler(const QObject *owner, const QString &itemName)
{
    const auto &owners = bindings().owners;
    const auto table = owners.constFind(owner);
    if (table == owners.cend())
        return nullptr;
    const auto handler = table->constFind(itemName);
    return handler == table->cend() ? nullptr : &*handler;
}

// The focused widget and those holding it, up to (not including) its window.
QList<QWidget *> focusChain()
{
    QList<QWidget *> chain;
    for (QWidget *w = QApplication::focusWidget(); w && !w->isWindow(); w = w->parentWidget())
        chain.append(w);
    return chain;
}

// The standard editing of Qt's text widgets, as one table per widget kind.
enum class Edit { Undo, Cut, Copy, Paste, Clear, SelectAll };

bool editFromName(const QString &itemName, Edit *edit)
{
    static const QHash<QString, Edit> names = {
        {QStringLiteral("EditUndo"), Edit::Undo},   {QStringLiteral("EditCut"), Edit::Cut},
        {QStringLiteral("EditCopy"), Edit::Copy},   {QStringLiteral("EditPaste"), Edit::Paste},
        {QStringLiteral("EditClear"), Edit::Clear}, {QStringLiteral("EditSelectAll"), Edit::SelectAll},
    };
    const auto found = names.constFind(itemName);
    if (found == names.cend())
        return false;
    *edit = *found;
    return true;
}

bool clipboardHasText()
{
    return !QApplication::clipboard()->text().isEmpty();
}

bool canEdit(const QLineEdit *w, Edit edit)
{
    switch (edit) {
    case Edit::Undo: return !w->isReadOnly() && w->isUndoAvailable();
    case Edit::Cut:
    case Edit::Clear: return !w->isReadOnly() && w->hasSelectedText();
    case Edit::Copy: return w->hasSelectedText() && w->echoMode() == QLineEdit::Normal;
    case Edit::Paste: return !w->isReadOnly() && clipboardHasText();
    case Edit::SelectAll: return !w->text().isEmpty();
    }
    return false;
}

void doEdit(QLineEdit *w, Edit edit)
{
    switch (edit) {
    case Edit::Undo: w->undo(); break;
    case Edit::Cut: w->cut(); break;
    case Edit::Copy: w->copy(); break;
    case Edit::Paste: w->paste(); break;
    case Edit::Clear: w->del(); break;
    case Edit::SelectAll: w->selectAll(); break;
    }
}

// QTextEdit and QPlainTextEdit share every call used here but no base class that has them.
template<typename TextWidget>
bool canEdit(const TextWidget *w, Edit edit)
{
    const bool hasSelection = w->textCursor().hasSelection();
    switch (edit) {
    case Edit::Undo: return !w->isReadOnly() && w->document()->isUndoAvailable();
    case Edit::Cut:
    case Edit::Clear: return !w->isReadOnly() && hasSelection;
    case Edit::Copy: return hasSelection;
    case Edit::Paste: return !w->isReadOnly() && w->canPaste();
    case Edit::SelectAll: return !w->document()->isEmpty();
    }
    return false;
}

template<typename TextWidget>
void doEdit(TextWidget *w, Edit edit)
{
    switch (edit) {
    case Edit::Undo: w->undo(); break;
    case Edit::Cut: w->cut(); break;
    case Edit::Copy: w->copy(); break;
    case Edit::Paste: w->paste(); break;
    case Edit::Clear: w->textCursor().removeSelectedText(); break;
    case Edit::SelectAll: w->selectAll(); break;
    }
}

// Whether the text widget w, if it is an Editor, can do edit now (and with perform, does
// it); nothing when w is no Editor.
template<typename Editor>
std::optional<bool> editIn(QWidget *w, Edit edit, bool perform)
{
    auto *editor = qobject_cast<Editor *>(w);
    if (!editor)
        return std::nullopt;
    if (!canEdit(editor, edit))
        return false;
    if (perform)
        doEdit(editor, edit);
    return true;
}

// Runs the standard editing command on w when w is a text widget that can do it now.
bool standardEdit(QWidget *w, const QString &itemName, bool perform)
{
    Edit edit;
    if (!w || !editFromName(itemName, &edit))
        return false;
    for (const auto editInKind : {editIn<QLineEdit>, editIn<QTextEdit>, editIn<QPlainTextEdit>}) {
        if (const std::optional<bool> handled = editInKind(w, edit, perform))
            return *handled;
    }
    return false;
}

bool callHandler(const CommandHandler &handler)
{
    bool handled = true;
    runGuarded([&] { handled = handler(); });
    return handled;
}

// One walk for both questions, so enabling can never disagree with what choosing does.
bool offerCommand(const QString &itemName, bool perform)
{
    for (QWidget *control : focusChain()) {
        if (const CommandHandler *handler = findHandler(control, itemName)) {
            if (!perform || callHandler(*handler))
                return true;
        }
    }
    if (standardEdit(QApplication::focusWidget(), itemName, perform))
        return true;
    if (const QWidget *window = QApplication::activeWindow()) {
        if (const CommandHandler *handler = findHandler(window, itemName)) {
            if (!perform || callHandler(*handler))
                return true;
        }
    }
    // Copy the handler: it may rebind the name while it runs.
    const CommandHandler handler = bindings().application.value(itemName);
    return handler && (!perform || callHandler(handler));
}

void watchFocus()
{
    Bindings &b = bindings();
    if (b.watchingFocus || !qApp)
        return;
    b.watchingFocus = true;
    // A window without a focusable control changes no focus widget when it is activated,
    // so both are watched; otherwise a shortcut could stay disabled for the new window.
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [] { refreshCommandEnabling(); });
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [] { refreshCommandEnabling(); });
}

} // namespace

void bindAppCommand(const QString &itemName, CommandHandler handler)
{
    bindings().application.insert(itemName, std::move(handler));
    refreshCommandEnabling();
}

void bindWindowCommand(QWidget *window, const QString &itemName, CommandHandler handler)
{
    bindOwner(window, itemName, std::move(handler));
}

void bindControlCommand(QWidget *control, const QString &itemName, CommandHandler handler)
{
    bindOwner(control, itemName, std::move(handler));
}

void unbindAppCommands()
{
    bindings().application.clear();
    refreshCommandEnabling();
}

bool dispatchCommand(const QString &itemName)
{
    return offerCommand(itemName, true);
}

bool canDispatchCommand(const QString &itemName)
{
    return offerCommand(itemName, false);
}

void routeMenuItem(QAction *item)
{
    Q_ASSERT(item);
    bindings().routedItems.append(item);
    QObject::connect(item, &QAction::triggered, item, [item] {
        if (!dispatchCommand(item->objectName()) && menuItemKind(item) == MenuItemKind::Quit)
            QCoreApplication::quit();
    });
    watchFocus();
    refreshCommandEnabling();
}

void routeMenu(QMenu *menu)
{
    Q_ASSERT(menu);
    const QList<QAction *> items = menu->actions();
    for (QAction *item : items) {
        if (item->isSeparator())
            continue;
        if (item->menu())
            routeMenu(item->menu());
        else
            routeMenuItem(item);
    }
    QObject::connect(menu, &QMenu::aboutToShow, menu, [] { refreshCommandEnabling(); });
}

QList<QAction *> routedMenuItems()
{
    QList<QAction *> items;
    for (const QPointer<QAction> &item : std::as_const(bindings().routedItems)) {
        if (item)
            items.append(item);
    }
    return items;
}

void refreshCommandEnabling()
{
    for (QAction *item : routedMenuItems()) {
        item->setEnabled(menuItemKind(item) == MenuItemKind::Quit
                         || canDispatchCommand(item->objectName()));
    }
}

} // namespace Platform
