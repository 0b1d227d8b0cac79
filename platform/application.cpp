#include "platform/application.h"

#include "platform/failurereport.h"

namespace Platform {

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

Application::~Application() = default;

Application *Application::instance()
{
    return qobject_cast<Application *>(QCoreApplication::instance());
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    bool result = false;
    ++mDeliveryDepth;
    try {
        result = QApplication::notify(receiver, event);
    } catch (...) {
        mHeldFailures.append(std::current_exception());
    }
    --mDeliveryDepth;
    reportHeldFailures();
    return result;
}

void Application::holdFailure(std::exception_ptr failure)
{
    mHeldFailures.append(std::move(failure));
}

void Application::reportHeldFailures()
{
    // The report runs a modal dialog, whose own events may hold further failures; those
    // are reported by the nested notify() before this loop sees them.
    while (!mHeldFailures.isEmpty())
        reportFailure(mHeldFailures.takeFirst());
}

} // namespace Platform
