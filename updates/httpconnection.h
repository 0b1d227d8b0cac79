#ifndef UPDATES_HTTPCONNECTION_H
#define UPDATES_HTTPCONNECTION_H

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <chrono>

QT_BEGIN_NAMESPACE
class QNetworkReply;
class QUrl;
QT_END_NAMESPACE

// One asynchronous GET whose outcome arrives as exactly one of two signals on the thread
// that sent it. The request carries no headers of our own, follows redirects by Qt's default
// policy (never from HTTPS to HTTP) and never ignores a certificate error.
//
// A reply whose status is not 2xx arrives as Error with "<status> <reason>", so an error page
// can never be taken for content. A body longer than the limit is not read further: it
// arrives cut to limit + 1 bytes, so the receiver can tell it was too long without holding it.
//
// The connection deletes itself once it has delivered its outcome (after the receivers have
// returned), so whoever started it may simply forget it.
class HttpConnection final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HttpConnection)

public:
    explicit HttpConnection(QObject *parent = nullptr);
    ~HttpConnection() override;

    // The time-out counts from the last bytes received, so a slow but steady transfer goes on.
    void Send(const QUrl &url, std::chrono::milliseconds timeout, qsizetype maxBodyBytes);

signals:
    void ContentReceived(HttpConnection *oSender, const QString &sURL, int iHTTPStatus,
                         const QByteArray &content);
    void Error(HttpConnection *oSender, const QString &sMessage);

private:
    void checkStatus();
    void readAvailable();
    void finish();
    void deliverContent();
    void deliverError(const QString &sMessage);
    void release();

    QPointer<QNetworkReply> mReply;
    QByteArray mBody;
    qsizetype mMaxBodyBytes = 0;
};

#endif // UPDATES_HTTPCONNECTION_H
