// What other subsystems may hook into the thread layer.
#ifndef NUV_SRC_THREAD_THREAD_INTERNAL_H_
#define NUV_SRC_THREAD_THREAD_INTERNAL_H_

namespace nuv {

// The JNI bridge fills these once a Java VM exists, so that every thread the
// library creates is attached while it runs. Empty until then: a null check.
struct ThreadHooks {
    void (*attach)() = nullptr;
};
extern ThreadHooks g_thread_hooks;

}  // namespace nuv

#endif
