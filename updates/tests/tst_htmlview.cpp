#include "testhttpserver.h"
#include "updates/htmlview.h"

#include <QApplication>
#include <QClipboard>
#include <QOpenGLContext>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestHtmlView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void construct_loadsEngineOnDemand();
    void loadURL_reportsDocumentComplete();
    void editCommands_actOnShownDocument();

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

    QTRY_COMPARE_WITH_TIMEOUT(complete.size(), 1, 30000);
    QCOMPARE(complete.at(0).at(0).value<HtmlView *>(), &view);
    QCOMPARE(complete.at(0).at(1).toString(), url.toString());
    QVERIFY(mServer.requestCount("/page") >= 1);
}

void TestHtmlView::editCommands_actOnShownDocument()
{
    HtmlView view;
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The page takes edit commands only with the focus; Xvfb has no window manager to give
    // it, so the window asks for it once it is on screen.
    view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    QSignalSpy complete(&view, &HtmlView::DocumentComplete);
    view.LoadURL(mServer.baseUrl().resolved(QUrl(QStringLiteral("/page"))));
    QTRY_COMPARE_WITH_TIMEOUT(complete.size(), 1, 30000);

    QGuiApplication::clipboard()->clear();
    QVERIFY(view.EditSelectAll());
    QVERIFY(view.EditCopy());
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::clipboard()->text().trimmed(),
                              QStringLiteral("Fixes the crash on start."), 10000);
    QVERIFY(view.EditCut());    // a page is read-only: handled, nothing changes
    QVERIFY(view.EditPaste());
    QVERIFY(!view.EditClear());
}

int main(int argc, char *argv[])
{
    // Whatever the web engine keeps (cache, storage) goes to a folder of this run.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
    QApplication app(argc, argv);
    TestHtmlView test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_htmlview.moc"
