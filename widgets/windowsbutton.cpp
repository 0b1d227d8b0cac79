#include "widgets/windowsbutton.h"

#include <QMetaMethod>

#include <utility>

namespace {
constexpr int OpenedHeight = 24;
} // namespace

WindowsButton::WindowsButton(QWidget *parent)
    : QPushButton(parent)
{
}

WindowsButton::WindowsButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
}

void WindowsButton::showEvent(QShowEvent *event)
{
    QPushButton::showEvent(event);
    // A button opens once; showing its window again, or resizing it, leaves it be. The
    // flag is set here, not in Event_Open, so that a subclass replacing it opens once too.
    if (!std::exchange(mbOpened, true))
        Event_Open();
}

void WindowsButton::Event_Open()
{
    resize(width(), OpenedHeight);
    move(x(), y() - 1);
    if (isSignalConnected(QMetaMethod::fromSignal(&WindowsButton::Open)))
        emit Open();
}
