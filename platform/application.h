#ifndef PLATFORM_APPLICATION_H
#define PLATFORM_APPLICATION_H

#include <QApplication>

namespace Platform {

// The application object's base: the one place where a failure that escaped an event
// handler, a menu command or a deferred call is caught and reported (see failurereport.h).
// The program keeps running after the report.
class Application : public QApplication
{
    Q_OBJECT

public:
    Application(int &argc, char **argv);
    ~Application() override;

    bool notify(QObject *receiver, QEvent *event) override;

    static Application *instance();
    // True while an event is being delivered through notify().
    bool isDelivering() const { return mDeliveryDepth > 0; }
    void holdFailure(std::exception_ptr failure);

private:
    void reportHeldFailures();

    int mDeliveryDepth = 0;
    QList<std::exception_ptr> mHeldFailures;
};

} // namespace Platform

#endif // PLATFORM_APPLICATION_H
