#include "testsupport/browsercatcher.h"
#include "testsupport/longwait.h"
#include "testsupport/testhttpserver.h"
#include "updates/htmlview.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QOpenGLContext>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// What a page starts by itself once it has loaded (a refresh at delay 0 starts right after
// the load ends) reaches the server within milliseconds. This bounds the wait that shows
// nothing came.
constexpr int SettleWait = 3000;

const QString ChangeLogTitle = QStringLiteral("Changes");

const QString MailScheme = QStringLiteral("mailto");

// A change log with extra markup in its head, and its text.
QByteArray changeLog(const QByteArray &head,
                     const QByteArray &body = "<p>Fixes the crash on start.</p>")
{
    return "<html><head><title>" + ChangeLogTitle.toUtf8() + "</title>" + head
        + "</head><body>" + body + "</body></html>";
}

QUrl addressOn(const TestHttpServer &server, const char *path)
{
    return server.baseUrl().resolved(QUrl(QString::fromUtf8(path)));
}

TestHttpServer::Reply redirectTo(const QUrl &url)
{
    return {.iStatus = 302, .reason = "Found\r\nLocation: " + url.toEncoded(), .body = {},
            .bNeverAnswer = false, .iDelayMs = 0};
}

// The web engine's own widget inside the view: its title and address are the page's.
QWidget *engineView(HtmlView &view)
{
    return view.focusProxy();
}

} // namespace

class TestHtmlView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void construct_loadsEngineOnDemand();
    void loadURL_reportsDocumentComplete();
    void loadURL_showsOnlyTheChangeLog_data();
    void loadURL_showsOnlyTheChangeLog();
    void loadURL_followsRedirectsWithinTheScheme_data();
    void loadURL_followsRedirectsWithinTheScheme();
    void linkClick_opensBrowserAndViewStays_data();
    void linkClick_opensBrowserAndViewStays();
    void editCommands_actOnShownDocument();
    void exit_withPageStillLoading_endsCleanly();

private:
    TestHttpServer mServer;
    TestHttpServer mTlsServer{TestHttpServer::Transport::Tls};
    BrowserCatcher mBrowser;
};

void TestHtmlView::initTestCase()
{
    mServer.setBody("/page", "<html><body><p>Fixes the crash on start.</p></body></html>");
    for (TestHttpServer *server : {&mServer, &mTlsServer})
        server->setBody("/second", "<html><head><title>Elsewhere</title></head></html>");
    // What a click would hand to the desktop is caught, mail links too: nothing here may
    // start the user's browser or mailer.
    QDesktopServices::setUrlHandler(MailScheme, &mBrowser, "open");
}

void TestHtmlView::init()
{
    mServer.clearRequests();
    mTlsServer.clearRequests();
    mBrowser.urls.clear();
}

void TestHtmlView::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(MailScheme);
}

void TestHtmlView::construct_loadsEngineOnDemand()
{
    // Neither the engine nor OpenGL is loaded before the first view is made.
    QVERIFY(!HtmlView::EngineLoaded());
    QVERIFY(!QOpenGLContext::globalShareContext());
    HtmlView view;
    QVERIFY2(HtmlView::EngineLoaded(), qPrintable(HtmlView::EnginePath()));
    QVERIFY(QOpenGLContext::globalShareContext());
}

void TestHtmlView::loadURL_reportsDocumentComplete()
{
    HtmlView view;
    QSignalSpy complete(&view, &HtmlView::DocumentComplete);
    const QUrl url = addressOn(mServer, "/page");

    view.LoadURL(url);

    QTRY_COMPARE_WITH_TIMEOUT(complete.size(), 1, LongWait);
    QCOMPARE(complete.at(0).at(0).value<HtmlView *>(), &view);
    QCOMPARE(complete.at(0).at(1).toString(), url.toString());
    QVERIFY(mServer.requestCount("/page") >= 1);
}

void TestHtmlView::loadURL_showsOnlyTheChangeLog_data()
{
    QTest::addColumn<QByteArray>("head");

    QTest::newRow("script sets the title and calls home")
        << QByteArray("<script>document.title = 'Taken over'; new Image().src = '/beacon';"
                      " fetch('/beacon');</script>");
    QTest::newRow("script redirect") << QByteArray("<script>location = '/second';</script>");
    QTest::newRow("refresh at delay 0")
        << QByteArray("<meta http-equiv=\"refresh\" content=\"0; url=/second\">");
    QTest::newRow("frame") << QByteArray("<iframe src=\"/second\"></iframe>");
}

