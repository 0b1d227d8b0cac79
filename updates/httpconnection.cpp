#include "httpconnection.h"

#include "updatereply.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimerEvent>

namespace {

// How far Qt's HTTP thread may read ahead of us. Without a bound it takes in everything the
// server sends, whether or not anyone reads it.
constexpr qint64 ReadAheadBytes = 64 * 1024;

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
    dropReply();
}

void HttpConnection::Send(const QUrl &url, std::chrono::milliseconds timeout, qsizetype maxBodyBytes)
{
    mMaxBodyBytes = maxBodyBytes;
    // Qt's own transfer time-out starts again with every byte received, so it is not used.
    mDeadline.start(int(timeout.count()), this);
    mReply = networkAccessManager().get(QNetworkRequest(url));
    mReply->setReadBufferSize(ReadAheadBytes);
    connect(mReply, &QNetworkReply::metaDataChanged, this, &HttpConnection::checkStatus);
    connect(mReply, &QNetworkReply::readyRead, this, &HttpConnection::readAvailable);
    connect(mReply, &QNetworkReply::finished, this, &HttpConnection::finish);
}

void HttpConnection::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != mDeadline.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    // Given up on the way Qt gives up on a transfer that times out, so the message is Qt's.
    mReply->disconnect(this);
    mReply->abort();
    deliverError(mReply->errorString());
}

void HttpConnection::checkStatus()
{
    // An error page is not read: its status is the whole answer. Redirects (3xx) are left to
    // Qt, which may still follow them.
    const QVariant statusAttribute = mReply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (mErrorStatus || !statusAttribute.isValid() || statusAttribute.toInt() < 400)
        return;
    mErrorStatus = true;
    // Stopped one turn of the event loop later, behind what Qt has already passed on: a short
    // page has then ended on its own (see finish()). Qt 6.4 warns on the terminal when a reply
    // is aborted with its error already on the way.
    const int status = statusAttribute.toInt();
    QMetaObject::invokeMethod(
        this,
        [this, status] {
            if (mReply)
                deliverError(statusText(*mReply, status));
        },
        Qt::QueuedConnection);
}

void HttpConnection::readAvailable()
{
    if (mErrorStatus)
        return;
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
    mDeadline.stop();
    dropReply();
    // Receivers may still be inside this object's signal; it goes once they have returned.
    deleteLater();
}

void HttpConnection::dropReply()
{
    if (!mReply)
        return;
    // Stopped here and now: a deferred delete would wait for the event loop the outcome was
    // delivered from, and a modal dialog's own loop would let the transfer run on meanwhile.
    // Disconnected first, so the abort raises no second outcome.
    mReply->disconnect(this);
    mReply->abort();
    mReply->deleteLater();
    mReply = nullptr;
}
