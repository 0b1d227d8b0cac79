#include "widgets/windowsbutton.h"

#include "platform/designedwindow.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// The update window's shape: two buttons anchored to the right and bottom edges.
class ButtonWindow : public Platform::DesignedWindow
{
public:
    ButtonWindow() { build(); }
    WindowsButton *ok() const { return control<WindowsButton>(u"btnOK"_s); }
    WindowsButton *close() const { return control<WindowsButton>(u"btnClose"_s); }

protected:
    void Layout() override { applyDesign({u"Buttons"_s, {660, 380}, {660, 300}}); }
    void CreateControls0() override
    {
        addControl(u"btnClose"_s, new WindowsButton(u"Close"_s), {428, 340, 80, 20}, Qt::RightEdge | Qt::BottomEdge);
        addControl(u"btnOK"_s, new WindowsButton(u"OK"_s), {520, 340, 120, 20}, Qt::RightEdge | Qt::BottomEdge);
    }
};

} // namespace

class TestWindowsButton : public QObject
{
    Q_OBJECT

private slots:
    void opening_growsTo24AndMovesUpOnce_data();
    void opening_growsTo24AndMovesUpOnce();
    void opening_withoutHandler_onlyAdjusts();
    void opening_replacedBySubclass_runsOnce();
    void designedWindow_opensButtonsOnceAndResizeKeepsThem();
};

void TestWindowsButton::opening_growsTo24AndMovesUpOnce_data()
{
    QTest::addColumn<QRect>("designed");
    QTest::addColumn<QRect>("opened");

    // The update window's two buttons, designed 20 high at top 340.
    QTest::newRow("OK button") << QRect(520, 340, 120, 20) << QRect(520, 339, 120, 24);
    QTest::newRow("Close button") << QRect(428, 340, 80, 20) << QRect(428, 339, 80, 24);
    QTest::newRow("taller than 24") << QRect(10, 50, 90, 40) << QRect(10, 49, 90, 24);
}

void TestWindowsButton::opening_growsTo24AndMovesUpOnce()
{
    QFETCH(QRect, designed);
    QFETCH(QRect, opened);

    QWidget window;
    window.resize(660, 380);
    auto *button = new WindowsButton(u"OK"_s, &window);
    button->setGeometry(designed);
    QRect geometryWhenOpened;
    connect(button, &WindowsButton::Open, this, [&] { geometryWhenOpened = button->geometry(); });
    QSignalSpy opens(button, &WindowsButton::Open);

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(button->geometry(), opened);
    QCOMPARE(opens.count(), 1);
    QCOMPARE(geometryWhenOpened, opened); // Open follows the adjustment

    window.resize(700, 420);
    window.hide();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(button->geometry(), opened);
    QCOMPARE(opens.count(), 1);
}

void TestWindowsButton::opening_withoutHandler_onlyAdjusts()
{
    QWidget window;
    auto *button = new WindowsButton(&window);
    button->setGeometry(520, 340, 120, 20);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(button->geometry(), QRect(520, 339, 120, 24));
}

void TestWindowsButton::opening_replacedBySubclass_runsOnce()
{
    class CountingButton : public WindowsButton
    {
    public:
        int opens = 0;

    protected:
        void Event_Open() override { ++opens; } // replaces the adjustment
    };

    QWidget window;
    auto *button = new CountingButton;
    button->setParent(&window);
    button->setGeometry(520, 340, 120, 20);
    for (int shows = 0; shows < 2; ++shows) {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.hide();
    }
    QCOMPARE(button->opens, 1);
    QCOMPARE(button->geometry(), QRect(520, 340, 120, 20));
}

void TestWindowsButton::designedWindow_opensButtonsOnceAndResizeKeepsThem()
{
    auto *window = new ButtonWindow; // deletes itself when closed
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->ok()->geometry(), QRect(520, 339, 120, 24));
    QCOMPARE(window->close()->geometry(), QRect(428, 339, 80, 24));

    // Growing the window moves the buttons with the right and bottom edges; they stay
    // 24 high and are not moved up again.
    window->resize(window->width() + 100, window->height() + 50);
    QTRY_COMPARE(window->ok()->geometry(), QRect(620, 389, 120, 24));
    QCOMPARE(window->close()->geometry(), QRect(528, 389, 80, 24));
    window->close();
}

QTEST_MAIN(TestWindowsButton)
#include "tst_windowsbutton.moc"
