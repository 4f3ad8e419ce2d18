// Subsystem reference counting, driven through stand-in subsystems that
// record their start-ups and shut-downs and take nested references the way
// the real video and joystick start-ups do.
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "NUV.h"
#define NUV_MAIN_HANDLED
#include "NUV_main.h"
#include "init_internal.h"

namespace {

// What happened before anything marked the library ready; recorded by the
// environment so that no test order can spoil it.
struct BeforeReady {
    // Starts as the success value, so the MainReady test fails if the environment never ran.
    int init_rc = 0;
    std::string error;
    NUV_version version{};
} g_before;

// Googletest runs environments before the first test, whatever the filter or shuffle. That matters
// because the ready mark and the cached version answer last for the process and can be observed in
// their first state only once.
class ProcessStart : public ::testing::Environment {
public:
    void SetUp() override {
        // Ensures that the text recorded below comes from the refused call.
        NUV_ClearError();
        g_before.init_rc = NUV_Init(NUV_INIT_EVENTS);
        g_before.error = NUV_GetError();
        // The legacy answer is read once per process, so it must be set
        // before the first version query.
        NUV_SetHint("NUV_LEGACY_VERSION", "1");
        NUV_GetVersion(&g_before.version);
        // Turned off only after the first query, so that the Version test can tell a cached answer
        // from a fresh reading of the hint.
        NUV_SetHint("NUV_LEGACY_VERSION", "0");
        // Must come after the refused NUV_Init above; the remaining tests need the library marked
        // ready.
        NUV_SetMainReady();
    }
};
// Registered during static initialization, before main runs. Googletest takes ownership of the
// object, so it must not be deleted here.
const auto* g_env = ::testing::AddGlobalTestEnvironment(new ProcessStart);

TEST(MainReady, InitRefusedBeforeTheHostAnnouncesItself) {
    EXPECT_EQ(g_before.init_rc, -1);
    EXPECT_EQ(g_before.error,
              "Application didn't initialize properly, did you include NUV_main.h in the file "
              "containing your main() function?");
    // A mask of zero asks for all running subsystems; the refused call must not have left events
    // counted.
    EXPECT_EQ(NUV_WasInit(0), 0u);
}

TEST(Version, LegacyHintReadOnceAndKept) {
    EXPECT_EQ(g_before.version.major, 2);
    EXPECT_EQ(g_before.version.minor, 0);
    // The legacy form reports release 2.28.4 as 2.0.28: the minor number moves into patch and the
    // real patch number is dropped.
    EXPECT_EQ(g_before.version.patch, 28);
    NUV_version v{};
    NUV_GetVersion(&v);  // the hint now says 0, the cached answer stays
    EXPECT_EQ(v.minor, 0);
    EXPECT_EQ(v.patch, 28);
    // A null output is accepted; the check is just that the call returns.
    NUV_GetVersion(nullptr);
    EXPECT_TRUE(std::regex_match(NUV_GetRevision(), std::regex("NUV-release-2\\.28\\.4-0-g[0-9a-f]{9}")));
    EXPECT_EQ(NUV_GetRevisionNumber(), 0);
    EXPECT_STREQ(NUV_GetPlatform(), "Android");
    EXPECT_FALSE(NUV_IsTablet());  // no Java VM in this process
}

// --- stand-in subsystems ---------------------------------------------------

using nuv::init::g_subsystems;
using nuv::init::kSubsystemCount;

std::vector<std::string> g_log;
// Compared for equality with a slot's whole flag, so it can name one subsystem at a time. Zero
// makes none fail.
uint32_t g_failing = 0;  // flag whose start-up fails
bool g_running[kSubsystemCount];

// The table holds plain function pointers that receive no argument, so the slot number is built
// into each function as a template parameter.
template <int I>
int fake_start() {
    const uint32_t flag = g_subsystems[I].flag;
    // Refuses before logging or taking the nested reference, so a failed start leaves nothing of
    // its own to undo.
    if (flag == g_failing) return NUV_SetError("stand-in %d refused", I);
    g_log.push_back("+" + std::to_string(I));
    g_running[I] = true;
    // Video, joystick and sensor hold a reference on events of their own.
    if (flag & (NUV_INIT_VIDEO | NUV_INIT_JOYSTICK | NUV_INIT_SENSOR)) NUV_InitSubSystem(NUV_INIT_EVENTS);
    return 0;
}

template <int I>
void fake_stop() {
    if (!g_running[I]) return;  // NUV_Quit may stop a subsystem twice
    const uint32_t flag = g_subsystems[I].flag;
    g_log.push_back("-" + std::to_string(I));
    // Cleared before the nested release, and logged before it too, so the log shows video going
    // down ahead of events: -2 -0.
    g_running[I] = false;
    if (flag & (NUV_INIT_VIDEO | NUV_INIT_JOYSTICK | NUV_INIT_SENSOR)) NUV_QuitSubSystem(NUV_INIT_EVENTS);
}

// Slots: 0 events, 1 timer, 2 video, 3 audio, 4 joystick, 5 game
// controller, 6 haptic, 7 sensor.
std::vector<int> counts() {
    std::vector<int> out;
    // Counts are looked up by bit position, which is the number of trailing zeros of the flag: 0x8
    // would give 3. The builtin is undefined for zero, so each slot needs a flag.
    for (const auto& ops : g_subsystems) out.push_back(nuv::init::count_of_bit(__builtin_ctz(ops.flag)));
    return out;
}

class Counting : public ::testing::Test {
protected:
    void SetUp() override {
        std::memcpy(saved_, g_subsystems, sizeof(saved_));
        // Written out slot by slot because a template argument must be a constant and cannot come
        // from a loop variable.
        g_subsystems[0].start = fake_start<0>, g_subsystems[0].stop = fake_stop<0>;
        g_subsystems[1].start = fake_start<1>, g_subsystems[1].stop = fake_stop<1>;
        g_subsystems[2].start = fake_start<2>, g_subsystems[2].stop = fake_stop<2>;
        g_subsystems[3].start = fake_start<3>, g_subsystems[3].stop = fake_stop<3>;
        g_subsystems[4].start = fake_start<4>, g_subsystems[4].stop = fake_stop<4>;
        g_subsystems[5].start = fake_start<5>, g_subsystems[5].stop = fake_stop<5>;
        g_subsystems[6].start = fake_start<6>, g_subsystems[6].stop = fake_stop<6>;
        g_subsystems[7].start = fake_start<7>, g_subsystems[7].stop = fake_stop<7>;
        g_log.clear();
        g_failing = 0;
        std::memset(g_running, 0, sizeof(g_running));
    }
    void TearDown() override {
        NUV_Quit();
        std::memcpy(g_subsystems, saved_, sizeof(saved_));
    }
    nuv::init::SubsystemOps saved_[kSubsystemCount];
};

// kFailNext calls nothing in the library. It sets g_failing, which stays in force for each later
// start until it is changed or the next SetUp clears it.
enum Op { kInit, kQuitSub, kQuitAll, kFailNext };
struct Step {
    Op op;
    uint32_t flags;
    int rc = 0;  // expected result of kInit
};
// Counts and log are compared once, after the last step; only the return code of kInit is checked
// on the way.
struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<int> counts;  // events, timer, video, audio, joy, gc, haptic, sensor
    std::string log;          // +slot start-up, -slot shut-down
};

