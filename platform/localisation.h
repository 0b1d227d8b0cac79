#ifndef PLATFORM_LOCALISATION_H
#define PLATFORM_LOCALISATION_H

#include <QString>

namespace Platform {

// The text stored under key ("Context.Name", e.g. "MavUpdates.kClose") in the installed
// translations, or defaultText when there is none.
QString localised(const QString &key, const QString &defaultText);

} // namespace Platform

#endif // PLATFORM_LOCALISATION_H
