// Feeds arbitrary bytes to the conversion and the time-code reader, and checks what must
// hold for every input: no crash or undefined behaviour, CRLF line ends change nothing, on
// valid UTF-8 the result is exactly that of the plain pattern run by QRegularExpression,
// and a time code written by ToString reads back the same.

#include "conversion/assconverter.h"
#include "conversion/srt.h"
#include "conversion/tests/plainconversion.h"

#include <QByteArray>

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));

    const QByteArray srt = ConvertASSToSRT(QByteArrayView(input));
    check(ConvertASSToSRT(QByteArrayView(QByteArray(input).replace("\n", "\r\n"))) == srt,
          "CRLF line ends changed the result");
    // Holds below ten thousand cues, far more than a fuzz input holds.
    check(srt.size() <= input.size(), "result longer than its input");

    if (input.isValidUtf8()) {
        const QString text = QString::fromUtf8(input);
        check(ConvertASSToSRT(text) == QString::fromUtf8(srt), "text and byte results differ");
        check(plainConversion(text) == QString::fromUtf8(srt), "result differs from the plain pattern");
    }

    const SRT::Timestamp timestamp = SRT::Timestamp::FromString(QString::fromUtf8(input));
    if (timestamp.iHours >= 0 && timestamp.iMinutes >= 0 && timestamp.iSeconds >= 0
        && timestamp.iMilliseconds >= 0) {
        check(SRT::Timestamp::FromString(timestamp.ToString()) == timestamp, "time code does not read back");
    }
    return 0;
}
