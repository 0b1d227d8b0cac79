#ifndef VELLUMAR_WIDGETS_DROPAREAGEOMETRY_H
#define VELLUMAR_WIDGETS_DROPAREAGEOMETRY_H

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>

#include <optional>

// Caption text measured at the caption font.
struct DropAreaCaption
{
    double dWidth = 0.0;
    double dAscent = 0.0;
};

// Where the drop area draws its outline, caption and symbol, in the control's units
// with the origin at its top-left corner. Everything follows from the control's size
// and the symbol picture's pixel size, afresh at every paint.
struct DropAreaGeometry
{
    double dPen = 0.0;                      // outline pen width
    QPainterPath oOutline;                  // open path: lines and cubic corners
    QRectF oArea;                           // symbol area before the caption takes its share
    std::optional<QPointF> oCaptionOrigin;  // left end of the caption's baseline
    QRectF oSymbolArea;                     // what the caption leaves of oArea
    std::optional<QRectF> oSymbol;          // the symbol at the size it is drawn; none when the area is too small
};

DropAreaGeometry dropAreaGeometry(QSizeF surface, QSize picture, std::optional<DropAreaCaption> caption);

// The largest size with the picture's aspect ratio, sides truncated to whole pixels,
// that fits iWidth by iHeight (never less than one pixel a side).
QSize shrunkPictureSize(QSize picture, int iWidth, int iHeight);

#endif // VELLUMAR_WIDGETS_DROPAREAGEOMETRY_H
