#include "widgets/dropareageometry.h"

#include <QTest>

namespace {

using Caption = std::optional<DropAreaCaption>;
using Origin = std::optional<QPointF>;
using Symbol = std::optional<QRectF>;

// One element of a path: 'M' move, 'L' line, 'C' curve (first control point),
// 'd' curve data (second control point, then end point).
struct PathPoint
{
    char kind;
    QPointF point;
};

using Path = QList<PathPoint>;

Path pathPoints(const QPainterPath &path)
{
    Path points;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const char kind = e.isMoveTo() ? 'M' : e.isLineTo() ? 'L' : e.isCurveTo() ? 'C' : 'd';
        points.append({kind, QPointF(e.x, e.y)});
    }
    return points;
}

// The outline of a control w by h at pen p, corner by corner as it must be built.
Path expectedOutline(double w, double h, double p)
{
    const double r = p / 2, L = p, T = p, R = w - p, B = h - p;
    return {{'M', {L + r, T}},
            {'L', {R - r, T}}, {'C', {R - r, T}}, {'d', {R, T}}, {'d', {R, T + r}},
            {'L', {R, B - r}}, {'C', {R, B - r}}, {'d', {R, B}}, {'d', {R - r, B}},
            {'L', {L + r, B}}, {'C', {L + r, B}}, {'d', {L, B}}, {'d', {L, B - r}},
            {'L', {L, T + r}}, {'C', {L, T + r}}, {'d', {L, T}}, {'d', {L + r, T}}};
}

} // namespace

Q_DECLARE_METATYPE(Caption)
Q_DECLARE_METATYPE(Origin)
Q_DECLARE_METATYPE(Symbol)
Q_DECLARE_METATYPE(Path)

class TestDropAreaGeometry : public QObject
{
    Q_OBJECT

private slots:
    void layout_scalesWithControlAndPicture_data();
    void layout_scalesWithControlAndPicture();
    void outline_cornersAreCubicCurves_data();
    void outline_cornersAreCubicCurves();
    void shrunkSize_keepsAspectWithWholePixels_data();
    void shrunkSize_keepsAspectWithWholePixels();
};

void TestDropAreaGeometry::layout_scalesWithControlAndPicture_data()
{
    QTest::addColumn<QSizeF>("surface");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<Caption>("caption");
    QTest::addColumn<double>("pen");
    QTest::addColumn<QRectF>("area");
    QTest::addColumn<Origin>("captionOrigin");
    QTest::addColumn<Symbol>("symbol");

    const QSizeF designed(272, 260);
    const Caption caption = DropAreaCaption{100.0, 10.0}; // takes 14 from the area

    // The main window's drop area
    QTest::newRow("designed, 780 px picture, caption")
        << designed << QSize(780, 780) << caption << 10.0 << QRectF(54, 48, 164, 164)
        << Origin(QPointF(86, 212)) << Symbol(QRectF(61, 48, 150, 150));
    QTest::newRow("designed, 780 px picture, empty caption")
        << designed << QSize(780, 780) << Caption() << 10.0 << QRectF(54, 48, 164, 164)
        << Origin() << Symbol(QRectF(54, 48, 164, 164));
    QTest::newRow("designed, 2080 px picture")
        << designed << QSize(2080, 2080) << Caption() << 3.75 << QRectF(54, 48, 164, 164)
        << Origin() << Symbol(QRectF(54, 48, 164, 164));

    // Caps on pen and area
    QTest::newRow("small picture: pen capped, drawn at own size")
        << designed << QSize(16, 16) << Caption() << 10.0 << QRectF(54, 48, 164, 164)
        << Origin() << Symbol(QRectF(128, 122, 16, 16));
    QTest::newRow("picture exactly fitting is not shrunk")
        << designed << QSize(164, 164) << Caption() << 10.0 << QRectF(54, 48, 164, 164)
        << Origin() << Symbol(QRectF(54, 48, 164, 164));
    QTest::newRow("large control: area capped")
        << QSizeF(2000, 1500) << QSize(780, 780) << caption << 10.0 << QRectF(918, 668, 164, 164)
        << Origin(QPointF(950, 832)) << Symbol(QRectF(925, 668, 150, 150));

    // Shrinking keeps the aspect ratio and truncates to whole pixels
    QTest::newRow("wide picture")
        << designed << QSize(1000, 250) << Caption() << 30.0 * 272 / 1000 << QRectF(54, 48, 164, 164)
        << Origin() << Symbol(QRectF(54, 109.5, 164, 41));
    const double side100 = 100 - 5 * (30.0 * 100 / 780); // 80.77: shrunk to 80
    QTest::newRow("fractional area")
        << QSizeF(100, 100) << QSize(780, 780) << Caption() << 30.0 * 100 / 780
        << QRectF((100 - side100) / 2, (100 - side100) / 2, side100, side100)
        << Origin() << Symbol(QRectF(10, 10, 80, 80));

    // Too small for the symbol; outline and caption stay
    const double side12 = 12 - 5 * (30.0 * 12 / 780); // 9.69
    QTest::newRow("area under 10")
        << QSizeF(12, 12) << QSize(780, 780) << Caption() << 30.0 * 12 / 780
        << QRectF((12 - side12) / 2, (12 - side12) / 2, side12, side12) << Origin() << Symbol();
    const double height40 = 40 - 5 * (30.0 * 40 / 780); // 32.3, less 28 for a tall caption
    QTest::newRow("caption leaves under 10")
        << QSizeF(272, 40) << QSize(780, 780) << Caption(DropAreaCaption{100.0, 20.0}) << 30.0 * 40 / 780
        << QRectF(54, (40 - height40) / 2, 164, height40)
        << Origin(QPointF(86, (40 + height40) / 2)) << Symbol();
}

