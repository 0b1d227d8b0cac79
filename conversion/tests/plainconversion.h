#ifndef CONVERSION_TESTS_PLAINCONVERSION_H
#define CONVERSION_TESTS_PLAINCONVERSION_H

// The conversion written the plain way, on UTF-16 text with QRegularExpression and the
// dialogue-line pattern as it stands, a line ending in LF, CRLF or a lone CR: what the tests
// and the fuzz target hold the converter to. Slow on hostile lines; fine for the inputs they use.

#include "conversion/srt.h"

#include <QRegularExpression>
#include <QStringList>

inline QString plainConversion(const QString &source)
{
    static const QRegularExpression DialogueLine(QStringLiteral(
            R"((*ANYCRLF)Dialogue: \d+?,(\d:\d{2}:\d{2}.\d{2}),(\d:\d{2}:\d{2}.\d{2}),.*?,\d+,\d+,\d+,.*?,(.*))"));
    QStringList blocks;
    auto matches = DialogueLine.globalMatch(source);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        SRT::Line line;
        line.iOrder = blocks.size() + 1;
        line.oStart = SRT::Timestamp::FromString(match.capturedView(1));
        line.oEnd = SRT::Timestamp::FromString(match.capturedView(2));
        line.sText = match.captured(3).replace(QStringLiteral("\\N"), QStringLiteral("\n"));
        blocks.append(line.ToString());
    }
    return blocks.join(u'\n');
}

#endif // CONVERSION_TESTS_PLAINCONVERSION_H
