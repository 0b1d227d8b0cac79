#include "shell/app.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    // The update window's web engine, loaded later from a plugin, can share OpenGL contexts
    // only if this is asked for before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return RunApplication(argc, argv);
}
