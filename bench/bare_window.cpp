// The baselines of startup_bench: the least a Qt Widgets program does to show a window.
// Built again with one of these, it does a little more:
//   BARE_WINDOW_LINKS_WEBENGINE  links Qt WebEngine without using it at start-up: what the
//                                program would pay if it linked the update window's engine;
//   BARE_WINDOW_SHOWS_TEXT       a menu bar and a line of text, so fonts are loaded as in
//                                any window that shows words.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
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
#ifdef BARE_WINDOW_SHOWS_TEXT
    QMainWindow window;
    for (const char *title : {"&File", "&Edit", "&Help"})
        window.menuBar()->addMenu(QString::fromLatin1(title));
    auto *text = new QLabel(QStringLiteral("Drop subtitle files here"));
    text->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(text);
#else
    QWidget window;
#endif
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
