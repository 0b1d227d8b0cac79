#ifndef CONVERSION_SUBTITLEFILE_H
#define CONVERSION_SUBTITLEFILE_H

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <stdexcept>

// A subtitle file that could not be read or written. what() is a finished message in
// UTF-8 that names the file and the reason.
class SubtitleFileError : public std::runtime_error
{
public:
    explicit SubtitleFileError(const QString &message);

    QString message() const;
};

// The whole file as UTF-8 text: a UTF-8 byte-order mark is dropped, a file that starts with
// a UTF-16 (or UTF-32) byte-order mark is decoded from that form, and any other bytes are
// returned as they are, so a legacy-encoded file keeps its encoding.
QByteArray readSubtitleFile(const QString &path);

// Replaces the file at `path` with `srt` in one step: after a failure any earlier file there
// is still whole, and no empty or torn file is left.
void writeSubtitleFile(const QString &path, QByteArrayView srt);

#endif // CONVERSION_SUBTITLEFILE_H
