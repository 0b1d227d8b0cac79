// Start-up of the real program against a bare Qt Widgets window, in one run:
//   startup_bench [RUNS]
// Each run starts both programs in turn, each with an empty home of its own, and measures
// the time from starting the process to the X server mapping its first window, and the
// process's peak resident memory once that window is up. Prints every run, then min and
// median of each program and their ratios. Needs an X server (xvfb-run) of its own: any
// other window mapped meanwhile would be taken for the program's.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

struct Sample
{
    double milliseconds = 0;
    qint64 peakKilobytes = 0;
};

class XServer
{
public:
    XServer()
        : mConnection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(mConnection))
            return;
        mRoot = xcb_setup_roots_iterator(xcb_get_setup(mConnection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(mConnection, mRoot, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(mConnection);
        mOpen = true;
    }
    ~XServer() { xcb_disconnect(mConnection); }

    bool isOpen() const { return mOpen; }

    void drain()
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(mConnection))
            free(event);
    }

    // Blocks until a top-level window is mapped; returns it, or 0 when the connection fails.
    xcb_window_t waitForMap()
    {
        while (xcb_generic_event_t *event = xcb_wait_for_event(mConnection)) {
            const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
            const xcb_window_t window = mapped ? reinterpret_cast<xcb_map_notify_event_t *>(event)->window : 0;
            free(event);
            if (mapped)
                return window;
        }
        return 0;
    }

    void askToClose(xcb_window_t window)
    {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom("WM_PROTOCOLS");
        event.data.data32[0] = atom("WM_DELETE_WINDOW");
        xcb_send_event(mConnection, false, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
        xcb_flush(mConnection);
    }

private:
    xcb_atom_t atom(const char *name)
    {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
            xcb_intern_atom_reply(mConnection, xcb_intern_atom(mConnection, false, qstrlen(name), name), nullptr),
            &free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    xcb_connection_t *mConnection;
    xcb_window_t mRoot = 0;
    bool mOpen = false;
};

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

Sample measure(XServer &x, const QString &program)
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
    XServer x;
    if (!x.isOpen()) {
        std::fprintf(stderr, "startup_bench needs an X server; run it under xvfb-run -a\n");
        return EXIT_FAILURE;
    }

    const QString programs[] = {QStringLiteral(BARE_WINDOW_PROGRAM), QStringLiteral(VELLUMAR_PROGRAM)};
    measure(x, programs[0]); // warm the file cache for both, uncounted
    measure(x, programs[1]);

    QList<double> times[2];
    QList<qint64> peaks[2];
    std::printf("run  bare_ms  bare_kB  vellumar_ms  vellumar_kB\n");
    for (int run = 1; run <= runs; ++run) {
        Sample samples[2];
        for (int which : {0, 1}) {
            samples[which] = measure(x, programs[which]);
            times[which].append(samples[which].milliseconds);
            peaks[which].append(samples[which].peakKilobytes);
        }
        std::printf("%3d  %7.1f  %7lld  %11.1f  %11lld\n", run, samples[0].milliseconds,
                    static_cast<long long>(samples[0].peakKilobytes), samples[1].milliseconds,
                    static_cast<long long>(samples[1].peakKilobytes));
    }

    const double minTime[] = {*std::min_element(times[0].cbegin(), times[0].cend()),
                              *std::min_element(times[1].cbegin(), times[1].cend())};
    const double medTime[] = {median(times[0]), median(times[1])};
    const qint64 minPeak[] = {*std::min_element(peaks[0].cbegin(), peaks[0].cend()),
                              *std::min_element(peaks[1].cbegin(), peaks[1].cend())};
    const qint64 medPeak[] = {median(peaks[0]), median(peaks[1])};
    std::printf("\n%-22s %10s %10s %8s\n", "", "bare", "vellumar", "ratio");
    std::printf("%-22s %10.1f %10.1f %8.2f\n", "first window ms, min", minTime[0], minTime[1], minTime[1] / minTime[0]);
    std::printf("%-22s %10.1f %10.1f %8.2f\n", "first window ms, median", medTime[0], medTime[1], medTime[1] / medTime[0]);
    std::printf("%-22s %10lld %10lld %8.2f\n", "peak memory kB, min", static_cast<long long>(minPeak[0]),
                static_cast<long long>(minPeak[1]), double(minPeak[1]) / minPeak[0]);
    std::printf("%-22s %10lld %10lld %8.2f\n", "peak memory kB, median", static_cast<long long>(medPeak[0]),
                static_cast<long long>(medPeak[1]), double(medPeak[1]) / medPeak[0]);
    return EXIT_SUCCESS;
}
