// What every subsystem may use from the core frame: error helpers, the
// exception barrier for exported functions, lock guards and caller-owned
// memory. Public headers never include this.
#ifndef NUV_SRC_INTERNAL_H_
#define NUV_SRC_INTERNAL_H_

#include <memory>
#include <new>

#include "NUV_error.h"
#include "NUV_mutex.h"
#include "NUV_stdinc.h"

namespace nuv {

// printf-checked wrapper over NUV_SetError; always returns -1.
int set_error(const char* fmt, ...) NUV_PRINTF_FORMAT(1, 2);
inline int invalid_param(const char* name) {
    return NUV_SetError("Parameter '%s' is invalid", name);
}
inline int out_of_memory() { return NUV_Error(NUV_ENOMEM); }
inline int unsupported() { return NUV_Error(NUV_UNSUPPORTED); }

// Runs the body of an exported function so that no C++ exception crosses
// the C boundary: bad_alloc becomes "Out of memory", anything else an
// internal error, and the caller gets on_failure.
template <class R, class Body>
R guarded(R on_failure, Body&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        out_of_memory();
    } catch (...) {
        NUV_SetError("Internal error");
    }
    return on_failure;
}

template <class Body>
void guarded_void(Body&& body) noexcept {
    try {
        body();
    } catch (const std::bad_alloc&) {
        out_of_memory();
    } catch (...) {
        NUV_SetError("Internal error");
    }
}

// RAII over a NUV_mutex; a null mutex is a lock that always succeeds,
// exactly as the public calls treat it.
class MutexLock {
public:
    explicit MutexLock(NUV_mutex* mutex) : mutex_(mutex) { NUV_LockMutex(mutex_); }
    ~MutexLock() { NUV_UnlockMutex(mutex_); }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

private:
    NUV_mutex* mutex_;
};

// Memory that the caller will release with NUV_free.
inline void* alloc_for_caller(size_t bytes) { return NUV_malloc(bytes); }

struct NuvFreeDeleter {
    void operator()(void* p) const { NUV_free(p); }
};
template <class T = unsigned char>
using UniqueBuffer = std::unique_ptr<T[], NuvFreeDeleter>;

}  // namespace nuv

#endif
