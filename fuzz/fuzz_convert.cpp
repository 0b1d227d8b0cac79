// Feeds arbitrary bytes to the conversion and the time-code reader, and checks what must
// hold for every input: no crash or undefined behaviour, CRLF line ends change nothing, on
// valid UTF-8 the result is exactly that of the plain pattern run by QRegularExpression,
// and a time code written by ToString reads back the same.

#include "conversion/assconverter.h"
#include "conversion/srt.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_convert: %s\n", what);
        std::abort();
    }
}

QString referenceConversion(const QString &source)
{
    static const QRegularExpression DialogueLine(QStringLiteral(
            R"(Dialogue: \d+?,(\d:\d{2}:\d{2}.\d{2}),(\d:\d{2}:\d{2}.\d{2}),.*?,\d+,\d+,\d+,.*?,(.*))"));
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));

    const QByteArray srt = ConvertASSToSRT(QByteArrayView(input));
    check(ConvertASSToSRT(QByteArrayView(QByteArray(input).replace("\n", "\r\n"))) == srt,
          "CRLF line ends changed the result");
    // Holds below ten thousand cues, far more than a fuzz input holds.
    check(srt.size() <= input.size(), "result longer than its input");

    if (input.isValidUtf8() && !input.contains('\r')) {
        const QString text = QString::fromUtf8(input);
        check(ConvertASSToSRT(text) == QString::fromUtf8(srt), "text and byte results differ");
        check(referenceConversion(text) == QString::fromUtf8(srt), "result differs from the plain pattern");
    }

    const SRT::Timestamp timestamp = SRT::Timestamp::FromString(QString::fromUtf8(input));
    if (timestamp.iHours >= 0 && timestamp.iMinutes >= 0 && timestamp.iSeconds >= 0
        && timestamp.iMilliseconds >= 0) {
        check(SRT::Timestamp::FromString(timestamp.ToString()) == timestamp, "time code does not read back");
    }
    return 0;
}
