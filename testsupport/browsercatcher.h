#ifndef TESTSUPPORT_BROWSERCATCHER_H
#define TESTSUPPORT_BROWSERCATCHER_H

#include <QList>
#include <QObject>
#include <QUrl>

// While it lives, takes every http and https URL handed to the user's browser through
// QDesktopServices, so a test sees what would have been opened and nothing is.
class BrowserCatcher : public QObject
{
    Q_OBJECT

public:
    BrowserCatcher();
    ~BrowserCatcher() override;

    QList<QUrl> urls;

public slots:
    void open(const QUrl &url);
};

#endif // TESTSUPPORT_BROWSERCATCHER_H
