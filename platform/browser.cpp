#include "platform/browser.h"

#include <QDesktopServices>
#include <QUrl>

namespace Platform {

void openInBrowser(const QUrl &url)
{
    if (!QDesktopServices::openUrl(url)) {
        const QString message = QStringLiteral("No web browser could open %1.").arg(url.toDisplayString());
        throw BrowserError(message.toStdString());
    }
}

} // namespace Platform
