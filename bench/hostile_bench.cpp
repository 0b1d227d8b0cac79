// hostile_bench [MAX_LINE_BYTES]
// Times the conversion of one hostile line followed by one ordinary dialogue line, at line
// sizes of 1x, 4x and 16x (16x = MAX_LINE_BYTES, 10 MiB by default), for each hostile
// shape, and checks that the cue after the hostile line is there. Run it once as it is and
// once with QT_ENABLE_REGEXP_JIT=0 to time the search without the JIT.

#include "conversion/assconverter.h"
#include "testsupport/assgenerator.h"

#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <exception>

int main(int argc, char *argv[])
{
    const qsizetype maxBytes = argc > 1 ? qsizetype(std::strtoll(argv[1], nullptr, 10)) : 10 * 1024 * 1024;
    // Read as the converter reads it: only a number, and only 0, turns the JIT off.
    bool isNumber = false;
    const int jitSetting = qEnvironmentVariableIntValue("QT_ENABLE_REGEXP_JIT", &isNumber);
    const bool jit = !isNumber || jitSetting != 0;
    const QByteArray after("Dialogue: 0,0:00:09.00,0:00:10.00,Default,,0,0,0,,after\n");
    const QByteArray expected("1\n00:00:09,000 --> 00:00:10,000\nafter\n");

    ConvertASSToSRT(QByteArrayView(after)); // the pattern is compiled on first use; not timed

    bool allFound = true;
    for (const auto shape : {AssGenerator::HostileShape::HeadsWithoutMargins,
                             AssGenerator::HostileShape::HeadsWithMarginsNoEffect}) {
        double firstSeconds = 0;
        for (const int factor : {1, 4, 16}) {
            const QByteArray text = AssGenerator::hostileLine(shape, maxBytes / 16 * factor) + after;
            QElapsedTimer timer;
            timer.start();
            QByteArray srt;
            try {
                srt = ConvertASSToSRT(QByteArrayView(text));
            } catch (const std::exception &error) {
                std::printf("%s: %s\n", AssGenerator::hostileShapeName(shape), error.what());
            }
            const double seconds = double(timer.nsecsElapsed()) / 1e9;
            if (factor == 1)
                firstSeconds = seconds;
            const bool found = srt == expected;
            allFound = allFound && found;
            std::printf("jit=%s shape=%s factor=%d line_bytes=%lld seconds=%.4f vs_1x=%.1f MBps=%.1f cue_after=%s\n",
                        jit ? "on" : "off", AssGenerator::hostileShapeName(shape), factor,
                        static_cast<long long>(text.size() - after.size()), seconds, seconds / firstSeconds,
                        double(text.size()) / 1e6 / seconds, found ? "yes" : "MISSING");
        }
    }
    return allFound ? 0 : 1;
}
