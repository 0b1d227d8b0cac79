#ifndef TESTSUPPORT_BOUNDHEAP_H
#define TESTSUPPORT_BOUNDHEAP_H

#include <sys/resource.h>

#include <algorithm>

// Caps this process's heap at 4 GiB. Some rows hand a dialog markup that names /dev/zero as
// an image: a dialog that read it would fill memory until the kernel ended the test, and
// whatever else was running. With the heap bounded the read fails at once, and the test
// fails instead. The web engine's own processes stay far below the bound.
inline void boundHeap()
{
    rlimit heap{};
    if (getrlimit(RLIMIT_DATA, &heap) == 0) {
        heap.rlim_cur = std::min<rlim_t>(heap.rlim_cur, rlim_t(4) << 30);
        setrlimit(RLIMIT_DATA, &heap);
    }
}

#endif // TESTSUPPORT_BOUNDHEAP_H
