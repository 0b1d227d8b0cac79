#include "updates/htmlviewengine.h"

#include <QCoreApplication>
#include <QObject>
#include <QUrl>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <utility>

namespace {

using UrlHandler = HtmlViewEngine::UrlHandler;

bool isWebAddress(const QUrl &url)
{
    return url.scheme() == u"http" || url.scheme() == u"https";
}

// A page that shows the one document it was made to load and nothing more. What it shows
// comes from a web host, inside a window of the program's own that has no address bar to
// tell the user so: it runs no script, opens no window or dialog, downloads nothing and goes
// nowhere on its own. A click on a web link hands the address to the caller instead.
class OneDocumentPage final : public QWebEnginePage
{
public:
    OneDocumentPage(UrlHandler onLinkClicked, QObject *parent)
        : QWebEnginePage(parent)
        , mOnLinkClicked(std::move(onLinkClicked))
    {
        settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        // The profile is shared by every page; each refuses its own downloads.
        connect(profile(), &QWebEngineProfile::downloadRequested, this,
                [this](QWebEngineDownloadRequest *download) {
                    if (download->page() == this)
                        download->cancel();
                });
    }

    void loadOnly(const QUrl &url)
    {
        mAddress = url;
        load(url);
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        if (isMainFrame && isOwnLoad(url, type))
            return true;
        if (isMainFrame && type == NavigationTypeLinkClicked && isWebAddress(url)) {
            // Not from inside the engine's navigation call: the handler may open a dialog.
            QMetaObject::invokeMethod(this, [this, url] { mOnLinkClicked(url); },
                                      Qt::QueuedConnection);
        }
        return false;
    }

    QWebEnginePage *createWindow(WebWindowType) override { return nullptr; }

    // Scripts are off; should one run all the same, it gets no dialog.
    void javaScriptAlert(const QUrl &, const QString &) override {}
    bool javaScriptConfirm(const QUrl &, const QString &) override { return false; }
    bool javaScriptPrompt(const QUrl &, const QString &, const QString &, QString *) override
    {
        return false;
    }

private:
    // The engine reports a server's redirect and a document's own (a refresh, a script) alike,
    // as redirects. A document can only start one once it has committed, and the page's
    // history stays empty until the first document commits; so a redirect seen while it is
    // empty is the server's answer to this page's load. Within the same scheme only: never
    // from HTTPS down to plain HTTP.
    bool isOwnLoad(const QUrl &url, NavigationType type)
    {
        if (history()->count() != 0)
            return false;
        if (type == NavigationTypeTyped && !mLoadStarted) {
            mLoadStarted = true;
            return true;
        }
        return type == NavigationTypeRedirect && mLoadStarted && url.scheme() == mAddress.scheme();
    }

    UrlHandler mOnLinkClicked;
    QUrl mAddress;
    bool mLoadStarted = false;
};

class OneDocumentView final : public QWebEngineView
{
public:
    OneDocumentView(QWidget *parent, UrlHandler onDocumentComplete, UrlHandler onLinkClicked)
        : QWebEngineView(parent)
        , mOnDocumentComplete(std::move(onDocumentComplete))
        , mOnLinkClicked(std::move(onLinkClicked))
    {
        setPage(new OneDocumentPage(mOnLinkClicked, this));
    }

    void loadOnly(const QUrl &address)
    {
        // A page that has shown a document would take that document's own redirects for the
        // new load's: every load gets a page that has shown nothing yet.
        const bool focused = hasFocus();
        QWebEnginePage *previous = page();
        auto *fresh = new OneDocumentPage(mOnLinkClicked, this);
        // Once: a navigation that the page refuses later finishes too, but shows nothing new.
        // A failed load finishes as well; the view then shows the engine's error page, or
        // nothing where the page refused the server's redirect.
        connect(fresh, &QWebEnginePage::loadFinished, this,
                [this] { mOnDocumentComplete(url()); }, Qt::SingleShotConnection);
        setPage(fresh);
        delete previous;
        fresh->loadOnly(address);
        // The new page's widget, which exists once its load has started, takes the focus over.
        if (focused)
            setFocus();
    }

private:
    UrlHandler mOnDocumentComplete;
    UrlHandler mOnLinkClicked;
};

// The engine shuts down while the application object is destroyed, and a page still alive
// then keeps it from shutting down cleanly ("Release of profile requested but WebEnginePage
// still not deleted"; on some systems the program does not end). An update window whose
// page never finished loading is never shown, so nothing closes it: its view goes when the
// event loop has ended, while everything it needs is still there.
void deleteWhenEventLoopEnds(QWebEngineView *view)
{
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, view,
                     [view] { delete view; });
}

QWebEnginePage::WebAction webAction(HtmlViewEngine::EditAction action)
{
    switch (action) {
    case HtmlViewEngine::EditAction::Copy: return QWebEnginePage::Copy;
    case HtmlViewEngine::EditAction::Cut: return QWebEnginePage::Cut;
    case HtmlViewEngine::EditAction::Paste: return QWebEnginePage::Paste;
    case HtmlViewEngine::EditAction::SelectAll: return QWebEnginePage::SelectAll;
    }
    return QWebEnginePage::NoWebAction;
}

} // namespace

class WebEnginePlugin final : public QObject, public HtmlViewEngine
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID HtmlViewEngine_iid)
    Q_INTERFACES(HtmlViewEngine)

public:
    QWidget *createView(QWidget *parent, UrlHandler onDocumentComplete,
                        UrlHandler onLinkClicked) override
    {
        auto *view = new OneDocumentView(parent, std::move(onDocumentComplete),
                                         std::move(onLinkClicked));
        deleteWhenEventLoopEnds(view);
        return view;
    }

    void load(QWidget *view, const QUrl &url) override
    {
        static_cast<OneDocumentView *>(view)->loadOnly(url);
    }

    void edit(QWidget *view, EditAction action) override
    {
        static_cast<QWebEngineView *>(view)->triggerPageAction(webAction(action));
    }
};

#include "webengineplugin.moc"
