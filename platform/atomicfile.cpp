#include "atomicfile.h"

#include <QSaveFile>

namespace Platform {

bool replaceFile(const QString &path, QByteArrayView contents, QString *errorString)
{
    QSaveFile file(path);
    // Unbuffered, so that a failing write shows up in write() itself. With a buffer the last
    // write happens inside commit(), which in Qt 6.4 does not notice that it failed and
    // renames the torn file over the old one.
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    // A short write is no error to the system (a full disk, a size limit): write again until
    // everything is written or a write fails, which then gives the real reason.
    while (ok && !contents.isEmpty()) {
        const qint64 written = file.write(contents.data(), contents.size());
        ok = written > 0;
        if (ok)
            contents = contents.sliced(written);
    }
    if (ok)
        ok = file.commit();
    if (!ok && errorString)
        *errorString = file.errorString();
    return ok;
}

} // namespace Platform
