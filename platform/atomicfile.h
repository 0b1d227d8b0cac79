#ifndef PLATFORM_ATOMICFILE_H
#define PLATFORM_ATOMICFILE_H

#include <QByteArrayView>
#include <QString>

namespace Platform {

// Replaces the file at `path` with `contents` in one step: until the new file is whole on
// disk the old one stays as it was, so a failure (full disk, size limit, no permission)
// never leaves an empty or torn file. On failure returns false and sets *errorString to
// the system's reason.
bool replaceFile(const QString &path, QByteArrayView contents, QString *errorString);

} // namespace Platform

#endif // PLATFORM_ATOMICFILE_H