void TestDropAreaGeometry::layout_scalesWithControlAndPicture()
{
    QFETCH(QSizeF, surface);
    QFETCH(QSize, picture);
    QFETCH(Caption, caption);
    QFETCH(double, pen);
    QFETCH(QRectF, area);
    QFETCH(Origin, captionOrigin);
    QFETCH(Symbol, symbol);

    const DropAreaGeometry geometry = dropAreaGeometry(surface, picture, caption);
    QCOMPARE(geometry.dPen, pen);
    QCOMPARE(geometry.oArea, area);
    QCOMPARE(geometry.oCaptionOrigin.has_value(), captionOrigin.has_value());
    if (captionOrigin)
        QCOMPARE(*geometry.oCaptionOrigin, *captionOrigin);
    QCOMPARE(geometry.oSymbol.has_value(), symbol.has_value());
    if (symbol)
        QCOMPARE(*geometry.oSymbol, *symbol);
}

void TestDropAreaGeometry::outline_cornersAreCubicCurves_data()
{
    QTest::addColumn<QSizeF>("surface");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<Path>("expected");

    QTest::newRow("main window's drop area, pen 10")
        << QSizeF(272, 260) << QSize(780, 780)
        << Path{{'M', {15, 10}},
                {'L', {257, 10}}, {'C', {257, 10}}, {'d', {262, 10}}, {'d', {262, 15}},
                {'L', {262, 245}}, {'C', {262, 245}}, {'d', {262, 250}}, {'d', {257, 250}},
                {'L', {15, 250}}, {'C', {15, 250}}, {'d', {10, 250}}, {'d', {10, 245}},
                {'L', {10, 15}}, {'C', {10, 15}}, {'d', {10, 10}}, {'d', {15, 10}}};
    QTest::newRow("2080 px picture: inset 3.75, corners 1.875")
        << QSizeF(272, 260) << QSize(2080, 2080) << expectedOutline(272, 260, 3.75);
    QTest::newRow("oblong control")
        << QSizeF(600, 90) << QSize(512, 512) << expectedOutline(600, 90, 30.0 * 90 / 512);
}

void TestDropAreaGeometry::outline_cornersAreCubicCurves()
{
    QFETCH(QSizeF, surface);
    QFETCH(QSize, picture);
    QFETCH(Path, expected);

    const Path actual = pathPoints(dropAreaGeometry(surface, picture, {}).oOutline);
    QCOMPARE(actual.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(actual[i].kind, expected[i].kind);
        QCOMPARE(actual[i].point, expected[i].point);
    }
}

void TestDropAreaGeometry::shrunkSize_keepsAspectWithWholePixels_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QSize>("shrunk");

    QTest::newRow("square into square") << QSize(512, 512) << QSize(164, 164) << QSize(164, 164);
    QTest::newRow("square, height limits") << QSize(512, 512) << QSize(164, 141) << QSize(141, 141);
    QTest::newRow("tall, truncated") << QSize(300, 700) << QSize(164, 150) << QSize(64, 150);
    QTest::newRow("sliver keeps one pixel") << QSize(5000, 10) << QSize(164, 164) << QSize(164, 1);
}

void TestDropAreaGeometry::shrunkSize_keepsAspectWithWholePixels()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, box);
    QFETCH(QSize, shrunk);

    QCOMPARE(shrunkPictureSize(picture, box.width(), box.height()), shrunk);
}

QTEST_APPLESS_MAIN(TestDropAreaGeometry)
#include "tst_dropareageometry.moc"
