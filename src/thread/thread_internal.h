// What other subsystems may hook into the thread layer.
#ifndef NUV_SRC_THREAD_THREAD_INTERNAL_H_
#define NUV_SRC_THREAD_THREAD_INTERNAL_H_

#include <cstddef>

#include "NUV_atomic.h"
#include "NUV_mutex.h"
#include "NUV_thread.h"

namespace nuv {

// The JNI bridge fills these once a Java VM exists, so that every thread the
// library creates is attached while it runs and detached before it ends.
// Empty until then: a null check. Both run on the library thread itself;
// attach before the thread function, detach after its storage is cleaned.
struct ThreadHooks {
    void (*attach)(const char* name) = nullptr;  // name: the thread's, or null
    void (*detach)() = nullptr;
};
extern ThreadHooks g_thread_hooks;

namespace thread {

// The mutex in *slot, created on first use under the spin lock *guard, so
// that two threads arriving together never make two.
NUV_mutex* create_mutex_once(NUV_mutex** slot, NUV_SpinLock* guard);

// The thread object's state: 0 alive, 1 detached, 2 zombie, 3 cleaned.
int thread_state(NUV_Thread* thread);
// From now on thread storage lives in the fallback list, as when the POSIX
// key cannot be made (tests only; storage held in the key is abandoned).
void force_fallback_storage();
// Slots in the calling thread's storage array (0 without one).
unsigned tls_limit();
// The stack size that NUV_CreateThread takes from "NUV_THREAD_STACK_SIZE":
// 0 (the platform default) unless the text is a whole decimal number > 0.
size_t stack_size_from_hint(const char* text);

}  // namespace thread
}  // namespace nuv

#endif
