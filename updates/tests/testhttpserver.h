#ifndef UPDATES_TESTS_TESTHTTPSERVER_H
#define UPDATES_TESTS_TESTHTTPSERVER_H

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QUrl>

QT_BEGIN_NAMESPACE
class QTcpServer;
class QTcpSocket;
QT_END_NAMESPACE

// A small HTTP/1.1 server on 127.0.0.1 that lives inside the test process, so it goes away
// with the test however the test ends. Each path answers with what the test set for it;
// other paths get 404. With TLS it serves a self-signed certificate that no client trusts.
class TestHttpServer final : public QObject
{
    Q_OBJECT

public:
    struct Reply
    {
        int iStatus = 200;
        QByteArray reason = "OK";
        QByteArray body;
        bool bNeverAnswer = false;    // keeps the connection open and silent
        int iDelayMs = 0;             // answers this much later
    };

    enum class Transport { Plain, Tls };

    explicit TestHttpServer(Transport transport = Transport::Plain, QObject *parent = nullptr);
    ~TestHttpServer() override;

    // Scheme, host and port, in the form the program's web-base override takes.
    QUrl baseUrl() const;
    QString baseText() const;

    void setReply(const QByteArray &path, const Reply &reply);
    void setBody(const QByteArray &path, const QByteArray &body);

    // The raw request heads received so far, in order.
    QList<QByteArray> requests() const { return mRequests; }
    int requestCount(const QByteArray &path) const;
    void clearRequests() { mRequests.clear(); }

private:
    void serve(QTcpSocket *socket);

    Transport mTransport;
    QTcpServer *mServer = nullptr;
    QHash<QByteArray, Reply> mReplies;
    QList<QByteArray> mRequests;
};

#endif // UPDATES_TESTS_TESTHTTPSERVER_H