std::string joined(const std::vector<std::string>& log) {
    std::string out;
    for (const auto& s : log) out += (out.empty() ? "" : " ") + s;
    return out;
}

const Case kCases[] = {
    {"InitZeroStartsNothing", {{kInit, 0}}, {0, 0, 0, 0, 0, 0, 0, 0}, ""},
    {"UnknownBitsIgnored", {{kInit, 0x10000000u}}, {0, 0, 0, 0, 0, 0, 0, 0}, ""},
    {"ControllerImpliesJoystickAndTwoEventsRefs",
     {{kInit, NUV_INIT_GAMECONTROLLER}}, {2, 0, 0, 0, 1, 1, 0, 0}, "+0 +4 +5"},
    {"ControllerReleaseBringsAllThreeToZero",
     {{kInit, NUV_INIT_GAMECONTROLLER}, {kQuitSub, NUV_INIT_GAMECONTROLLER}},
     {0, 0, 0, 0, 0, 0, 0, 0}, "+0 +4 +5 -5 -4 -0"},
    {"VideoTwiceReleasedOnceStaysRunning",
     {{kInit, NUV_INIT_VIDEO}, {kInit, NUV_INIT_VIDEO}, {kQuitSub, NUV_INIT_VIDEO}},
     {2, 0, 1, 0, 0, 0, 0, 0}, "+0 +2"},
    {"VideoSecondReleaseShutsDown",
     {{kInit, NUV_INIT_VIDEO}, {kInit, NUV_INIT_VIDEO}, {kQuitSub, NUV_INIT_VIDEO},
      {kQuitSub, NUV_INIT_VIDEO}},
     {0, 0, 0, 0, 0, 0, 0, 0}, "+0 +2 -2 -0"},
    {"JoystickReleaseAlsoReleasesEvents",
     {{kInit, NUV_INIT_EVENTS}, {kInit, NUV_INIT_JOYSTICK}, {kQuitSub, NUV_INIT_JOYSTICK}},
     {1, 0, 0, 0, 0, 0, 0, 0}, "+0 +4 -4"},
    {"EventsReleasedOnceEvenWhenImpliedTwice",
     {{kInit, NUV_INIT_EVENTS}, {kInit, NUV_INIT_EVENTS}, {kInit, NUV_INIT_EVENTS},
      {kQuitSub, NUV_INIT_AUDIO | NUV_INIT_VIDEO | NUV_INIT_EVENTS}},
     {2, 0, 0, 0, 0, 0, 0, 0}, "+0"},
    {"StartOrderIsFixed", {{kInit, NUV_INIT_EVERYTHING}}, {4, 1, 1, 1, 1, 1, 1, 1},
     "+0 +1 +2 +3 +4 +5 +6 +7"},
    {"StopOrderIsFixed", {{kInit, NUV_INIT_EVERYTHING}, {kQuitSub, NUV_INIT_EVERYTHING}},
     {0, 0, 0, 0, 0, 0, 0, 0}, "+0 +1 +2 +3 +4 +5 +6 +7 -7 -5 -4 -6 -3 -2 -1 -0"},
    {"ReleasingStoppedDoesNothing", {{kQuitSub, NUV_INIT_EVERYTHING}}, {0, 0, 0, 0, 0, 0, 0, 0}, ""},
    {"FailedStartReleasesWhatTheCallTook",
     {{kFailNext, NUV_INIT_AUDIO}, {kInit, NUV_INIT_TIMER | NUV_INIT_AUDIO, -1}},
     {0, 0, 0, 0, 0, 0, 0, 0}, "+0 +1 -1 -0"},
    {"FailedStartKeepsEarlierUsers",
     {{kInit, NUV_INIT_TIMER}, {kFailNext, NUV_INIT_AUDIO},
      {kInit, NUV_INIT_TIMER | NUV_INIT_AUDIO, -1}},
     {0, 1, 0, 0, 0, 0, 0, 0}, "+1 +0 -0"},
    {"FailedEventsStartsNothingElse",
     {{kFailNext, NUV_INIT_EVENTS}, {kInit, NUV_INIT_VIDEO, -1}}, {0, 0, 0, 0, 0, 0, 0, 0}, ""},
    {"QuitStopsEventsTwiceAndZeroes",
     {{kInit, NUV_INIT_VIDEO}, {kInit, NUV_INIT_EVENTS}, {kQuitAll, 0}},
     {0, 0, 0, 0, 0, 0, 0, 0}, "+0 +2 -2 -0"},
};

