#include "updates/htmlviewengine.h"

#include <QCoreApplication>
#include <QObject>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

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
    QWidget *createView(QWidget *parent,
                        std::function<void(const QUrl &)> onDocumentComplete) override
    {
        auto *view = new QWebEngineView(parent);
        deleteWhenEventLoopEnds(view);
        // A failed load finishes too; the view then shows the engine's own error page.
        QObject::connect(view, &QWebEngineView::loadFinished, view,
                         [view, onDocumentComplete = std::move(onDocumentComplete)](bool) {
                             onDocumentComplete(view->url());
                         });
        return view;
    }

    void load(QWidget *view, const QUrl &url) override
    {
        static_cast<QWebEngineView *>(view)->load(url);
    }

    void edit(QWidget *view, EditAction action) override
    {
        static_cast<QWebEngineView *>(view)->triggerPageAction(webAction(action));
    }
};

#include "webengineplugin.moc"
