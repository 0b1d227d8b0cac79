#ifndef VELLUMAR_WIDGETS_APPEARANCE_H
#define VELLUMAR_WIDGETS_APPEARANCE_H

#include <QColor>

// Whether the program is showing the dark appearance: the application palette's
// window text is lighter than its window. Asked afresh at every call, so a change of
// palette shows at the next paint that asks.
bool isDarkAppearance();

// The colour of ordinary text in the current appearance.
QColor systemTextColor();

#endif // VELLUMAR_WIDGETS_APPEARANCE_H
