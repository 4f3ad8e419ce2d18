// Named threads. Minimal first version; see README for what remains.
#include <pthread.h>
#include <signal.h>

#include <cstring>

#include "../internal.h"
#include "NUV_thread.h"
#include "thread_internal.h"

struct NUV_Thread {
    NUV_threadID threadid;
    pthread_t handle;
    int status;
    NUV_atomic_t state;
    char* name;
    size_t stacksize;
    NUV_ThreadFunction userfunc;
    void* userdata;
};

namespace nuv {
ThreadHooks g_thread_hooks;
}

namespace {

enum : int { kAlive = 0, kDetached = 1, kZombie = 2, kCleaned = 3 };

char* copy_string(const char* s) {
    if (!s) return nullptr;
    size_t n = std::strlen(s) + 1;
    char* copy = static_cast<char*>(NUV_malloc(n));
    if (copy) std::memcpy(copy, s, n);
    return copy;
}

void* run_thread(void* data) {
    auto* thread = static_cast<NUV_Thread*>(data);
    if (thread->name) pthread_setname_np(pthread_self(), thread->name);
    thread->threadid = NUV_ThreadID();
    if (nuv::g_thread_hooks.attach) nuv::g_thread_hooks.attach();
    thread->status = thread->userfunc(thread->userdata);
    NUV_TLSCleanup();
    if (!NUV_AtomicCAS(&thread->state, kAlive, kZombie)) {
        if (NUV_AtomicCAS(&thread->state, kDetached, kCleaned)) {
            NUV_free(thread->name);
            NUV_free(thread);
        }
    }
    return nullptr;
}

}  // namespace

extern "C" {

NUV_Thread* NUV_CreateThreadWithStackSize(NUV_ThreadFunction fn, const char* name,
                                          size_t stacksize, void* data) {
    if (!fn) {
        NUV_InvalidParamError("fn");
        return nullptr;
    }
    auto* thread = static_cast<NUV_Thread*>(NUV_calloc(1, sizeof(NUV_Thread)));
    if (!thread) {
        NUV_Error(NUV_ENOMEM);
        return nullptr;
    }
    thread->status = -1;
    thread->stacksize = stacksize;
    thread->userfunc = fn;
    thread->userdata = data;
    if (name) {
        thread->name = copy_string(name);
        if (!thread->name) {
            NUV_free(thread);
            NUV_Error(NUV_ENOMEM);
            return nullptr;
        }
    }
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_JOINABLE);
    if (stacksize) pthread_attr_setstacksize(&attr, stacksize);
    int rc = pthread_create(&thread->handle, &attr, run_thread, thread);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        NUV_SetError("Not enough resources to create thread");
        NUV_free(thread->name);
        NUV_free(thread);
        return nullptr;
    }
    return thread;
}

NUV_Thread* NUV_CreateThread(NUV_ThreadFunction fn, const char* name, void* data) {
    return NUV_CreateThreadWithStackSize(fn, name, 0, data);
}

const char* NUV_GetThreadName(NUV_Thread* thread) { return thread ? thread->name : nullptr; }

NUV_threadID NUV_ThreadID(void) { return static_cast<NUV_threadID>(pthread_self()); }

NUV_threadID NUV_GetThreadID(NUV_Thread* thread) {
    return thread ? thread->threadid : NUV_ThreadID();
}

int NUV_SetThreadPriority(NUV_ThreadPriority) { return 0; }

void NUV_WaitThread(NUV_Thread* thread, int* status) {
    if (!thread) return;
    pthread_join(thread->handle, nullptr);
    if (status) *status = thread->status;
    NUV_free(thread->name);
    NUV_free(thread);
}

void NUV_DetachThread(NUV_Thread* thread) {
    if (!thread) return;
    if (NUV_AtomicCAS(&thread->state, kAlive, kDetached)) {
        pthread_detach(thread->handle);
    } else if (NUV_AtomicGet(&thread->state) == kZombie) {
        NUV_WaitThread(thread, nullptr);
    }
}

}  // extern "C"
