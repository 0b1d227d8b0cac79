#include "platform/failurereport.h"

#include "platform/application.h"
#include "platform/messagedialog.h"

#include <QApplication>
#include <QMessageBox>
#include <QDebug>

#include <typeinfo>

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#include <cstdlib>
#define PLATFORM_HAVE_CXXABI 1
#endif

namespace Platform {

namespace {

const QString FailureWithoutMessage = QStringLiteral("An unexpected error occurred.");

FailureReporter &currentReporter()
{
    static FailureReporter reporter;
    return reporter;
}

QString className(const std::type_info &type)
{
#ifdef PLATFORM_HAVE_CXXABI
    int status = 0;
    char *readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    if (status == 0 && readable) {
        const QString name = QString::fromUtf8(readable);
        std::free(readable);
        return name;
    }
    std::free(readable);
#endif
    return QString::fromUtf8(type.name());
}

void showFailureDialog(const Failure &failure)
{
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), QString());
    box.setDetailedText(failure.kind);
    showMessage(box, failure.message.isEmpty() ? FailureWithoutMessage : failure.message, QString());
}

} // namespace

Failure describeFailure(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return {className(typeid(e)), QString::fromUtf8(e.what())};
    } catch (...) {
        return {QStringLiteral("unknown exception"), QString()};
    }
}

void reportFailure(std::exception_ptr failure)
{
    const Failure described = describeFailure(std::move(failure));
    qCritical().noquote() << QStringLiteral("Unhandled %1: %2").arg(described.kind, described.message);
    if (const FailureReporter &reporter = currentReporter())
        reporter(described);
    else if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        showFailureDialog(described);
}

FailureReporter setFailureReporter(FailureReporter reporter)
{
    return std::exchange(currentReporter(), std::move(reporter));
}

void holdFailure(std::exception_ptr failure)
{
    Application *app = Application::instance();
    if (app && app->isDelivering())
        app->holdFailure(std::move(failure));
    else
        reportFailure(std::move(failure));
}

} // namespace Platform
