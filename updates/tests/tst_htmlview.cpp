#include "testsupport/longwait.h"
#include "testsupport/testhttpserver.h"
#include "updates/htmlview.h"

#include <QApplication>
#include <QClipboard>
#include <QOpenGLContext>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TestHtmlView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void construct_loadsEngineOnDemand();
    void loadURL_reportsDocumentComplete();
    void editCommands_actOnShownDocument();
    void exit_withPageStillLoading_endsCleanly();

private:
    TestHttpServer mServer;
};

void TestHtmlView::initTestCase()
{
    mServer.setBody("/page", "<html><body><p>Fixes the crash on start.</p></body></html>");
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
    const QUrl url = mServer.baseUrl().resolved(QUrl(QStringLiteral("/page")));

    view.LoadURL(url);

    QTRY_COMPARE_WITH_TIMEOUT(complete.size(), 1, LongWait);
    QCOMPARE(complete.at(0).at(0).value<HtmlView *>(), &view);
    QCOMPARE(complete.at(0).at(1).toString(), url.toString());
    QVERIFY(mServer.requestCount("/page") >= 1);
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
    view.LoadURL(mServer.baseUrl().resolved(QUrl(QStringLiteral("/page"))));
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
    view->LoadURL(server.baseUrl().resolved(QUrl(QStringLiteral("/never"))));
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
    QApplication app(argc, argv);
    TestHtmlView test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_htmlview.moc"
