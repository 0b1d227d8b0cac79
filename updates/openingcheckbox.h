#ifndef UPDATES_OPENINGCHECKBOX_H
#define UPDATES_OPENINGCHECKBOX_H

#include <QCheckBox>

// A check box that tells its window when it first opens, so the window can give it its
// state from the settings just before the user first sees it.
class OpeningCheckBox final : public QCheckBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OpeningCheckBox)

public:
    using QCheckBox::QCheckBox;

signals:
    void Open(QCheckBox *oSender);

protected:
    void showEvent(QShowEvent *event) override
    {
        QCheckBox::showEvent(event);
        if (!mbOpened) {
            mbOpened = true;
            emit Open(this);
        }
    }

private:
    bool mbOpened = false;
};

#endif // UPDATES_OPENINGCHECKBOX_H
