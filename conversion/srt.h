#ifndef CONVERSION_SRT_H
#define CONVERSION_SRT_H

#include <QString>
#include <QStringView>
#include <QtGlobal>

namespace SRT {

// A SubRip time code. Fields are not held to the range of their unit: 75 seconds stay
// 75 seconds, and nothing is carried into the next unit.
struct Timestamp
{
    qint64 iHours = 0;
    qint64 iMilliseconds = 0;
    qint64 iMinutes = 0;
    qint64 iSeconds = 0;

    // Reads "h:mm:ss.hh" (hundredths) or "hh:mm:ss,mmm" (milliseconds); never fails.
    static Timestamp FromString(QStringView sValue);
    // "hh:mm:ss,mmm", each field zero-padded and never cut.
    QString ToString() const;

    friend bool operator==(const Timestamp &, const Timestamp &) = default;
};

// One SubRip cue.
struct Line
{
    qint64 iOrder = 0;
    Timestamp oEnd;
    Timestamp oStart;
    QString sText;

    // The cue block: number, time line and text, each ended by a line feed.
    QString ToString() const;
};

} // namespace SRT

#endif // CONVERSION_SRT_H