void TestHtmlView::loadURL_showsOnlyTheChangeLog()
{
    QFETCH(QByteArray, head);
    mServer.setBody("/changelog", changeLog(head));
    const QUrl address = addressOn(mServer, "/changelog");
    HtmlView view;
    QSignalSpy complete(&view, &HtmlView::DocumentComplete);

    view.LoadURL(address);

    QTRY_COMPARE_WITH_TIMEOUT(complete.size(), 1, LongWait);
    const auto sawElsewhere = [this] {
        return mServer.requestCount("/beacon") > 0 || mServer.requestCount("/second") > 0;
    };
    QVERIFY(!QTest::qWaitFor([&] { return sawElsewhere() || complete.size() > 1; }, SettleWait));
    QCOMPARE(complete.at(0).at(1).toString(), address.toString());
    QCOMPARE(engineView(view)->property("title").toString(), ChangeLogTitle);
    QCOMPARE(engineView(view)->property("url").toUrl(), address);
}

void TestHtmlView::loadURL_followsRedirectsWithinTheScheme_data()
{
    QTest::addColumn<bool>("bFromTls");
    QTest::addColumn<bool>("bToTls");

    QTest::newRow("https to https") << true << true;
    QTest::newRow("http to http") << false << false;
    QTest::newRow("https to plain http") << true << false;
    QTest::newRow("http to https") << false << true;
}

void TestHtmlView::loadURL_followsRedirectsWithinTheScheme()
{
    QFETCH(bool, bFromTls);
    QFETCH(bool, bToTls);
    TestHttpServer &from = bFromTls ? mTlsServer : mServer;
    TestHttpServer &to = bToTls ? mTlsServer : mServer;
    const QUrl moved = addressOn(to, "/changelog");
    from.setReply("/old", redirectTo(moved));
    // Where the change log has moved it refreshes at once: that is the page's own doing,
    // not the server's answer, and goes nowhere.
    to.setBody("/changelog", changeLog("<meta http-equiv=\"refresh\" content=\"0; url=/second\">"));
    HtmlView view;
    QSignalSpy complete(&view, &HtmlView::DocumentComplete);

    view.LoadURL(addressOn(from, "/old"));

    QTRY_COMPARE_WITH_TIMEOUT(complete.size(), 1, LongWait);
    QVERIFY(!QTest::qWaitFor([&] { return to.requestCount("/second") > 0 || complete.size() > 1; },
                             SettleWait));
    if (bFromTls == bToTls) {
        QCOMPARE(to.requestCount("/changelog"), 1);
        QCOMPARE(complete.at(0).at(1).toString(), moved.toString());
        QCOMPARE(engineView(view)->property("title").toString(), ChangeLogTitle);
        QCOMPARE(engineView(view)->property("url").toUrl(), moved);
    } else {
        // The load ends there and the view shows nothing.
        QCOMPARE(to.requestCount("/changelog"), 0);
        QCOMPARE(engineView(view)->property("url").toUrl(), QUrl());
    }
}

void TestHtmlView::linkClick_opensBrowserAndViewStays_data()
{
    QTest::addColumn<QUrl>("link");
    QTest::addColumn<bool>("bOpensBrowser");

    QTest::newRow("http") << addressOn(mServer, "/second") << true;
    QTest::newRow("https") << addressOn(mTlsServer, "/second") << true;
    QTest::newRow("mailto") << QUrl(QStringLiteral("mailto:news@example.org")) << false;
}

