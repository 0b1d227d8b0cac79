#include "platform/application.h"
#include "platform/designedwindow.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {

// The main window's shape: one control filling the content area but for 20 on every side.
class MarginWindow : public Platform::DesignedWindow
{
    Q_OBJECT

public:
    explicit MarginWindow(bool resizable = true)
        : mResizable(resizable)
    {
        build();
    }
    QStringList trail;

protected:
    void Layout() override
    {
        Platform::WindowDesign design{QStringLiteral("Margins"), {312, 300}, {300, 300}};
        design.resizable = mResizable;
        applyDesign(design);
    }
    void CreateControls0() override
    {
        addControl(QStringLiteral("ctlFill"), new QLabel, {20, 20, 272, 260},
                   Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge);
        addControl(QStringLiteral("btnCorner"), new QPushButton, {232, 250, 60, 30},
                   Qt::RightEdge | Qt::BottomEdge);
        addControl(QStringLiteral("ctlSecond"), new QLabel, {0, 0, 10, 10});
    }
    void Event_Open() override
    {
        // The controls exist before the window opens.
        if (control(QStringLiteral("ctlSecond")))
            trail.append(QStringLiteral("window"));
    }

private:
    bool mResizable;
};

class OtherWindow : public Platform::DesignedWindow
{
    Q_OBJECT

public:
    OtherWindow() { build(); }

protected:
    void Layout() override { applyDesign({QStringLiteral("Other"), {100, 100}, {100, 100}}); }
    void CreateControls0() override {}
};

} // namespace

class TstDesignedWindow : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void anchoredGeometry_keepsAnchoredDistances_data();
    void anchoredGeometry_keepsAnchoredDistances();
    void resize_keepsMarginsAndMinimum_data();
    void resize_keepsMarginsAndMinimum();
    void build_registersControlsThenOpensWindow();
    void openInstance_findsBuiltWindowUntilClosed();
    void fixedWindow_cannotBeResized();
};

void TstDesignedWindow::cleanup()
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows)
        delete w;
}

void TstDesignedWindow::anchoredGeometry_keepsAnchoredDistances_data()
{
    QTest::addColumn<QRect>("designed");
    QTest::addColumn<QSize>("area");
    QTest::addColumn<int>("anchors");
    QTest::addColumn<QRect>("expected");

    // Designed area 100 x 100; the control sits at 10,20 sized 30 x 40.
    const QRect d(10, 20, 30, 40);
    const int all = Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge;
    QTest::newRow("left top, grown")       << d << QSize(200, 150) << int(Qt::LeftEdge | Qt::TopEdge) << d;
    QTest::newRow("all edges, grown")      << d << QSize(200, 150) << all << QRect(10, 20, 130, 90);
    QTest::newRow("all edges, same size")  << d << QSize(100, 100) << all << d;
    QTest::newRow("all edges, shrunk")     << d << QSize(80, 90) << all << QRect(10, 20, 10, 30);
    QTest::newRow("all edges, too small")  << d << QSize(20, 30) << all << QRect(10, 20, 0, 0);
    QTest::newRow("right bottom, grown")   << d << QSize(200, 150) << int(Qt::RightEdge | Qt::BottomEdge) << QRect(110, 70, 30, 40);
    QTest::newRow("left right only")       << d << QSize(200, 150) << int(Qt::LeftEdge | Qt::RightEdge) << QRect(10, 20, 130, 40);
    QTest::newRow("no edges")              << d << QSize(200, 150) << 0 << d;
}

void TstDesignedWindow::anchoredGeometry_keepsAnchoredDistances()
{
    QFETCH(QRect, designed);
    QFETCH(QSize, area);
    QFETCH(int, anchors);
    QFETCH(QRect, expected);
    QCOMPARE(Platform::anchoredGeometry(designed, QSize(100, 100), area, Qt::Edges(anchors)), expected);
}

void TstDesignedWindow::resize_keepsMarginsAndMinimum_data()
{
    QTest::addColumn<QSize>("requested"); // content size asked for; (0,0): leave the designed size
    QTest::addColumn<QSize>("content");
    QTest::addColumn<QRect>("fill");
    QTest::addColumn<QRect>("corner");

    QTest::newRow("designed size") << QSize() << QSize(312, 300) << QRect(20, 20, 272, 260) << QRect(232, 250, 60, 30);
    QTest::newRow("minimum size")  << QSize(300, 300) << QSize(300, 300) << QRect(20, 20, 260, 260) << QRect(220, 250, 60, 30);
    QTest::newRow("below minimum") << QSize(100, 120) << QSize(300, 300) << QRect(20, 20, 260, 260) << QRect(220, 250, 60, 30);
    QTest::newRow("larger")        << QSize(640, 480) << QSize(640, 480) << QRect(20, 20, 600, 440) << QRect(560, 430, 60, 30);
}

void TstDesignedWindow::resize_keepsMarginsAndMinimum()
{
    QFETCH(QSize, requested);
    QFETCH(QSize, content);
    QFETCH(QRect, fill);
    QFETCH(QRect, corner);

    auto *w = new MarginWindow;
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w, 20000));
    if (requested.isValid()) {
        const QSize frameExtra = w->size() - w->contentArea()->size();
        w->resize(requested + frameExtra);
    }
    QTRY_COMPARE_WITH_TIMEOUT(w->contentArea()->size(), content, 20000);
    QCOMPARE(w->control(QStringLiteral("ctlFill"))->geometry(), fill);
    QCOMPARE(w->control(QStringLiteral("btnCorner"))->geometry(), corner);
}

void TstDesignedWindow::build_registersControlsThenOpensWindow()
{
    auto *w = new MarginWindow;
    QVERIFY(!w->isVisible());
    QCOMPARE(w->windowTitle(), QStringLiteral("Margins"));
    QCOMPARE(w->trail, QStringList{"window"});
    QVERIFY(w->control<QLabel>(QStringLiteral("ctlFill")));
    QCOMPARE(w->control<QPushButton>(QStringLiteral("ctlFill")), nullptr);
    QCOMPARE(w->control(QStringLiteral("missing")), nullptr);
    QCOMPARE(w->control(QStringLiteral("btnCorner"))->parentWidget(), w->contentArea());
}

void TstDesignedWindow::openInstance_findsBuiltWindowUntilClosed()
{
    QCOMPARE(Platform::openInstance<MarginWindow>(), nullptr);
    auto *other = new OtherWindow;
    QCOMPARE(Platform::openInstance<MarginWindow>(), nullptr);
    auto *hidden = new MarginWindow;
    QCOMPARE(Platform::openInstance<MarginWindow>(), hidden);
    QCOMPARE(Platform::openInstance<OtherWindow>(), other);

    QPointer<MarginWindow> alive(hidden);
    hidden->show();
    QVERIFY(hidden->FileClose_Action());
    QCOMPARE(Platform::openInstance<MarginWindow>(), nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(!alive, 20000);
}

void TstDesignedWindow::fixedWindow_cannotBeResized()
{
    auto *w = new MarginWindow(false);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w, 20000));
    w->resize(500, 500);
    QTest::qWait(50);
    QCOMPARE(w->contentArea()->size(), QSize(312, 300));
    QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
}

int main(int argc, char **argv)
{
    Platform::Application app(argc, argv);
    TstDesignedWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_designedwindow.moc"
