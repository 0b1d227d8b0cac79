#include "widgets/appearance.h"

#include <QGuiApplication>
#include <QPalette>

bool isDarkAppearance()
{
    // Qt 6.4 has no colour-scheme query; the palette is what every widget is drawn
    // with, so it is also what the user sees.
    const QPalette palette = QGuiApplication::palette();
    return palette.color(QPalette::WindowText).lightness() > palette.color(QPalette::Window).lightness();
}

QColor systemTextColor()
{
    return QGuiApplication::palette().color(QPalette::WindowText);
}
