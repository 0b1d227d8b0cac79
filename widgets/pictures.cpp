#include "widgets/pictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QString>

using namespace Qt::StringLiterals;

namespace {

constexpr auto SearchPrefix = "pictures"_L1;
// Where the install puts the pictures, relative to the program's folder; the build copies
// them to the same place.
constexpr auto FolderFromProgram = QLatin1StringView(VELLUMAR_PICTURES_FROM_PROGRAM);

QString picturePath(QLatin1StringView fileName)
{
    if (QDir::searchPaths(SearchPrefix).isEmpty()) {
        QDir::addSearchPath(SearchPrefix,
                            QDir::cleanPath(QCoreApplication::applicationDirPath() + u'/' + FolderFromProgram));
    }
    return SearchPrefix + u':' + fileName;
}

QImage &loadOnce(QImage &cache, QLatin1StringView fileName)
{
    // A failed load leaves the cache null, so the next call reads the file again.
    if (cache.isNull())
        cache.load(picturePath(fileName));
    return cache;
}

} // namespace

const QIcon &imgIcon64()
{
    static QIcon cache;
    if (cache.isNull()) {
        QIcon icon;
        // QIcon picks the representation by pixel size, so the 128 px file serves
        // screens at twice the resolution.
        icon.addFile(picturePath("imgIcon64.png"_L1));
        icon.addFile(picturePath("imgIcon64@2x.png"_L1));
        // QIcon is not null after addFile() even when no file could be read.
        if (!icon.availableSizes().isEmpty())
            cache = icon;
    }
    return cache;
}

QImage &drop_dark()
{
    static QImage cache;
    return loadOnce(cache, "drop_dark.png"_L1);
}

QImage &drop_light()
{
    static QImage cache;
    return loadOnce(cache, "drop_light.png"_L1);
}
