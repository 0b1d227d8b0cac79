#include "testhttpserver.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QPointer>

namespace {

QByteArray readResource(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

} // namespace

TestHttpServer::TestHttpServer(Transport transport, QObject *parent)
    : QObject(parent)
    , mTransport(transport)
{
    if (transport == Transport::Tls) {
        auto *sslServer = new QSslServer(this);
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(
            QSslCertificate(readResource(QStringLiteral(":/testdata/selfsigned.crt"))));
        configuration.setPrivateKey(
            QSslKey(readResource(QStringLiteral(":/testdata/selfsigned.key")), QSsl::Rsa));
        sslServer->setSslConfiguration(configuration);
        mServer = sslServer;
    } else {
        mServer = new QTcpServer(this);
    }
    if (!mServer->listen(QHostAddress::LocalHost))
        qFatal("test server cannot listen: %s", qPrintable(mServer->errorString()));

    // QSslServer hands a socket over only once its handshake is done.
    connect(mServer, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket *socket = mServer->nextPendingConnection())
            serve(socket);
    });
}

TestHttpServer::~TestHttpServer() = default;

QUrl TestHttpServer::baseUrl() const
{
    QUrl url;
    url.setScheme(mTransport == Transport::Tls ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(mServer->serverPort());
    return url;
}

QString TestHttpServer::baseText() const
{
    return baseUrl().toString();
}

void TestHttpServer::setReply(const QByteArray &path, const Reply &reply)
{
    mReplies.insert(path, reply);
}

void TestHttpServer::setBody(const QByteArray &path, const QByteArray &body)
{
    setReply(path, Reply{.iStatus = 200, .reason = "OK", .body = body, .bNeverAnswer = false, .iDelayMs = 0});
}

int TestHttpServer::requestCount(const QByteArray &path) const
{
    int count = 0;
    for (const QByteArray &head : mRequests) {
        if (head.startsWith("GET " + path + ' '))
            ++count;
    }
    return count;
}

void TestHttpServer::serve(QTcpSocket *socket)
{
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
        *buffer += socket->readAll();
        const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QByteArray head = buffer->left(headEnd);
        buffer->remove(0, headEnd + 4);
        mRequests.append(head);

        const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
        const QByteArray path = requestLine.value(1);
        const Reply reply = mReplies.value(path, Reply{404, "Not Found", "<html>Not found</html>"});
        if (reply.bNeverAnswer)
            return;

        const QByteArray response = "HTTP/1.1 " + QByteArray::number(reply.iStatus) + ' '
            + reply.reason + "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
            + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body;
        QPointer<QTcpSocket> target = socket;
        QTimer::singleShot(reply.iDelayMs, this, [target, response] {
            if (!target)
                return;
            target->write(response);
            target->disconnectFromHost();
        });
    });
}
