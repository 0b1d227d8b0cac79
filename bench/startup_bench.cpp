// Start-up of the real program against a bare Qt Widgets window, in one run:
//   startup_bench [RUNS]
// Each run starts the programs in turn, each with an empty home of its own, and measures
// the time from starting the process to the X server mapping its first window, and the
// process's peak resident memory once that window is up. Prints every run, then min and
// median of each program and their ratios to the bare window. Two more baselines: the bare
// window linking Qt WebEngine shows what the program would pay for linking the update
// window's engine (whether each process has the engine mapped at its first window is
// printed too), and the bare window with a menu bar and a line of text shows what loading
// fonts costs any window that shows words. Needs an X server (xvfb-run) of its own: any other window mapped meanwhile
// would be taken for the program's.
#include "testsupport/xdisplay.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

struct Sample
{
    double milliseconds = 0;
    qint64 peakKilobytes = 0;
    bool webEngineMapped = false;
};

struct Program
{
    const char *name;
    QString path;
};

// The program's own promise: start-up within this factor of the bare window, in time and
// in memory.
constexpr double TargetRatio = 1.25;

qint64 peakKilobytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

bool mapsWebEngine(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

Sample measure(XDisplay &x, const QString &program)
{
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        environment.insert(QString::fromLatin1(variable), home.path() + u'/' + QString::fromLatin1(variable));
    environment.insert(QStringLiteral("HOME"), home.path());

    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    x.drain();
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    const xcb_window_t window = x.waitForMap();
    Sample sample;
    sample.milliseconds = clock.nsecsElapsed() / 1e6;

    // Let the first paint and whatever follows the opening settle before reading the peak.
    QThread::msleep(500);
    sample.peakKilobytes = peakKilobytes(process.processId());
    sample.webEngineMapped = mapsWebEngine(process.processId());
    x.askToClose(window);
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
    return sample;
}

template<typename T>
T median(QList<T> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    XDisplay x;
    if (!x.isOpen()) {
        std::fprintf(stderr, "startup_bench needs an X server; run it under xvfb-run -a\n");
        return EXIT_FAILURE;
    }
    x.watchMaps();

    const QList<Program> programs = {
        {"bare", QStringLiteral(BARE_WINDOW_PROGRAM)},
        {"bare+webengine", QStringLiteral(BARE_WINDOW_WEBENGINE_PROGRAM)},
        {"bare+text", QStringLiteral(BARE_WINDOW_TEXT_PROGRAM)},
        {"vellumar", QStringLiteral(VELLUMAR_PROGRAM)},
    };
    for (const Program &program : programs)
        measure(x, program.path); // warm the file cache, uncounted

    QList<QList<double>> times(programs.size());
    QList<QList<qint64>> peaks(programs.size());
    QList<bool> webEngine(programs.size());
    std::printf("run");
    for (const Program &program : programs)
        std::printf("  %16s_ms %16s_kB", program.name, program.name);
    std::printf("\n");
    for (int run = 1; run <= runs; ++run) {
        std::printf("%3d", run);
        for (qsizetype which = 0; which < programs.size(); ++which) {
            const Sample sample = measure(x, programs[which].path);
            times[which].append(sample.milliseconds);
            peaks[which].append(sample.peakKilobytes);
            webEngine[which] = webEngine[which] || sample.webEngineMapped;
            std::printf("  %19.1f %19lld", sample.milliseconds, static_cast<long long>(sample.peakKilobytes));
        }
        std::printf("\n");
    }

    std::printf("\n%-24s", "");
    for (const Program &program : programs)
        std::printf(" %15s", program.name);
    for (qsizetype which = 1; which < programs.size(); ++which)
        std::printf(" %15s", (QByteArray(programs[which].name) + "/bare").constData());
    std::printf("\n");
    auto row = [&](const char *label, auto statistic, const auto &samples, const char *format) {
        std::printf("%-24s", label);
        QList<double> values;
        for (const auto &list : samples) {
            values.append(double(statistic(list)));
            std::printf(format, values.last());
        }
        for (qsizetype which = 1; which < values.size(); ++which)
            std::printf(" %15.2f", values[which] / values[0]);
        std::printf("\n");
        return values;
    };
    auto minimum = [](const auto &list) { return *std::min_element(list.cbegin(), list.cend()); };
    auto middle = [](const auto &list) { return median(list); };
    row("first window ms, min", minimum, times, " %15.1f");
    const QList<double> medianTimes = row("first window ms, median", middle, times, " %15.1f");
    row("peak memory kB, min", minimum, peaks, " %15.0f");
    const QList<double> medianPeaks = row("peak memory kB, median", middle, peaks, " %15.0f");
    std::printf("%-24s", "WebEngine mapped");
    for (const bool mapped : std::as_const(webEngine))
        std::printf(" %15s", mapped ? "yes" : "no");
    std::printf("\n");

    const qsizetype vellumar = programs.size() - 1;
    auto verdict = [&](const char *against, qsizetype baseline) {
        const double timeRatio = medianTimes[vellumar] / medianTimes[baseline];
        const double memoryRatio = medianPeaks[vellumar] / medianPeaks[baseline];
        std::printf("vellumar against %-10s medians, target <= %.2f: time %.2f (%s), memory %.2f (%s)\n",
                    against, TargetRatio, timeRatio, timeRatio <= TargetRatio ? "met" : "MISSED",
                    memoryRatio, memoryRatio <= TargetRatio ? "met" : "MISSED");
    };
    std::printf("\n");
    verdict("bare", 0);
    verdict("bare+text", programs.size() - 2);
    std::printf("Qt WebEngine at vellumar's first window: %s\n",
                webEngine[vellumar] ? "LOADED" : "not loaded");
    return EXIT_SUCCESS;
}
