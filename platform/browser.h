#ifndef PLATFORM_BROWSER_H
#define PLATFORM_BROWSER_H

#include <stdexcept>

class QUrl;

namespace Platform {

class BrowserError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Opens url in the user's default web browser (QDesktopServices, so tests can catch it
// with QDesktopServices::setUrlHandler). Throws BrowserError when nothing could open it.
void openInBrowser(const QUrl &url);

} // namespace Platform

#endif // PLATFORM_BROWSER_H
