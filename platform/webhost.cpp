#include "platform/webhost.h"

#include <QDebug>

namespace Platform {

namespace {

QUrl webBase()
{
    const QString fromEnvironment = qEnvironmentVariable("VELLUMAR_WEB_BASE");
    if (!fromEnvironment.isEmpty()) {
        const QUrl base(fromEnvironment, QUrl::StrictMode);
        if (base.isValid() && !base.scheme().isEmpty() && !base.host().isEmpty())
            return base;
        qWarning().noquote() << "Ignoring VELLUMAR_WEB_BASE, not a URL with a scheme and a host:"
                             << fromEnvironment;
    }
    return QUrl(QString::fromUtf8(VELLUMAR_WEB_BASE_DEFAULT), QUrl::StrictMode);
}

} // namespace

QUrl makerWebUrl(const QString &path)
{
    QUrl url = webBase();
    url.setPath(path);
    return url;
}

} // namespace Platform
