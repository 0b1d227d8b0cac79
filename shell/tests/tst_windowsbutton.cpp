/*
 * Checks how WindowsButton adjusts itself when its window is first shown: its height becomes 24
 * and it moves up by one pixel, whatever its designed height. The Open signal is then emitted
 * once, after that adjustment, and showing the window again repeats neither the adjustment nor the
 * signal. The data rows pair designed geometry with the geometry expected after opening, and a
 * last test checks the adjustment with no handler connected.
 */
#include "shell/windowsbutton.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>

using namespace Qt::StringLiterals;

class TestWindowsButton : public QObject
{
    Q_OBJECT

private slots:
    void opening_growsTo24AndMovesUpOnce_data();
    void opening_growsTo24AndMovesUpOnce();
    void opening_withoutHandler_onlyAdjusts();
};

void TestWindowsButton::opening_growsTo24AndMovesUpOnce_data()
{
    QTest::addColumn<QRect>("designed");
    QTest::addColumn<QRect>("opened");

    // The update window's two buttons, designed 20 high at top 340.
    QTest::newRow("OK button") << QRect(520, 340, 120, 20) << QRect(520, 339, 120, 24);
    QTest::newRow("Close button") << QRect(428, 340, 80, 20) << QRect(428, 339, 80, 24);
    // A button taller than 24 is also set to 24 rather than kept, and still moves up by exactly
    // one.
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
    // The geometry is recorded at the moment Open is emitted, so comparing it with the adjusted
    // geometry shows that the signal came after the change.
    connect(button, &WindowsButton::Open, this, [&] { geometryWhenOpened = button->geometry(); });
    QSignalSpy opens(button, &WindowsButton::Open);

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(button->geometry(), opened);
    QCOMPARE(opens.count(), 1);
    QCOMPARE(geometryWhenOpened, opened); // Open follows the adjustment

    // The resize and second show must change neither the geometry nor the count of Open signals.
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
    // Made without text and with nothing connected to Open, to show that the adjustment does not
    // depend on a handler.
    auto *button = new WindowsButton(&window);
    button->setGeometry(520, 340, 120, 20);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(button->geometry(), QRect(520, 339, 120, 24));
}

QTEST_MAIN(TestWindowsButton)
#include "tst_windowsbutton.moc"
