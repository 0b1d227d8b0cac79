#ifndef CONVERSION_ASSCONVERTER_H
#define CONVERSION_ASSCONVERTER_H

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Turns the dialogue event lines of an Advanced SubStation Alpha text into numbered SubRip
// cues, one per line, joined by line feeds; a text without such lines gives the empty text.
// A carriage return before a line feed is part of the line end, never of a cue text.
// Throws std::runtime_error if the search itself fails; no partial result is returned.
QString ConvertASSToSRT(const QString &sSource);

// The same on UTF-8 bytes. Bytes that are not valid UTF-8 (a legacy-encoded file) are
// carried into the cue texts unchanged, so the result keeps the input's encoding.
QByteArray ConvertASSToSRT(QByteArrayView source);

#endif // CONVERSION_ASSCONVERTER_H
