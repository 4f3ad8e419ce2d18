// The event log: which types each verbosity writes, and the line format.
#include <cstring>
#include <string>
#include <vector>

#include "queue_fixture.h"

namespace {

// Global because capture is installed with null userdata and the static log_of has no fixture
// object to read from.
std::vector<std::string> g_lines;

void capture(void*, int, NUV_LogPriority, const char* message) { g_lines.push_back(message); }

// Redirects the log only while the event subsystem runs. Output is swapped after the base class
// has started it and restored before the base class stops it, so lines written at start or stop do
// not land in g_lines.
class EventLogTest : public EventsTest {
protected:
    void SetUp() override {
        EventsTest::SetUp();
        NUV_LogGetOutputFunction(&saved_, &saved_data_);
        NUV_LogSetOutputFunction(capture, nullptr);
        g_lines.clear();
    }
    void TearDown() override {
        NUV_LogSetOutputFunction(saved_, saved_data_);
        EventsTest::TearDown();
    }
    // Pushes e and returns what the log got; the timestamp is fixed to 0
    // by a filter so lines compare exactly.
    static std::vector<std::string> log_of(NUV_Event e) {
        g_lines.clear();
        // The filter runs before the line is written, which is why the log shows timestamp=0 and
        // not the time of the push.
        NUV_SetEventFilter(zero_time, nullptr);
        EXPECT_EQ(NUV_PushEvent(&e), 1);
        // Read straight after the push with no poll in between, so the tests rely on the line
        // being written inside NUV_PushEvent.
        return g_lines;
    }
    static int zero_time(void*, NUV_Event* e) {
        e->common.timestamp = 0;
        // A filter result of 1 keeps the event; 0 would refuse it.
        return 1;
    }
    NUV_LogOutputFunction saved_ = nullptr;
    void* saved_data_ = nullptr;
};

NUV_Event key_down() {
    NUV_Event e = {};
    e.key.type = NUV_KEYDOWN;
    e.key.windowid = 2;
    e.key.state = NUV_PRESSED;
    e.key.keysym.scancode = 4;
    e.key.keysym.keycode = 97;
    e.key.keysym.mod = 1;
    return e;
}

TEST_F(EventLogTest, VerbosityOneSkipsMotion) {
    // Level 1 writes keys but neither motion nor window system messages, level 2 adds motion, and
    // level 3 adds the window system messages.
    NUV_SetHint("NUV_EVENT_LOGGING", "1");
    NUV_Event motion = {};
    motion.type = NUV_MOUSEMOTION;
    EXPECT_TRUE(log_of(motion).empty());
    EXPECT_EQ(log_of(key_down()),
              (std::vector<std::string>{"NUV EVENT: NUV_KEYDOWN (timestamp=0 windowid=2 "
                                        "state=pressed repeat=false scancode=4 keycode=97 mod=1)"}));
    NUV_Event wm = {};
    wm.type = NUV_SYSWMEVENT;
    // This type starts disabled. Enabling it makes sure that an empty log comes from the verbosity
    // and not from the state of the type.
    NUV_EventState(NUV_SYSWMEVENT, NUV_ENABLE);
    EXPECT_TRUE(log_of(wm).empty());
    NUV_SetHint("NUV_EVENT_LOGGING", "2");
    EXPECT_EQ(log_of(motion).size(), 1u);
    EXPECT_TRUE(log_of(wm).empty());
    NUV_SetHint("NUV_EVENT_LOGGING", "9");  // capped at 3
    EXPECT_EQ(log_of(wm), (std::vector<std::string>{"NUV EVENT: NUV_SYSWMEVENT (timestamp=0)"}));
    // Zero, an empty value and a negative number all turn logging off.
    for (const char* off : {"0", "", "-2"}) {
        NUV_SetHint("NUV_EVENT_LOGGING", off);
        EXPECT_TRUE(log_of(key_down()).empty()) << off;
    }
}

TEST_F(EventLogTest, LineFormats) {
    NUV_SetHint("NUV_EVENT_LOGGING", "3");
    struct Case {
        NUV_Event event;
        const char* line;
    };
    // Each case copies e. Between cases e is zeroed, so fields that are not set print as 0; where
    // it is not zeroed, the next case differs in one field only.
    std::vector<Case> cases;
    NUV_Event e = {};
    e.type = NUV_QUIT;
    cases.push_back({e, "NUV EVENT: NUV_QUIT (timestamp=0)"});
    e = {};
    e.type = NUV_APP_LOWMEMORY;
    cases.push_back({e, "NUV EVENT: NUV_APP_LOWMEMORY"});
    e = {};
    e.type = NUV_FIRSTEVENT;
    cases.push_back({e, "NUV EVENT: NUV_FIRSTEVENT (THIS IS PROBABLY A BUG!)"});
    e = {};
    e.window.type = NUV_WINDOWEVENT;
    e.window.windowid = 1;
    e.window.event = NUV_WINDOWEVENT_RESIZED;
    e.window.data1 = 640;
    e.window.data2 = -480;
    cases.push_back({e, "NUV EVENT: NUV_WINDOWEVENT (timestamp=0 windowid=1 "
                        "event=NUV_WINDOWEVENT_RESIZED data1=640 data2=-480)"});
    // A window event number without a name still prints its data, with a placeholder for the name.
    e.window.event = 40;
    cases.push_back({e, "NUV EVENT: NUV_WINDOWEVENT (timestamp=0 windowid=1 "
                        "event=UNKNOWN (bug? fixme?) data1=640 data2=-480)"});
    e = {};
    e.display.type = NUV_DISPLAYEVENT;
    cases.push_back({e, "NUV EVENT: NUV_DISPLAYEVENT (timestamp=0 display=0 "
                        "event=NUV_DISPLAYEVENT_NONE (THIS IS PROBABLY A BUG!) data1=0)"});
    e = {};
    e.wheel.type = NUV_MOUSEWHEEL;
    e.wheel.y = -1;
    e.wheel.preciseY = -0.5f;
    e.wheel.direction = 1;
    cases.push_back({e, "NUV EVENT: NUV_MOUSEWHEEL (timestamp=0 windowid=0 which=0 x=0 y=-1 "
                        "preciseX=0.000000 preciseY=-0.500000 direction=flipped)"});
    e = {};
    e.tfinger.type = NUV_FINGERDOWN;
    e.tfinger.touchid = -5;
    // 2 to the power of 40 does not fit in 32 bits, so a cut identifier would show, just as the -5
    // above would show a lost sign.
    e.tfinger.fingerid = 1LL << 40;
    e.tfinger.pressure = 1.0f;
    cases.push_back({e, "NUV EVENT: NUV_FINGERDOWN (timestamp=0 touchid=-5 fingerid=1099511627776 "
                        "x=0.000000 y=0.000000 dx=0.000000 dy=0.000000 pressure=1.000000)"});
    e = {};
    e.drop.type = NUV_DROPBEGIN;
    e.drop.windowid = 3;
    cases.push_back({e, "NUV EVENT: NUV_DROPBEGIN (file='(null)' timestamp=0 windowid=3)"});
    e = {};
    e.adevice.type = NUV_AUDIODEVICEADDED;
    e.adevice.which = 2;
    e.adevice.iscapture = 1;
    cases.push_back({e, "NUV EVENT: NUV_AUDIODEVICEADDED (timestamp=0 which=2 iscapture=true)"});
    e = {};
    e.user.type = NUV_USEREVENT;
    e.user.code = -3;
    cases.push_back({e, "NUV EVENT: NUV_USEREVENT (timestamp=0 windowid=0 code=-3 "
                        "data1=(nil) data2=(nil))"});
    // User types are written as their distance from NUV_USEREVENT.
    e.user.type = NUV_USEREVENT + 12;
    cases.push_back({e, "NUV EVENT: NUV_USEREVENT+12 (timestamp=0 windowid=0 code=-3 "
                        "data1=(nil) data2=(nil))"});
    e = {};
    // An unknown type is written in decimal: 0x7123 is 28672 + 291 = 28963.
    e.type = 0x7123;
    cases.push_back({e, "NUV EVENT: UNKNOWN #28963! (Bug? FIXME?)"});
    e = {};
    e.text.type = NUV_TEXTINPUT;
    std::memset(e.text.text, 'x', sizeof(e.text.text));  // not terminated
    // Text input starts disabled, so it is enabled before its case is pushed in the loop below.
    NUV_EventState(NUV_TEXTINPUT, NUV_ENABLE);
    cases.push_back({e, "NUV EVENT: NUV_TEXTINPUT (timestamp=0 windowid=0 text='"
                        "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx')"});
    for (const Case& c : cases) {
        const auto lines = log_of(c.event);
        ASSERT_EQ(lines.size(), 1u) << c.line;
        EXPECT_EQ(lines[0], c.line);
    }
    // The detail is cut at 127 characters.
    e = {};
    e.sensor.type = NUV_SENSORUPDATE;
    // With six decimals the value prints as -123456.750000, 14 characters each time, which takes
    // the detail past the limit. The type name does not count towards the 127.
    for (float& v : e.sensor.data) v = -123456.75f;
    const auto lines = log_of(e);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].size(), std::strlen("NUV EVENT: NUV_SENSORUPDATE") + 127);
}

TEST_F(EventLogTest, SentinelNeverLogged) {
    NUV_SetHint("NUV_EVENT_LOGGING", "3");
    NUV_Event e;
    // Polling the empty queue puts in a sentinel and takes it out again, and even the highest
    // verbosity must not write it.
    EXPECT_EQ(NUV_PollEvent(&e), 0);
    EXPECT_TRUE(g_lines.empty());
}

}  // namespace
