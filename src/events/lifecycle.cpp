// Start and stop of the event subsystem: hint callbacks, the queue and the
// SIGINT / SIGTERM handlers that turn a termination request into NUV_QUIT.
#include <csignal>
#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "NUV_hints.h"
#include "events/events_internal.h"
#include "events/queue_internal.h"
#include "internal.h"
#include "subsystems.h"

namespace nuv::events {

std::atomic<int> g_signal_pending{0};
std::atomic<int> g_log_verbosity{0};

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM};

// Only sets a flag: the quit event is queued by the next pump, since
// nothing else is safe inside a signal handler. sigaction keeps the
// handler installed, so it need not re-install itself.
void on_signal(int sig) {
    if (sig == SIGINT || sig == SIGTERM) g_signal_pending.store(1);
}

void on_update_hint(void*, const char* name, const char*, const char* value) {
    set_auto_update(std::strcmp(name, "NUV_AUTO_UPDATE_JOYSTICKS") == 0, hint_boolean(value, true));
}

void on_logging_hint(void*, const char*, const char*, const char* value) {
    int verbosity = (value && *value) ? std::atoi(value) : 0;
    if (verbosity < 0) verbosity = 0;
    if (verbosity > 3) verbosity = 3;
    g_log_verbosity.store(verbosity);
}

void on_sentinel_hint(void*, const char*, const char*, const char* value) {
    NUV_EventState(NUV_POLLSENTINEL, hint_boolean(value, true) ? NUV_ENABLE : NUV_DISABLE);
}

struct HintHook {
    const char* name;
    NUV_HintCallback callback;
};
constexpr HintHook kHintHooks[] = {
    {"NUV_AUTO_UPDATE_JOYSTICKS", on_update_hint},
    {"NUV_AUTO_UPDATE_SENSORS", on_update_hint},
    {"NUV_EVENT_LOGGING", on_logging_hint},
    {"NUV_POLL_SENTINEL", on_sentinel_hint},
};

void remove_hint_hooks() {
    for (const HintHook& hook : kHintHooks) NUV_DelHintCallback(hook.name, hook.callback, nullptr);
}

}  // namespace

bool hint_boolean(const char* value, bool fallback) {
    if (!value || !*value) return fallback;
    return !(*value == '0' || strcasecmp(value, "false") == 0);
}

void install_signal_handlers() {
    for (int sig : kSignals) {
        struct sigaction current;
        if (sigaction(sig, nullptr, &current) != 0) continue;
        if ((current.sa_flags & SA_SIGINFO) || current.sa_handler != SIG_DFL) continue;
        struct sigaction mine = {};
        mine.sa_handler = on_signal;
        sigemptyset(&mine.sa_mask);
        sigaction(sig, &mine, nullptr);
    }
}

void remove_signal_handlers() {
    for (int sig : kSignals) {
        struct sigaction current;
        if (sigaction(sig, nullptr, &current) != 0) continue;
        if ((current.sa_flags & SA_SIGINFO) || current.sa_handler != on_signal) continue;
        struct sigaction fallback = {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        sigaction(sig, &fallback, nullptr);
    }
}

}  // namespace nuv::events

namespace nuv {

int events_init() {
    using namespace events;
    for (const HintHook& hook : kHintHooks) NUV_AddHintCallback(hook.name, hook.callback, nullptr);
    if (start_loop() < 0) {
        NUV_DelHintCallback("NUV_EVENT_LOGGING", on_logging_hint, nullptr);
        return -1;
    }
    if (!NUV_GetHintBoolean("NUV_NO_SIGNAL_HANDLERS", NUV_FALSE)) install_signal_handlers();
    return 0;
}

void events_quit() {
    using namespace events;
    remove_signal_handlers();
    stop_loop();
    remove_hint_hooks();
}

}  // namespace nuv
