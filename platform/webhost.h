#ifndef PLATFORM_WEBHOST_H
#define PLATFORM_WEBHOST_H

#include <QString>
#include <QUrl>

namespace Platform {

// path (e.g. "/donate") on the maker's web site. The site's scheme, host and port are
// fixed at build time (CMake cache variable VELLUMAR_WEB_BASE); the environment variable
// VELLUMAR_WEB_BASE, when set to a URL with a scheme and a host, replaces them whole
// (e.g. "http://127.0.0.1:8123" for a local test server).
QUrl makerWebUrl(const QString &path);

} // namespace Platform

#endif // PLATFORM_WEBHOST_H
