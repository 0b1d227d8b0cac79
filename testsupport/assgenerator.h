#ifndef TESTSUPPORT_ASSGENERATOR_H
#define TESTSUPPORT_ASSGENERATOR_H

#include <QByteArray>
#include <QtGlobal>

namespace AssGenerator {

// A realistic Advanced SubStation Alpha script of about `bytes` bytes (UTF-8, LF line ends):
// script info, styles, the events Format line, and dialogue lines with names, effects,
// commas, override blocks, hard and soft breaks, accented and CJK text, with Comment lines
// among them. The same seed gives the same bytes.
QByteArray realisticScript(qsizetype bytes, quint32 seed = 1);

// One line that makes a backtracking search slow, followed by its line feed.
enum class HostileShape {
    HeadsWithoutMargins, // "Dialogue: 0,0:00:01.50,0:00:04.05," again and again
    HeadsWithMarginsNoEffect, // the same heads, each followed by three margins
};
QByteArray hostileLine(HostileShape shape, qsizetype bytes);
const char *hostileShapeName(HostileShape shape);

} // namespace AssGenerator

#endif // TESTSUPPORT_ASSGENERATOR_H
