// Reference-counted subsystems. Counts are plain bytes without a lock: the
// application starts and stops subsystems from one thread.
#include "NUV_hints.h"
#include "NUV_init.h"
#include "NUV_log.h"
#include "NUV_main.h"  // exports NUV_SetMainReady with its declared visibility
#include "NUV_thread.h"
#include "core/android/android_bridge.h"
#include "init_internal.h"
#include "log_internal.h"
#include "internal.h"
#include "subsystems.h"
#include "timer/timer_internal.h"

namespace nuv::init {

// NUV_InitSubSystem walks this table from top to bottom, so a row must stand below the rows it
// depends on: events before video, audio and joystick, and joystick before game controller.
SubsystemOps g_subsystems[kSubsystemCount] = {
    {NUV_INIT_EVENTS, events_init, events_quit},
    {NUV_INIT_TIMER, timer_init, timer_quit},
    {NUV_INIT_VIDEO, video_init, video_quit},
    {NUV_INIT_AUDIO, audio_init, audio_quit},
    {NUV_INIT_JOYSTICK, joystick_init, joystick_quit},
    {NUV_INIT_GAMECONTROLLER, gamecontroller_init, gamecontroller_quit},
    {NUV_INIT_HAPTIC, haptic_init, haptic_quit},
    {NUV_INIT_SENSOR, sensor_init, sensor_quit},
};

namespace {

bool g_main_ready = false;
// While set, release stops a running subsystem whatever its count, so NUV_Quit does not depend on
// balanced calls.
bool g_quitting_everything = false;
uint8_t g_counts[32] = {};

// Shut-down order, with the flag each visit adds to the working set.
struct StopStep {
    uint32_t flag;
    uint32_t implies;
};
// NUV_QuitSubSystem makes one pass over these steps, so a flag named in implies must have its own
// row further down, or its reference would not be released.
constexpr StopStep kStopOrder[] = {
    {NUV_INIT_SENSOR, 0},
    {NUV_INIT_GAMECONTROLLER, NUV_INIT_JOYSTICK},
    {NUV_INIT_JOYSTICK, NUV_INIT_EVENTS},
    {NUV_INIT_HAPTIC, 0},
    {NUV_INIT_AUDIO, NUV_INIT_EVENTS},
    {NUV_INIT_VIDEO, NUV_INIT_EVENTS},
    {NUV_INIT_TIMER, 0},
    {NUV_INIT_EVENTS, 0},
};

// Needs exactly one bit set: 0x20 gives 5, while zero has no defined result.
int bit_of(uint32_t flag) { return __builtin_ctz(flag); }

const SubsystemOps& ops_of(uint32_t flag) {
    for (const SubsystemOps& ops : g_subsystems)
        if (ops.flag == flag) return ops;
    return g_subsystems[0];  // unreachable: every stop step names a table row
}

uint32_t expand(uint32_t flags) {
    // Comes first because the joystick bit added here must be seen by the next test, which then
    // adds events.
    if (flags & NUV_INIT_GAMECONTROLLER) flags |= NUV_INIT_JOYSTICK;
    if (flags & (NUV_INIT_VIDEO | NUV_INIT_JOYSTICK | NUV_INIT_AUDIO)) flags |= NUV_INIT_EVENTS;
    return flags;
}

void release(uint32_t flag) {
    uint8_t& count = g_counts[bit_of(flag)];
    if (count == 0) return;
    if (count == 1 || g_quitting_everything) {
        // The count drops only after stop returns, so the subsystem still counts as running while
        // it shuts down.
        ops_of(flag).stop();
        if (count != 0) --count;  // a nested release may already have zeroed it
    } else {
        --count;
    }
}

}  // namespace

uint8_t count_of_bit(int bit) { return bit >= 0 && bit < 32 ? g_counts[bit] : 0; }

}  // namespace nuv::init

using namespace nuv::init;

extern "C" {

void NUV_SetMainReady(void) { g_main_ready = true; }

int NUV_InitSubSystem(uint32_t flags) {
    if (!g_main_ready) {
        return NUV_SetError(
            "Application didn't initialize properly, did you include NUV_main.h in the file "
            "containing your main() function?");
    }
    nuv::log_init();
    NUV_ClearError();
    nuv::timer::ticks_init();
    flags = expand(flags);
    // Holds only the flags this call has counted, so a failure gives back these references and
    // leaves earlier ones in place.
    uint32_t started = 0;
    for (const SubsystemOps& ops : g_subsystems) {
        if (!(flags & ops.flag)) continue;
        uint8_t& count = g_counts[bit_of(ops.flag)];
        // More than 255 references cannot be counted; refuse rather than
        // wrap to 0, which would stop the subsystem under its users.
        if (count == 255) {
            NUV_QuitSubSystem(started);
            return NUV_SetError("Too many references to one subsystem");
        }
        // A count above zero skips the start and only adds a reference. A failed start is not
        // counted.
        if (count == 0 && ops.start() < 0) {
            NUV_QuitSubSystem(started);
            return -1;
        }
        ++count;
        started |= ops.flag;
    }
    return 0;
}

int NUV_Init(uint32_t flags) { return NUV_InitSubSystem(flags); }

void NUV_QuitSubSystem(uint32_t flags) {
    // Quitting only the game controller releases it, adds joystick, releases that, adds events and
    // releases events, which mirrors expand.
    for (const StopStep& step : kStopOrder) {
        if (!(flags & step.flag)) continue;
        flags |= step.implies;
        release(step.flag);
    }
}

uint32_t NUV_WasInit(uint32_t flags) {
    // One set bit shares nothing with the value below it: 0x10 & 0x0F is 0.
    if (flags && (flags & (flags - 1)) == 0) return g_counts[bit_of(flags)] ? flags : 0;
    if (flags == 0) flags = NUV_INIT_EVERYTHING;
    uint32_t running = 0;
    for (int bit = 0; bit < 32; ++bit)
        if ((flags & (1u << bit)) && g_counts[bit]) running |= 1u << bit;
    return running;
}

void NUV_Quit(void) {
    g_quitting_everything = true;
    NUV_QuitSubSystem(NUV_INIT_EVERYTHING);
    nuv::timer::ticks_quit();
    NUV_ClearHints();
    nuv::log_quit();
    // release lowers a count by one even when it forces a stop, so a count of 3 is still 2 here.
    // Clearing lets the next start begin from zero.
    for (uint8_t& count : g_counts) count = 0;
    NUV_TLSCleanup();
    g_quitting_everything = false;
}

const char* NUV_GetPlatform(void) { return "Android"; }

NUV_bool NUV_IsTablet(void) { return nuv::android::is_tablet() ? NUV_TRUE : NUV_FALSE; }

}  // extern "C"
