#ifndef PLATFORM_FAILUREREPORT_H
#define PLATFORM_FAILUREREPORT_H

#include <QString>

#include <exception>
#include <functional>
#include <utility>

namespace Platform {

// What the user is told about a failure that no handler caught.
struct Failure
{
    QString kind;    // the exception's class, e.g. "MavSettings::SettingsException"
    QString message; // what() as UTF-8 text; empty for exceptions that carry none
};

Failure describeFailure(std::exception_ptr failure);

// Shows the failure in a modal dialog and writes it to the log; the program goes on. The
// dialog leads with the message, which is what the user can act on (a generic sentence when
// there is none), and keeps the kind in its details for whoever looks into the failure.
void reportFailure(std::exception_ptr failure);

// Replaces the dialog, e.g. for tests that must not block; returns the previous reporter.
// An empty function restores the dialog.
using FailureReporter = std::function<void(const Failure &)>;
FailureReporter setFailureReporter(FailureReporter reporter);

// Keeps a failure caught at a Qt boundary (a slot, a deferred call, a menu command) until
// the current event has returned to Platform::Application::notify, which reports it. So no
// exception unwinds through Qt's own frames. Outside an event it is reported at once.
void holdFailure(std::exception_ptr failure);

// Runs fn; whatever it throws is held as above. True when fn returned normally.
template<typename F>
bool runGuarded(F &&fn)
{
    try {
        std::forward<F>(fn)();
        return true;
    } catch (...) {
        holdFailure(std::current_exception());
        return false;
    }
}

} // namespace Platform

#endif // PLATFORM_FAILUREREPORT_H
