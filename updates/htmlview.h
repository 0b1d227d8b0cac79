#ifndef UPDATES_HTMLVIEW_H
#define UPDATES_HTMLVIEW_H

#include <QWidget>

class HtmlViewEngine;

QT_BEGIN_NAMESPACE
class QUrl;
QT_END_NAMESPACE

// An embedded HTML view. The web engine behind it comes from a plugin that is loaded when
// the first view is made, so a program that never shows a page never pays for the engine.
// Making a view throws std::runtime_error when the plugin cannot be loaded.
//
// The view shows the page it is asked to load and nothing more: no script runs, and it never
// navigates on its own. A click on an http or https link opens the address in the user's
// browser and leaves the view as it is.
class HtmlView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HtmlView)

public:
    explicit HtmlView(QWidget *parent = nullptr);

    // Follows the server's redirects within the same scheme, never from HTTPS to plain HTTP.
    void LoadURL(const QUrl &url);

    // Edit-menu command handlers; each says whether it handled the command.
    bool EditClear();
    bool EditCopy();
    bool EditCut();
    bool EditPaste();
    bool EditSelectAll();

    // The file the engine is loaded from; tests use it to prove it was (or was not) loaded.
    static QString EnginePath();
    static bool EngineLoaded();

signals:
    // Once for each LoadURL, when the load has finished or failed.
    void DocumentComplete(HtmlView *oSender, const QString &sURL);

private:
    HtmlViewEngine &mEngine;
    QWidget *mView = nullptr;
};

#endif // UPDATES_HTMLVIEW_H
