#ifndef PLATFORM_DEFERRED_H
#define PLATFORM_DEFERRED_H

#include "platform/failurereport.h"

#include <QObject>
#include <QTimer>

#include <utility>

namespace Platform {

// Calls fn once on the UI thread, msec milliseconds from now; with 0 it runs as soon as
// the current event has returned to the event loop. Nothing runs if context is destroyed
// first. A failure that fn throws goes to the failure report.
template<typename F>
void callLater(int msec, const QObject *context, F &&fn)
{
    QTimer::singleShot(msec, context, [fn = std::forward<F>(fn)]() mutable { runGuarded(fn); });
}

} // namespace Platform

#endif // PLATFORM_DEFERRED_H
