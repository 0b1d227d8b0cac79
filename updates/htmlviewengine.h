#ifndef UPDATES_HTMLVIEWENGINE_H
#define UPDATES_HTMLVIEWENGINE_H

#include <QtPlugin>

#include <functional>

QT_BEGIN_NAMESPACE
class QUrl;
class QWidget;
QT_END_NAMESPACE

// What the web-engine plugin offers. The plugin alone links the web engine, which costs a
// noticeable share of start-up time and memory merely by being linked; the program loads it
// when it first needs to show a page. Header-only, so the plugin links nothing of ours.
class HtmlViewEngine
{
public:
    enum class EditAction { Copy, Cut, Paste, SelectAll };

    virtual ~HtmlViewEngine() = default;

    using UrlHandler = std::function<void(const QUrl &)>;

    // A new view, child of parent. It shows the documents that load() asks for and nothing
    // more: no script runs, and it goes nowhere on its own. onDocumentComplete runs once for
    // each load, when it has finished (also when it failed), with the address it finished
    // at. A click on an http or https link leaves the view as it is and runs onLinkClicked
    // with the link's address; other links do nothing.
    virtual QWidget *createView(QWidget *parent, UrlHandler onDocumentComplete,
                                UrlHandler onLinkClicked) = 0;
    // Loads url, following its server's redirects within the same scheme.
    virtual void load(QWidget *view, const QUrl &url) = 0;
    virtual void edit(QWidget *view, EditAction action) = 0;
};

#define HtmlViewEngine_iid "org.vellumar.HtmlViewEngine/2.0"
Q_DECLARE_INTERFACE(HtmlViewEngine, HtmlViewEngine_iid)

#endif // UPDATES_HTMLVIEWENGINE_H
