#include <QCoreApplication>
#include <QDir>

using namespace Qt::StringLiterals;

namespace {

// Runs when the test's application object is made, before any test asks for a picture.
void usePicturesFromBuildFolder()
{
    QDir::setSearchPaths(u"pictures"_s, {QStringLiteral(VELLUMAR_PICTURES_DIR)});
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(usePicturesFromBuildFolder)
