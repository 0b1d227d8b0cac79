#include "widgets/dropareageometry.h"

#include <algorithm>

namespace {

constexpr double PenPerPictureScale = 30.0;
constexpr double LargestPen = 10.0;
constexpr double PensAroundSymbolArea = 5.0; // 2.5 pen widths on each side
constexpr double LargestSymbolSide = 164.0;
constexpr double CaptionAscents = 1.4;       // height the caption takes from the symbol area
constexpr double SmallestSymbolSide = 10.0;

// A rectangle inset by one pen width, with corners of half a pen width. Each corner
// is a cubic curve from where the straight edge ends, pulled towards the rectangle's
// own corner; the path ends where it started but is left open.
QPainterPath outline(QSizeF surface, double pen)
{
    const double r = pen / 2.0;
    const double left = pen;
    const double top = pen;
    const double right = surface.width() - pen;
    const double bottom = surface.height() - pen;

    QPainterPath path;
    path.moveTo(left + r, top);
    path.lineTo(right - r, top);
    path.cubicTo(right - r, top, right, top, right, top + r);
    path.lineTo(right, bottom - r);
    path.cubicTo(right, bottom - r, right, bottom, right - r, bottom);
    path.lineTo(left + r, bottom);
    path.cubicTo(left + r, bottom, left, bottom, left, bottom - r);
    path.lineTo(left, top + r);
    path.cubicTo(left, top + r, left, top, left + r, top);
    return path;
}

bool fits(QSize picture, QSizeF area)
{
    return picture.width() <= area.width() && picture.height() <= area.height();
}

} // namespace

DropAreaGeometry dropAreaGeometry(QSizeF surface, QSize picture, std::optional<DropAreaCaption> caption)
{
    const double w = surface.width();
    const double h = surface.height();
    DropAreaGeometry geometry;

    const double scale = std::min(h / picture.height(), w / picture.width());
    geometry.dPen = std::min(PenPerPictureScale * scale, LargestPen);
    geometry.oOutline = outline(surface, geometry.dPen);

    const double areaHeight = std::min(h - PensAroundSymbolArea * geometry.dPen, LargestSymbolSide);
    const double areaWidth = std::min(w - PensAroundSymbolArea * geometry.dPen, LargestSymbolSide);
    geometry.oArea = QRectF((w - areaWidth) / 2.0, (h - areaHeight) / 2.0, areaWidth, areaHeight);

    // The caption is centred across the whole control, below the symbol it shares the area with.
    geometry.oSymbolArea = geometry.oArea;
    if (caption) {
        geometry.oCaptionOrigin = QPointF((w - caption->dWidth) / 2.0, geometry.oArea.bottom());
        geometry.oSymbolArea.setHeight(geometry.oArea.height() - CaptionAscents * caption->dAscent);
    }

    const QRectF &area = geometry.oSymbolArea;
    if (area.width() < SmallestSymbolSide || area.height() < SmallestSymbolSide)
        return geometry;
    const QSize drawn = fits(picture, area.size())
        ? picture
        : shrunkPictureSize(picture, static_cast<int>(area.width()), static_cast<int>(area.height()));
    geometry.oSymbol = QRectF(QPointF((w - drawn.width()) / 2.0, area.top() + (area.height() - drawn.height()) / 2.0),
                              QSizeF(drawn));
    return geometry;
}

QSize shrunkPictureSize(QSize picture, int iWidth, int iHeight)
{
    const double ratio = std::min(static_cast<double>(iHeight) / picture.height(),
                                  static_cast<double>(iWidth) / picture.width());
    // A very elongated picture would truncate its short side to nothing; keep one pixel.
    return QSize(std::max(1, static_cast<int>(picture.width() * ratio)),
                 std::max(1, static_cast<int>(picture.height() * ratio)));
}
