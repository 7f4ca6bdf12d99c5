#ifndef CHANDOFF_H
#define CHANDOFF_H

#include <QtGlobal>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

// Marks where work passes between the GUI thread and a pool thread. The pool passes it on
// under its own locks, which the thread sanitizer cannot see when the toolkit is not built
// for it; in such a build these calls show it the order. Elsewhere they are empty.
class CHandOff
{
public:
    // Everything this thread wrote so far is meant for whoever takes `token` next.
    static void give(const void *token)
    {
#if defined(__SANITIZE_THREAD__)
        __tsan_release(const_cast<void *>(token));
#else
        Q_UNUSED(token);
#endif
    }

    // This thread now sees what was written before `token` was given.
    static void take(const void *token)
    {
#if defined(__SANITIZE_THREAD__)
        __tsan_acquire(const_cast<void *>(token));
#else
        Q_UNUSED(token);
#endif
    }
};

#endif // CHANDOFF_H
