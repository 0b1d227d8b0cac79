#include "htmlview.h"

#include "htmlviewengine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>
#include <QUrl>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// The plugin ships next to the program. Programs built into other folders of the build tree
// (tests, benchmarks) find it where the build put it.
QString findEngine()
{
    const QString fileName = QStringLiteral(VELLUMAR_HTMLVIEW_FILE);
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(fileName);
    if (QFileInfo::exists(beside))
        return beside;
    return QDir(QStringLiteral(VELLUMAR_HTMLVIEW_BUILD_DIR)).filePath(fileName);
}

QPluginLoader &engineLoader()
{
    static QPluginLoader loader(findEngine());
    return loader;
}

HtmlViewEngine &loadEngine()
{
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
    mView = mEngine.createView(this, [this](const QUrl &url) {
        emit DocumentComplete(this, url.toString());
    });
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