void TestHtmlView::linkClick_opensBrowserAndViewStays()
{
    QFETCH(QUrl, link);
    QFETCH(bool, bOpensBrowser);
    // The link fills the page, so a click in the middle of the view hits it.
    mServer.setBody("/changelog",
                    changeLog({}, "<a href=\"" + link.toEncoded()
                                      + "\" style=\"display: block; height: 100vh\">Download</a>"));
    const QUrl address = addressOn(mServer, "/changelog");
    HtmlView view;
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view, LongWait));
    QSignalSpy complete(&view, &HtmlView::DocumentComplete);
    view.LoadURL(address);
    QTRY_COMPARE_WITH_TIMEOUT(complete.size(), 1, LongWait);

    // A click that comes before the page takes the pointer is lost. The pointer turns into a
    // hand over the link once it does; each try moves it a little, as the page answers moves.
    const QPoint middle = view.rect().center();
    int moves = 0;
    const auto pointsAtLink = [&] {
        QTest::mouseMove(view.windowHandle(), middle + QPoint(moves++ % 2, 0));
        return view.windowHandle()->cursor().shape() == Qt::PointingHandCursor;
    };
    QTRY_VERIFY_WITH_TIMEOUT(pointsAtLink(), LongWait);

    QTest::mouseClick(view.windowHandle(), Qt::LeftButton, {}, middle);

    if (bOpensBrowser)
        QTRY_COMPARE_WITH_TIMEOUT(mBrowser.urls, QList<QUrl>{link}, LongWait);
    else
        QVERIFY(!QTest::qWaitFor([this] { return !mBrowser.urls.isEmpty(); }, SettleWait));
    QCOMPARE(complete.size(), 1);
    QCOMPARE(mServer.requestCount("/second") + mTlsServer.requestCount("/second"), 0);
    QCOMPARE(engineView(view)->property("url").toUrl(), address);
    QCOMPARE(engineView(view)->property("title").toString(), ChangeLogTitle);
}

void TestHtmlView::editCommands_actOnShownDocument()
{
    HtmlView view;
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view, LongWait));
    // The page takes edit commands only with the focus; Xvfb has no window manager to give
    // it, so the window asks for it once it is on screen.
    view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&view, LongWait));
    QSignalSpy complete(&view, &HtmlView::DocumentComplete);
    view.LoadURL(addressOn(mServer, "/page"));
    QTRY_COMPARE_WITH_TIMEOUT(complete.size(), 1, LongWait);

    QGuiApplication::clipboard()->clear();
    QVERIFY(view.EditSelectAll());
    QVERIFY(view.EditCopy());
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::clipboard()->text().trimmed(),
                              QStringLiteral("Fixes the crash on start."), LongWait);
    QVERIFY(view.EditCut());    // a page is read-only: handled, nothing changes
    QVERIFY(view.EditPaste());
    QVERIFY(!view.EditClear());
}

void TestHtmlView::exit_withPageStillLoading_endsCleanly()
{
    // An update window whose page never comes is never shown nor closed: its view is still
    // there when the program ends, and the engine must shut down cleanly all the same.
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELLUMAR_TEST_EXIT_WHILE_LOADING"), QStringLiteral("1"));
    program.setProcessEnvironment(environment);
    program.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(program.waitForFinished(2 * LongWait));
    const QByteArray errors = program.readAllStandardError();
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(program.exitCode() == 0, errors.constData());
    QVERIFY2(!errors.contains("WebEnginePage still not deleted"), errors.constData());
}

namespace {

// The program that test runs: a view starts loading a page that never comes, and the
// program's event loop ends while it waits, as the program's own does.
int exitWhileLoading(int argc, char *argv[])
{
    QApplication app(argc, argv);
    TestHttpServer server;
    server.setReply("/never", {.iStatus = 200, .reason = "OK", .body = {}, .bNeverAnswer = true, .iDelayMs = 0});
    // Never deleted, as the update window that holds it never is.
    auto *view = new HtmlView;
    view->LoadURL(addressOn(server, "/never"));
    if (!QTest::qWaitFor([&server] { return server.requestCount("/never") > 0; }, LongWait))
        return 1;
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    // Whatever the web engine keeps (cache, storage) goes to a folder of this run.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
    if (qEnvironmentVariableIsSet("VELLUMAR_TEST_EXIT_WHILE_LOADING"))
        return exitWhileLoading(argc, argv);
    // The test's HTTPS server has a certificate that nobody trusts. Only this process lets
    // the engine take it; the program itself never does.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--ignore-certificate-errors");
    QApplication app(argc, argv);
    TestHtmlView test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_htmlview.moc"
