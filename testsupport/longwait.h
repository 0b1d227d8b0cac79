#ifndef TESTSUPPORT_LONGWAIT_H
#define TESTSUPPORT_LONGWAIT_H

// How long a test waits for what it expects: long enough for a machine busy with other
// builds and tests. Waits end as soon as the awaited state is there.
inline constexpr int LongWait = 60000;

#endif // TESTSUPPORT_LONGWAIT_H
