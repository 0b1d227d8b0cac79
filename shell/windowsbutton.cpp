#include "shell/windowsbutton.h"

#include <QMetaMethod>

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
    // A button opens once; showing its window again, or resizing it, leaves it be.
    if (!mbOpened)
        Event_Open();
}

void WindowsButton::Event_Open()
{
    mbOpened = true;
    resize(width(), OpenedHeight);
    move(x(), y() - 1);
    if (isSignalConnected(QMetaMethod::fromSignal(&WindowsButton::Open)))
        emit Open();
}