class CountTable : public Counting, public ::testing::WithParamInterface<Case> {};

TEST_P(CountTable, CountsAfterSequence) {
    const Case& c = GetParam();
    for (size_t i = 0; i < c.steps.size(); ++i) {
        const Step& step = c.steps[i];
        switch (step.op) {
            case kInit:
                EXPECT_EQ(NUV_InitSubSystem(step.flags), step.rc) << "step " << i << ": " << NUV_GetError();
                break;
            case kQuitSub: NUV_QuitSubSystem(step.flags); break;
            case kQuitAll: NUV_Quit(); break;
            case kFailNext: g_failing = step.flags; break;
        }
    }
    EXPECT_EQ(counts(), c.counts);
    EXPECT_EQ(joined(g_log), c.log);
    uint32_t running = 0;
    // The running mask is derived from the expected counts, so a row needs no separate field for
    // it; any count above zero means running.
    for (int i = 0; i < kSubsystemCount; ++i)
        if (c.counts[i]) running |= g_subsystems[i].flag;
    EXPECT_EQ(NUV_WasInit(0), running);
}

// Row names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Init, CountTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Counting, FailureKeepsTheStartUpsErrorText) {
    g_failing = NUV_INIT_AUDIO;
    EXPECT_EQ(NUV_Init(NUV_INIT_AUDIO), -1);
    // Audio is slot 3. Its text has to survive the release of events that follows the failure.
    EXPECT_STREQ(NUV_GetError(), "stand-in 3 refused");
}

