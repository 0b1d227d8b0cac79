/*
 * Creates the one application object, names it, gives it the main menu bar, binds the menu
 * commands to its action methods and then runs the Qt event loop. RunApplication drives the order:
 * InitApplication makes the object before binding handlers, because each handler captures the
 * pointer that GetApp returns. theApp owns the object while GetApp finds it through
 * QCoreApplication, so both must refer to the same instance. Both launch events are queued from
 * the constructor and only run once exec starts.
 */
#include "shell/app.h"

#include "platform/browser.h"
#include "platform/commands.h"
#include "platform/deferred.h"
#include "platform/failurereport.h"
#include "platform/webhost.h"
#include "shell/mbmain.h"

#include <QAction>

#include <memory>

namespace {

// Owns the App for the rest of the program; code elsewhere reaches it through GetApp, not through
// this pointer.
std::unique_ptr<App> theApp;

} // namespace

App::App(int &argc, char **argv)
    : Platform::Application(argc, argv)
{
    // The platform's two launch events, once each, as soon as the event loop runs. Two
    // calls, so a failed opening still leaves a window to open.
    Platform::callLater(0, this, [this] { Event_Open(); });
    Platform::callLater(0, this, [this] { Event_NewDocument(); });
}

App::~App() = default;

QString App::LongVersion() const
{
    return QStringLiteral("Copyright \u00A9 2026 The Vellumar developers");
}

QString App::PackageInfo() const
{
    return QStringLiteral("Vellumar");
}

void App::Event_Open()
{
}

void App::Event_NewDocument()
{
}

bool App::FileOpen_Action()
{
    Event_NewDocument();
    return true;
}

bool App::HelpAbout_Action()
{
    return true;
}

bool App::HelpCheckforUpdates_Action()
{
    return true;
}

bool App::HelpDonate_Action()
{
    Platform::openInBrowser(Platform::makerWebUrl(QStringLiteral("/donate")));
    return true;
}

App *GetApp()
{
    // qobject_cast gives null before CreateAppObject has run, or if the running application object
    // is not an App.
    return qobject_cast<App *>(QCoreApplication::instance());
}

void CreateAppObject(int &argc, char **argv)
{
    theApp = std::make_unique<App>(argc, argv);
    App *app = theApp.get();
    // The application name is taken from PackageInfo, so both give the same text.
    QCoreApplication::setApplicationName(app->PackageInfo());
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
    app->SetMenuBar(mbMain::Instance());
}

void AddAppMenuHandlers()
{
    // Needs CreateAppObject to have run first: app is captured by value in every lambda below, and
    // each lambda returns its action's bool as the command's result.
    App *app = GetApp();
    Platform::bindAppCommand(QStringLiteral("FileOpen"), [app] { return app->FileOpen_Action(); });
    Platform::bindAppCommand(QStringLiteral("HelpAbout"), [app] { return app->HelpAbout_Action(); });
    Platform::bindAppCommand(QStringLiteral("HelpCheckforUpdates"),
                             [app] { return app->HelpCheckforUpdates_Action(); });
    Platform::bindAppCommand(QStringLiteral("HelpDonate"), [app] { return app->HelpDonate_Action(); });
}

QAction *GetFileQuitItem()
{
    // Reaches the item through the menu bar that CreateAppObject installed, so it only works once
    // that has run.
    return GetApp()->MenuBar()->Item(QStringLiteral("FileQuit"));
}

void InitProjectModules()
{
}

void InitApplication(int &argc, char **argv)
{
    InitProjectModules();
    // The object must exist before the handlers are bound, because AddAppMenuHandlers captures
    // GetApp's result.
    CreateAppObject(argc, argv);
    AddAppMenuHandlers();
}

int RunApplication(int &argc, char **argv)
{
    InitApplication(argc, argv);
    return QCoreApplication::exec();
}
