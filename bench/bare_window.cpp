// The baselines of startup_bench: the least a Qt Widgets program does to show a window.
// Built a second time with BARE_WINDOW_LINKS_WEBENGINE, it also links Qt WebEngine without
// using it at start-up: what the program would pay if it linked the update window's engine.
#include <QApplication>
#include <QWidget>

#ifdef BARE_WINDOW_LINKS_WEBENGINE
#include <QWebEngineView>
#endif

int main(int argc, char **argv)
{
#ifdef BARE_WINDOW_LINKS_WEBENGINE
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
#endif
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.resize(312, 319);
    window.show();
#ifdef BARE_WINDOW_LINKS_WEBENGINE
    // Never true when benchmarked; keeps the linker from dropping the library.
    if (argc > 1 && qstrcmp(argv[1], "--page") == 0)
        (new QWebEngineView)->show();
#endif
    return QApplication::exec();
}