TEST_F(Counting, InitClearsTheError) {
    NUV_SetError("stale");
    EXPECT_EQ(NUV_Init(0), 0);
    EXPECT_STREQ(NUV_GetError(), "");
}

TEST_F(Counting, WasInitSingleFlagAndSets) {
    ASSERT_EQ(NUV_Init(NUV_INIT_AUDIO | NUV_INIT_HAPTIC), 0);
    EXPECT_EQ(NUV_WasInit(NUV_INIT_AUDIO), NUV_INIT_AUDIO);
    EXPECT_EQ(NUV_WasInit(NUV_INIT_VIDEO), 0u);
    EXPECT_EQ(NUV_WasInit(NUV_INIT_VIDEO | NUV_INIT_HAPTIC), NUV_INIT_HAPTIC);
    // Events was not asked for but is implied by audio; haptic alone does not bring it in, as
    // CountStopsAt255 shows.
    EXPECT_EQ(NUV_WasInit(0), NUV_INIT_AUDIO | NUV_INIT_HAPTIC | NUV_INIT_EVENTS);
}

TEST_F(Counting, CountStopsAt255) {
    for (int i = 0; i < 255; ++i) ASSERT_EQ(NUV_Init(NUV_INIT_HAPTIC), 0) << i;
    // The 256th reference is refused rather than wrapping to zero. The timer is added because its
    // slot comes before haptic, so it has already started and must be taken back.
    EXPECT_EQ(NUV_Init(NUV_INIT_HAPTIC | NUV_INIT_TIMER), -1);
    EXPECT_EQ(counts(), (std::vector<int>{0, 0, 0, 0, 0, 0, 255, 0}));
    // The timer started by the refused call was released again.
    for (int i = 0; i < 254; ++i) NUV_QuitSubSystem(NUV_INIT_HAPTIC);
    EXPECT_EQ(joined(g_log), "+6 +1 -1");
    NUV_QuitSubSystem(NUV_INIT_HAPTIC);
    EXPECT_EQ(joined(g_log), "+6 +1 -1 -6");
}

// --- the real subsystems ---------------------------------------------------

TEST(RealSubsystems, QuitResetsHintsClockAndCounts) {
    NUV_SetHint("NUV_SOME_SETTING", "x");
    ASSERT_EQ(NUV_Init(NUV_INIT_EVENTS | NUV_INIT_TIMER), 0) << NUV_GetError();
    EXPECT_EQ(NUV_WasInit(0), NUV_INIT_EVENTS | NUV_INIT_TIMER);
    EXPECT_EQ(NUV_EventState(NUV_TEXTINPUT, NUV_QUERY), 0);
    NUV_Delay(30);
    EXPECT_GE(NUV_GetTicks64(), 30u);
    NUV_Quit();
    EXPECT_EQ(NUV_WasInit(0), 0u);
    EXPECT_EQ(NUV_GetHint("NUV_SOME_SETTING"), nullptr);
    ASSERT_EQ(NUV_Init(0), 0);
    // A clock that simply ran on would read at least 30 here because of the delay above, so a
    // value below 25 proves a new start time.
    EXPECT_LT(NUV_GetTicks64(), 25u);  // a fresh start time
    // Stopped event queue: pushes fail, the type table is clean again.
    NUV_Event e = {};
    e.type = NUV_USEREVENT;
    EXPECT_EQ(NUV_PushEvent(&e), -1);
    EXPECT_EQ(NUV_EventState(NUV_TEXTINPUT, NUV_QUERY), 1);
    NUV_Quit();
}

}  // namespace
