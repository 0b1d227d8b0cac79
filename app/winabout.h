#ifndef VELLUMAR_APP_WINABOUT_H
#define VELLUMAR_APP_WINABOUT_H

#include "platform/designedwindow.h"

#include <QTextCharFormat>

class BackdropCanvas;
QT_BEGIN_NAMESPACE
class QLabel;
class QTextEdit;
QT_END_NAMESPACE

// The About window: icon, name, version and build, the credits and the copyright line.
// At most one is open; Instance() gives it. Its credits are rebuilt when a repaint of
// the icon finds that the appearance has switched between light and dark.
class winAbout : public Platform::DesignedWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(winAbout)

public:
    // The open About window, or a new hidden one when none is open.
    static winAbout *Instance();

    ~winAbout() override;

protected:
    explicit winAbout(QWidget *parent = nullptr);

    void Layout() override;
    void CreateControls0() override;
    virtual void cvsIcon_Paint(BackdropCanvas *oSender);
    virtual void lblVersion_Open(QLabel *oSender);
    void Event_Open() override;

private:
    friend class TestWinAbout;

    BackdropCanvas *cvsIcon() const;
    QLabel *lblAppName() const;
    QLabel *lblVersion() const;
    QTextEdit *txtCredits() const;
    QLabel *lblCopyright() const;

    void BuildAboutText();
    QTextCharFormat GetNewStyleRun(qint64 iSize, bool bGrey, bool bBold) const;

    // The appearance (true: dark) that the icon's last repaint recorded.
    bool mbDarkMode = false;
};

#endif // VELLUMAR_APP_WINABOUT_H
