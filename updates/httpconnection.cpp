#include "httpconnection.h"

#include "updatereply.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

// One manager for the whole program, as Qt recommends. It goes while the application object
// is being destroyed, not as one of its children: those are deleted only once the object
// no longer counts as the application, and the manager's thread, closing its cached TLS
// connections as it ends, still looks the application up (else Qt warns at every exit that
// follows an HTTPS check).
QNetworkAccessManager &networkAccessManager()
{
    static QNetworkAccessManager *manager = nullptr;
    if (!manager) {
        manager = new QNetworkAccessManager;
        qAddPostRoutine([] {
            delete manager;
            manager = nullptr;
        });
    }
    return *manager;
}

QString statusText(const QNetworkReply &reply, int status)
{
    const QString reason =
        QString::fromUtf8(reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
    return reason.isEmpty() ? QString::number(status)
                            : QString::number(status) + u' ' + reason;
}

} // namespace

HttpConnection::HttpConnection(QObject *parent)
    : QObject(parent)
{
}

HttpConnection::~HttpConnection()
{
    if (mReply)
        mReply->deleteLater();
}

void HttpConnection::Send(const QUrl &url, std::chrono::milliseconds timeout, qsizetype maxBodyBytes)
{
    mMaxBodyBytes = maxBodyBytes;
    QNetworkRequest request(url);
    request.setTransferTimeout(int(timeout.count()));
    mReply = networkAccessManager().get(request);
    connect(mReply, &QNetworkReply::metaDataChanged, this, &HttpConnection::checkStatus);
    connect(mReply, &QNetworkReply::readyRead, this, &HttpConnection::readAvailable);
    connect(mReply, &QNetworkReply::finished, this, &HttpConnection::finish);
}

void HttpConnection::checkStatus()
{
    // An error page is not read at all: its status is the whole answer. Redirects (3xx) are
    // left to Qt, which may still follow them.
    const QVariant statusAttribute = mReply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (statusAttribute.isValid() && statusAttribute.toInt() >= 400)
        deliverError(statusText(*mReply, statusAttribute.toInt()));
}

void HttpConnection::readAvailable()
{
    mBody += mReply->read(mMaxBodyBytes + 1 - mBody.size());
    if (mBody.size() > mMaxBodyBytes)
        deliverContent();
}

void HttpConnection::finish()
{
    const QNetworkReply::NetworkError error = mReply->error();
    const QVariant statusAttribute = mReply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Errors that stand for an HTTP status are told by that status; the others (no
    // connection, TLS, time-out, an insecure redirect) by Qt's own description.
    const bool statusError =
        (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
        || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);

    if (error != QNetworkReply::NoError && !statusError)
        deliverError(mReply->errorString());
    else if (statusAttribute.isValid() && !UpdateReply::isSuccessStatus(statusAttribute.toInt()))
        deliverError(statusText(*mReply, statusAttribute.toInt()));
    else if (error != QNetworkReply::NoError)
        deliverError(mReply->errorString());
    else {
        readAvailable();
        if (mReply)
            deliverContent();
    }
}

void HttpConnection::deliverContent()
{
    const int status = mReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString url = mReply->url().toString();
    release();
    emit ContentReceived(this, url, status, mBody);
}

void HttpConnection::deliverError(const QString &sMessage)
{
    release();
    emit Error(this, sMessage);
}

void HttpConnection::release()
{
    // Dropping an unfinished reply stops its transfer without raising anything more, so no
    // outcome follows the one delivered.
    mReply->disconnect(this);
    mReply->deleteLater();
    mReply = nullptr;
    // Receivers may still be inside this object's signal; it goes once they have returned.
    deleteLater();
}
