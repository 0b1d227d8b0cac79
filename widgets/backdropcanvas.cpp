#include "widgets/backdropcanvas.h"

#include <QPainter>

BackdropCanvas::BackdropCanvas(QWidget *parent)
    : QWidget(parent)
{
}

void BackdropCanvas::setBackdrop(const QIcon &backdrop)
{
    mBackdrop = backdrop;
    update();
}

void BackdropCanvas::paintEvent(QPaintEvent *)
{
    QPainter g(this);
    mBackdrop.paint(&g, rect());
    emit Paint(g);
}
