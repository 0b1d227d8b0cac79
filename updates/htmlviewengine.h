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

    // A new view, child of parent. onDocumentComplete runs whenever a load in it finishes,
    // with the address it finished at.
    virtual QWidget *createView(QWidget *parent,
                                std::function<void(const QUrl &)> onDocumentComplete) = 0;
    virtual void load(QWidget *view, const QUrl &url) = 0;
    virtual void edit(QWidget *view, EditAction action) = 0;
};

#define HtmlViewEngine_iid "org.vellumar.HtmlViewEngine/1.0"
Q_DECLARE_INTERFACE(HtmlViewEngine, HtmlViewEngine_iid)

#endif // UPDATES_HTMLVIEWENGINE_H
