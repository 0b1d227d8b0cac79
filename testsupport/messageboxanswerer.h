#ifndef TESTSUPPORT_MESSAGEBOXANSWERER_H
#define TESTSUPPORT_MESSAGEBOXANSWERER_H

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

// While it lives, answers every message box that comes up as a user pressing its default
// button would, and notes what the box showed. A message box runs its own event loop inside
// the code under test, so it is answered from a timer.
class MessageBoxAnswerer final : public QObject
{
public:
    struct Label
    {
        QString text;
        Qt::TextFormat format = Qt::AutoText;
        bool bold = false;

        friend bool operator==(const Label &, const Label &) = default;
    };
    struct Shown
    {
        QString text;
        QString informativeText;
        QString detailedText;
        QList<Label> labels;    // every label with a text, as the user sees it, sorted by text
    };

    MessageBoxAnswerer();

    const QList<Shown> &shown() const { return mShown; }

private:
    void answer();

    QTimer mTimer;
    QList<Shown> mShown;
};

#endif // TESTSUPPORT_MESSAGEBOXANSWERER_H
