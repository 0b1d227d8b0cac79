/*
 * Starts the built program as a separate process, with HOME and the XDG data, config and cache
 * folders pointed into a fresh temporary directory, and checks it from outside. XServer holds its
 * own XCB connection to the display: it lists the viewable top-level windows with a given title
 * and sends them the close request that a window manager sends. initTestCase opens that connection
 * once, init makes a new home before each test, and cleanup kills any program still running and
 * removes the home. The tests check the windows that appear, the settings folder, standard error
 * and the exit status.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

#include <memory>

namespace {

// The program's windows belong to another process: find and close them through the X server.
class XServer
{
public:
    // With a null display name xcb_connect uses the DISPLAY variable; it returns a connection
    // object even on failure, which isOpen reports.
    XServer()
        : mConnection(xcb_connect(nullptr, nullptr))
    {
    }
    ~XServer() { xcb_disconnect(mConnection); }

    bool isOpen() const { return !xcb_connection_has_error(mConnection); }

    // The shown top-level windows whose title is title.
    QList<xcb_window_t> shownWindows(const QByteArray &title) const
    {
        QList<xcb_window_t> found;
        // Only the first screen's root window is searched.
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(mConnection)).data->root;
        // XCB allocates each reply with malloc and the caller must free it, hence free as the
        // deleter; a failed request gives a null reply and so an empty list.
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)> tree(
            xcb_query_tree_reply(mConnection, xcb_query_tree(mConnection, root), nullptr), &free);
        if (!tree)
            return found;
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            if (isViewable(children[i]) && windowTitle(children[i]) == title)
                found.append(children[i]);
        }
        return found;
    }

    // What a window manager sends when the user clicks the close button.
    void askToClose(xcb_window_t window) const
    {
        // Zero-initialised so the fields not set below are zero.
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        // Format 32 means data is read as 32-bit values, which the two atoms and the time below
        // need.
        event.format = 32;
        event.window = window;
        event.type = atom("WM_PROTOCOLS");
        event.data.data32[0] = atom("WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        // With an empty event mask the X server delivers the event to the client that created the
        // window, which is the program under test.
        xcb_send_event(mConnection, false, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
        // Sends the request now; the test then waits on the process and makes no further X call
        // that would flush it.
        xcb_flush(mConnection);
    }

private:
    bool isViewable(xcb_window_t window) const
    {
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&free)> attributes(
            xcb_get_window_attributes_reply(mConnection, xcb_get_window_attributes(mConnection, window), nullptr),
            &free);
        // Viewable means mapped with all ancestors mapped; an unmapped window or a failed request
        // both count as not shown.
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    QByteArray windowTitle(xcb_window_t window) const
    {
        std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> name(
            xcb_get_property_reply(mConnection,
                                   xcb_get_property(mConnection, false, window, atom("_NET_WM_NAME"),
                                                    XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                                   nullptr),
            &free);
        if (!name)
            return {};
        return QByteArray(static_cast<const char *>(xcb_get_property_value(name.get())),
                          xcb_get_property_value_length(name.get()));
    }

    xcb_atom_t atom(const char *name) const
    {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
            xcb_intern_atom_reply(mConnection, xcb_intern_atom(mConnection, false, qstrlen(name), name), nullptr),
            &free);
        // only_if_exists is false, so the name is interned even when no atom exists yet; a failed
        // request gives XCB_ATOM_NONE.
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    xcb_connection_t *mConnection;
};

const QByteArray Title = "Vellumar";

} // namespace

// Starts the real program as a user would, each time with a home of its own.
class TstStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void firstLaunch_showsWindowAndQuitsWithLastWindow();
    void malformedSettings_reportsFailureAndStillOpensWindow();

private:
    void start();
    // Matches XDG_DATA_HOME as start sets it, so this is the folder the program uses under the
    // temporary home.
    QString dataFolder() const { return mHome->filePath(QStringLiteral("data/com.vellumar.Vellumar")); }

    std::unique_ptr<XServer> mX;
    std::unique_ptr<QTemporaryDir> mHome;
    std::unique_ptr<QProcess> mProgram;
};

void TstStartup::initTestCase()
{
    mX = std::make_unique<XServer>();
    // A failure in initTestCase skips every test, so without a display nothing runs.
    QVERIFY2(mX->isOpen(), "needs an X server");
}

void TstStartup::init()
{
    mHome = std::make_unique<QTemporaryDir>();
    QVERIFY(mHome->isValid());
}

void TstStartup::cleanup()
{
    if (mProgram) {
        // Killed first so a program still showing windows cannot block waitForFinished; this also
        // runs after a failed test. Resetting mHome then removes the temporary home.
        mProgram->kill();
        mProgram->waitForFinished();
        mProgram.reset();
    }
    mHome.reset();
}

void TstStartup::start()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Every per-user location points into the temporary home, so each test starts with no settings
    // and never reads or changes those of the real user.
    environment.insert(QStringLiteral("HOME"), mHome->path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), mHome->filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), mHome->filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), mHome->filePath(QStringLiteral("cache")));
    mProgram = std::make_unique<QProcess>();
    mProgram->setProcessEnvironment(environment);
    mProgram->start(QStringLiteral(VELLUMAR_PROGRAM), {});
    QVERIFY2(mProgram->waitForStarted(), qPrintable(mProgram->errorString()));
}

void TstStartup::firstLaunch_showsWindowAndQuitsWithLastWindow()
{
    start();
    // Polls for up to 20 seconds until exactly one viewable window carries the program's title.
    QTRY_COMPARE_WITH_TIMEOUT(mX->shownWindows(Title).size(), 1, 20000);

    QVERIFY(QFileInfo(dataFolder()).isDir());
    QVERIFY(QDir(dataFolder()).isEmpty()); // no settings file is written by loading

    // Closing the only window must end the program by itself, with a normal exit and code 0.
    mX->askToClose(mX->shownWindows(Title).first());
    QVERIFY(mProgram->waitForFinished(20000));
    QCOMPARE(mProgram->exitStatus(), QProcess::NormalExit);
    QCOMPARE(mProgram->exitCode(), 0);
}

void TstStartup::malformedSettings_reportsFailureAndStillOpensWindow()
{
    // The JSON is cut off mid-word, so it cannot be parsed.
    const QByteArray malformed = "{ \"CheckForUpdatesAtLaunch\": tru";
    QVERIFY(QDir().mkpath(dataFolder()));
    QFile file(QDir(dataFolder()).filePath(QStringLiteral("settings.json")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(malformed);
    file.close();

    start();
    // The main window and the failure report, both under the program's name.
    QTRY_COMPARE_WITH_TIMEOUT(mX->shownWindows(Title).size(), 2, 20000);
    QByteArray log;
    // readAllStandardError only returns what arrived since the last call, so each poll appends to
    // log and the search covers all output so far.
    QTRY_VERIFY_WITH_TIMEOUT((log += mProgram->readAllStandardError()).contains("MavSettings::SettingsException"),
                             5000);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file, closed after writing, is reopened to check its bytes.
    QCOMPARE(file.readAll(), malformed); // the user's file is left as it was
}

// The test itself shows no widgets; it reaches the program's windows only through XServer.
QTEST_GUILESS_MAIN(TstStartup)

#include "tst_startup.moc"
