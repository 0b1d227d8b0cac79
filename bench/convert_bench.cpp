// convert_bench [--repeat N] IN OUT
// Reads IN and writes OUT with the program's own file functions and converts in between;
// prints bytes=<input bytes> best_seconds=<s> MBps=<input MB/s> peak_rss_kb=<kB>.
// With --repeat N the text is converted N times (read and written once) and the fastest
// conversion counts; best_seconds is read + fastest conversion + write.

#include "conversion/assconverter.h"
#include "conversion/subtitlefile.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <sys/resource.h>

namespace {

double secondsOf(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

long peakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char *argv[])
{
    int repeat = 1;
    int arg = 1;
    if (arg + 1 < argc && std::strcmp(argv[arg], "--repeat") == 0) {
        repeat = std::max(1, std::atoi(argv[arg + 1]));
        arg += 2;
    }
    if (argc - arg != 2) {
        std::fprintf(stderr, "usage: convert_bench [--repeat N] IN OUT\n");
        return 2;
    }
    const QString inPath = QString::fromLocal8Bit(argv[arg]);
    const QString outPath = QString::fromLocal8Bit(argv[arg + 1]);

    try {
        QElapsedTimer timer;
        timer.start();
        QByteArray text = readSubtitleFile(inPath);
        const double readSeconds = secondsOf(timer);

        QByteArray srt;
        double convertSeconds = 0;
        for (int i = 0; i < repeat; ++i) {
            srt = QByteArray(); // one result alive at a time, as in the program
            timer.restart();
            srt = ConvertASSToSRT(QByteArrayView(text));
            const double seconds = secondsOf(timer);
            if (i == 0 || seconds < convertSeconds)
                convertSeconds = seconds;
        }
        text = QByteArray(); // the input is not needed once it is converted

        timer.restart();
        writeSubtitleFile(outPath, srt);
        const double writeSeconds = secondsOf(timer);

        const qint64 bytes = QFileInfo(inPath).size();
        const double best = readSeconds + convertSeconds + writeSeconds;
        std::printf("bytes=%lld best_seconds=%.4f MBps=%.1f peak_rss_kb=%ld\n", static_cast<long long>(bytes), best,
                    double(bytes) / 1e6 / best, peakRssKb());
    } catch (const std::exception &error) {
        std::fprintf(stderr, "convert_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
