#include "subtitlefile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

constexpr QByteArrayView Utf8Bom("\xEF\xBB\xBF");
constexpr QByteArrayView Utf16LeBom("\xFF\xFE");
constexpr QByteArrayView Utf16BeBom("\xFE\xFF");

[[noreturn]] void fail(const QString &what, const QString &path, const QString &reason)
{
    throw SubtitleFileError(QStringLiteral("%1 \"%2\": %3").arg(what, QDir::toNativeSeparators(path), reason));
}

QByteArray fromUtf16(QStringConverter::Encoding encoding, QByteArrayView bytes)
{
    // A broken code unit becomes U+FFFD; the rest of the text still converts.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    return QString(decoder.decode(bytes)).toUtf8();
}

} // namespace

SubtitleFileError::SubtitleFileError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

QString SubtitleFileError::message() const
{
    return QString::fromUtf8(what());
}

QByteArray readSubtitleFile(const QString &path)
{
    const QString ReadFailure = QStringLiteral("Could not read the subtitle file");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(ReadFailure, path, file.errorString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        fail(ReadFailure, path, file.errorString());

    if (bytes.startsWith(Utf8Bom))
        return bytes.remove(0, Utf8Bom.size());
    if (bytes.startsWith(Utf16LeBom))
        return fromUtf16(QStringConverter::Utf16LE, QByteArrayView(bytes).sliced(Utf16LeBom.size()));
    if (bytes.startsWith(Utf16BeBom))
        return fromUtf16(QStringConverter::Utf16BE, QByteArrayView(bytes).sliced(Utf16BeBom.size()));
    return bytes;
}

void writeSubtitleFile(const QString &path, QByteArrayView srt)
{
    const QString WriteFailure = QStringLiteral("Could not write the subtitle file");
    QSaveFile file(path);
    // Unbuffered, so that a failed write shows in write() itself rather than vanishing in a
    // final flush that commit() would not report.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail(WriteFailure, path, file.errorString());
    if (file.write(srt.data(), srt.size()) != srt.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        fail(WriteFailure, path, reason);
    }
    if (!file.commit())
        fail(WriteFailure, path, file.errorString());
}
