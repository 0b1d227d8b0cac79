#include "htmlview.h"

#include "htmlviewengine.h"
#include "platform/browser.h"
#include "platform/failurereport.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QOpenGLContext>
#include <QPluginLoader>
#include <QUrl>
#include <QVBoxLayout>

#include <stdexcept>

// Qt exports this for its own modules to set the context that
// QOpenGLContext::globalShareContext() gives; it has no public counterpart. Qt WebEngine
// declares it just so and makes its own shared context through it when it is set up before
// the application object, so it lasts as long as the engine can be loaded the way we do.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);
QT_END_NAMESPACE

namespace {

// The plugin lies where the install puts it, relative to the program. A program that does not
// sit there (a test in the build folder) sets the "htmlview" search path of QDir to the
// plugin's folder before it makes its first view. No folder of the build is compiled in:
// whoever can write to it could have the program load their code.
QString findEngine()
{
    const QStringList given = QDir::searchPaths(QStringLiteral("htmlview"));
    const QString folder = given.isEmpty() ? QCoreApplication::applicationDirPath() + u'/'
                                                 + QStringLiteral(VELLUMAR_HTMLVIEW_FROM_PROGRAM)
                                           : given.constFirst();
    return QDir::cleanPath(folder + u'/' + QStringLiteral(VELLUMAR_HTMLVIEW_FILE));
}

// The web engine draws through an OpenGL context that every window shares. Asked for with
// Qt::AA_ShareOpenGLContexts before the application object is made, Qt makes that context
// at start-up, which loads the whole OpenGL stack (some 65 MB and 70 ms here) on every run.
// Made here, it costs only the runs that show a page. It must exist before the engine is
// loaded: without it the engine warns that it was set up too late and, where OpenGL is
// missing altogether, crashes, so that case is refused here with a clear failure.
void ensureSharedOpenGLContext()
{
    if (QOpenGLContext::globalShareContext())
        return;
    auto *context = new QOpenGLContext(QCoreApplication::instance());
    context->setFormat(QSurfaceFormat::defaultFormat());
    if (!context->create()) {
        delete context;
        throw std::runtime_error("The HTML view is not available: no OpenGL context could be made.");
    }
    qt_gl_set_global_share_context(context);
    // The context goes with the application object; nothing may find it after that.
    QObject::connect(context, &QObject::destroyed, [] { qt_gl_set_global_share_context(nullptr); });

    // Windows made from now on share with that context, as the engine's view needs. Qt
    // warns that the attribute belongs before the application object: that is only where
    // Qt itself would have made the context, which is done here instead.
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &) {});
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qInstallMessageHandler(previous);
}

QPluginLoader &engineLoader()
{
    static QPluginLoader loader(findEngine());
    return loader;
}

HtmlViewEngine &loadEngine()
{
    // This version of the engine lists its whole graphics set-up on the terminal when it
    // starts, at information level; later versions keep that for debugging. QT_LOGGING_RULES
    // still brings it back.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    ensureSharedOpenGLContext();
    QPluginLoader &loader = engineLoader();
    auto *engine = qobject_cast<HtmlViewEngine *>(loader.instance());
    if (!engine) {
        throw std::runtime_error("The HTML view is not available: "
                                 + loader.errorString().toStdString());
    }
    return *engine;
}

} // namespace

HtmlView::HtmlView(QWidget *parent)
    : QWidget(parent)
    , mEngine(loadEngine())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    mView = mEngine.createView(
        this, [this](const QUrl &url) { emit DocumentComplete(this, url.toString()); },
        [](const QUrl &url) { Platform::runGuarded([&url] { Platform::openInBrowser(url); }); });
    layout->addWidget(mView);
    setFocusProxy(mView);
}

void HtmlView::LoadURL(const QUrl &url)
{
    mEngine.load(mView, url);
}

bool HtmlView::EditClear()
{
    return false;
}

bool HtmlView::EditCopy()
{
    mEngine.edit(mView, HtmlViewEngine::EditAction::Copy);
    return true;
}

bool HtmlView::EditCut()
{
    mEngine.edit(mView, HtmlViewEngine::EditAction::Cut);
    return true;
}

bool HtmlView::EditPaste()
{
    mEngine.edit(mView, HtmlViewEngine::EditAction::Paste);
    return true;
}

bool HtmlView::EditSelectAll()
{
    mEngine.edit(mView, HtmlViewEngine::EditAction::SelectAll);
    return true;
}

QString HtmlView::EnginePath()
{
    return engineLoader().fileName();
}

bool HtmlView::EngineLoaded()
{
    return engineLoader().isLoaded();
}
