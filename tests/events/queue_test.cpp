// Pushing, peeking, taking and flushing, with the documented failures.
#include <cstring>
#include <string>
#include <vector>

#include "events/events_internal.h"
#include "queue_fixture.h"

namespace {

using QueueTest = EventsTest;

TEST_F(QueueTest, PeepActionsOverTypeRanges) {
    NUV_Event in[4] = {user_event(NUV_USEREVENT, 1), user_event(NUV_USEREVENT + 5, 2),
                       user_event(NUV_USEREVENT, 3), user_event(NUV_USEREVENT + 9, 4)};
    // Only the type changes and the code stays 2, so the queue gets three user events with a key
    // event as the second of the four.
    in[1].type = NUV_KEYDOWN;
    // Adding ignores the type range: 0 to 0 is passed, yet all four events go in.
    ASSERT_EQ(NUV_PeepEvents(in, 4, NUV_ADDEVENT, 0, 0), 4);

    NUV_Event out[4];
    // PEEK copies and leaves everything; a null buffer only counts.
    EXPECT_EQ(NUV_PeepEvents(out, 4, NUV_PEEKEVENT, NUV_USEREVENT, NUV_USEREVENT), 2);
    EXPECT_EQ(out[0].user.code, 1);
    EXPECT_EQ(out[1].user.code, 3);
    EXPECT_EQ(NUV_PeepEvents(nullptr, 0, NUV_PEEKEVENT, NUV_USEREVENT, NUV_LASTEVENT), 3);
    // Four events match, but the buffer size caps the result. With a real buffer a size of 0 gives
    // 0 and does not count as a null buffer does.
    EXPECT_EQ(NUV_PeepEvents(out, 1, NUV_PEEKEVENT, 0, 0xFFFF), 1);
    EXPECT_EQ(NUV_PeepEvents(out, 0, NUV_PEEKEVENT, 0, 0xFFFF), 0);
    EXPECT_EQ(NUV_PeepEvents(out, -3, NUV_GETEVENT, 0, 0xFFFF), 0);
    EXPECT_EQ(NUV_PeepEvents(out, 4, NUV_GETEVENT, 0x9000, 0x8000), 0);  // empty range
    // None of the calls above took anything, including the two GETs with a negative size and a
    // reversed range.
    EXPECT_EQ(queued(), 4);
    EXPECT_TRUE(NUV_HasEvent(NUV_KEYDOWN));
    EXPECT_FALSE(NUV_HasEvent(NUV_KEYUP));
    EXPECT_TRUE(NUV_HasEvents(NUV_KEYDOWN, NUV_USEREVENT));

    // GET takes in order, oldest first, and only the matching ones.
    EXPECT_EQ(NUV_PeepEvents(out, 4, NUV_GETEVENT, NUV_USEREVENT, NUV_LASTEVENT), 3);
    // Code 2 is absent because that event is now a key event. It is the one still queued
    // afterwards.
    EXPECT_EQ(out[0].user.code, 1);
    EXPECT_EQ(out[1].user.code, 3);
    EXPECT_EQ(out[2].user.code, 4);
    EXPECT_EQ(queued(), 1);
    NUV_FlushEvent(NUV_KEYDOWN);
    EXPECT_EQ(queued(), 0);
}

TEST_F(QueueTest, PushStampsTicksAndKeepsProducerBytes) {
    NUV_Event e = user_event(NUV_USEREVENT, 42, &e);
    // A value the push must overwrite with the current ticks.
    e.common.timestamp = 0xDEADBEEF;
    const uint32_t before = NUV_GetTicks();
    ASSERT_EQ(NUV_PushEvent(&e), 1);
    NUV_Event out;
    ASSERT_EQ(NUV_PeepEvents(&out, 1, NUV_GETEVENT, 0, 0xFFFF), 1);
    EXPECT_GE(out.common.timestamp, before);
    EXPECT_LE(out.common.timestamp, NUV_GetTicks());
    EXPECT_EQ(out.user.data1, &e);
    // Equal bytes include the timestamp, so the push has stamped the caller's event as well as the
    // queued copy. Otherwise e would still hold 0xDEADBEEF.
    EXPECT_EQ(std::memcmp(&out, &e, sizeof(e)), 0);
}

TEST_F(QueueTest, FullQueueRefusesWithCount) {
    NUV_Event e = user_event(NUV_USEREVENT, 0);
    // Fills the queue to its limit of 65535 events, and the next push must fail.
    for (int i = 0; i < 65535; ++i) ASSERT_EQ(NUV_PushEvent(&e), 1) << i;
    EXPECT_EQ(NUV_PushEvent(&e), -1);
    EXPECT_STREQ(NUV_GetError(), "Event queue is full (65535 events)");
    NUV_Event two[2] = {e, e};
    // Adding to a full queue reports 0 events added, while a single push reports -1.
    EXPECT_EQ(NUV_PeepEvents(two, 2, NUV_ADDEVENT, 0, 0), 0);
    NUV_Event out;
    ASSERT_EQ(NUV_PeepEvents(&out, 1, NUV_GETEVENT, 0, 0xFFFF), 1);
    EXPECT_EQ(NUV_PeepEvents(two, 2, NUV_ADDEVENT, 0, 0), 1);  // one place was free
    EXPECT_EQ(queued(), 65535);
    NUV_FlushEvents(0, 0xFFFF);
    EXPECT_EQ(queued(), 0);
    EXPECT_EQ(NUV_PushEvent(&e), 1);  // freed entries are reused
}

TEST_F(QueueTest, BadInput) {
    EXPECT_EQ(NUV_PushEvent(nullptr), -1);
    EXPECT_STREQ(NUV_GetError(), "Parameter 'event' is invalid");
    // Adding from a null buffer and an unknown action both give -1, unlike a peek with a null
    // buffer, which counts.
    EXPECT_EQ(NUV_PeepEvents(nullptr, 3, NUV_ADDEVENT, 0, 0), -1);
    EXPECT_EQ(NUV_PeepEvents(nullptr, 3, (NUV_eventaction)7, 0, 0xFFFF), -1);
    EXPECT_EQ(NUV_PollEvent(nullptr), 0);
    EXPECT_EQ(NUV_WaitEventTimeout(nullptr, 1), 0);

    // A type above the last could never be polled, so it is never queued,
    // and it does not alias a real type's state.
    NUV_Event e = user_event(0x10300, 0);
    EXPECT_EQ(NUV_PushEvent(&e), -1);
    EXPECT_EQ(queued(), 0);
    // A type beyond the range reads as disabled whatever is asked, even when 0xFFFFFFFF is to be
    // enabled. Cut to 16 bits, 0x10300 would become 0x0300, so the query of the key type checks
    // that no real type was switched off in its place.
    EXPECT_EQ(NUV_EventState(0x10300, NUV_DISABLE), NUV_DISABLE);
    EXPECT_EQ(NUV_EventState(NUV_KEYDOWN, NUV_QUERY), NUV_ENABLE);
    EXPECT_EQ(NUV_EventState(0xFFFFFFFFu, NUV_ENABLE), NUV_DISABLE);
    // Odd states only query.
    EXPECT_EQ(NUV_EventState(NUV_KEYDOWN, 5), NUV_ENABLE);
    EXPECT_EQ(NUV_EventState(NUV_KEYDOWN, NUV_QUERY), NUV_ENABLE);

    // Type 0 is queued like any other: it is a producer's bug, not ours.
    EXPECT_EQ(push_user(0, NUV_FIRSTEVENT), 1);
    // The push that follows runs with null callbacks handed in, and it must still succeed.
    NUV_FilterEvents(nullptr, nullptr);
    NUV_AddEventWatch(nullptr, nullptr);
    EXPECT_EQ(push_user(0), 1);
}

TEST_F(QueueTest, StoppedQueueFails) {
    NUV_Quit();
    // Empties the error text after the stop, so that the check for "" below speaks only of the
    // push and the peek.
    NUV_ClearError();
    NUV_Event e = user_event(NUV_USEREVENT, 1);
    EXPECT_EQ(NUV_PushEvent(&e), -1);
    EXPECT_EQ(NUV_PeepEvents(&e, 1, NUV_PEEKEVENT, 0, 0xFFFF), -1);
    EXPECT_STREQ(NUV_GetError(), "");  // only GET reports
    EXPECT_EQ(NUV_PeepEvents(&e, 1, NUV_GETEVENT, 0, 0xFFFF), -1);
    EXPECT_STREQ(NUV_GetError(), "The event system has been shut down");
    // Has no result to check; on a stopped queue it only has to return. Polling and waiting then
    // report 0 where the peeps report -1.
    NUV_FlushEvents(0, 0xFFFF);
    EXPECT_EQ(NUV_PollEvent(&e), 0);
    EXPECT_EQ(NUV_WaitEventTimeout(&e, 5), 0);
    // Starts the library again so that the NUV_Quit in TearDown finds it running, as after the
    // other tests.
    NUV_SetMainReady();
    ASSERT_EQ(NUV_Init(NUV_INIT_EVENTS), 0);
}

TEST_F(QueueTest, EventStateDisablesAndDropsQueued) {
    ASSERT_EQ(push_user(1, NUV_KEYDOWN), 1);
    ASSERT_EQ(push_user(2, NUV_KEYUP), 1);
    // The call returns the state before the change. Disabling also removes queued events of that
    // type, while the key-up event stays.
    EXPECT_EQ(NUV_EventState(NUV_KEYDOWN, NUV_DISABLE), NUV_ENABLE);
    EXPECT_EQ(NUV_EventState(NUV_KEYDOWN, NUV_QUERY), NUV_DISABLE);
    EXPECT_FALSE(NUV_HasEvent(NUV_KEYDOWN));
    EXPECT_TRUE(NUV_HasEvent(NUV_KEYUP));
    EXPECT_EQ(NUV_EventState(NUV_KEYDOWN, NUV_ENABLE), NUV_DISABLE);
    EXPECT_FALSE(NUV_HasEvent(NUV_KEYDOWN));  // not brought back
    EXPECT_EQ(NUV_EventState(NUV_KEYDOWN, NUV_QUERY), NUV_ENABLE);
}

// The queue starts with the text types disabled. A video driver with a
// screen keyboard (the phone's) leaves them so; the head-less drivers have
// none, so video start turns text input on for them.
TEST(QueueStart, TextTypesDisabledAtStartAndEnabledByAKeyboardlessVideoDriver) {
    // Started by hand, as this test does not use the fixture, and the states are read before
    // anything changes them.
    NUV_SetMainReady();
    ASSERT_EQ(NUV_Init(NUV_INIT_EVENTS), 0);
    EXPECT_EQ(NUV_EventState(NUV_TEXTINPUT, NUV_QUERY), 0);
    EXPECT_EQ(NUV_EventState(NUV_TEXTEDITING, NUV_QUERY), 0);
    EXPECT_EQ(NUV_EventState(NUV_SYSWMEVENT, NUV_QUERY), 0);
    // The extended editing type is the exception: it is enabled from the start.
    EXPECT_EQ(NUV_EventState(NUV_TEXTEDITING_EXT, NUV_QUERY), 1);
    // The driver is chosen when video starts, so the hint has to be set before that.
    NUV_SetHint("NUV_VIDEODRIVER", "offscreen");
    ASSERT_EQ(NUV_Init(NUV_INIT_VIDEO), 0) << NUV_GetError();
    EXPECT_EQ(NUV_EventState(NUV_TEXTINPUT, NUV_QUERY), 1);
    EXPECT_EQ(NUV_EventState(NUV_TEXTEDITING, NUV_QUERY), 1);
    NUV_Quit();
    EXPECT_EQ(NUV_EventState(NUV_TEXTINPUT, NUV_QUERY), 1);  // blocks freed at stop
}

TEST_F(QueueTest, WindowSystemMessagesAreCopied) {
    // The type starts disabled, as the test above shows.
    NUV_EventState(NUV_SYSWMEVENT, NUV_ENABLE);
    NUV_SysWMmsg msg = {};
    msg.subsystem = 7;
    msg.data = 1234;
    NUV_Event e = {};
    e.syswm.type = NUV_SYSWMEVENT;
    e.syswm.msg = &msg;
    ASSERT_EQ(NUV_PushEvent(&e), 1);
    // The second event carries no message, and its null pointer must come out as null.
    e.syswm.msg = nullptr;
    ASSERT_EQ(NUV_PushEvent(&e), 1);
    msg.data = 0;  // the queue holds its own copy

    NUV_Event out[2];
    ASSERT_EQ(NUV_PeepEvents(out, 2, NUV_GETEVENT, NUV_SYSWMEVENT, NUV_SYSWMEVENT), 2);
    // An assertion, because the checks below read through the pointer. The address must differ
    // from msg, while the contents are those from before data was set to 0.
    ASSERT_NE(out[0].syswm.msg, nullptr);
    EXPECT_NE(out[0].syswm.msg, &msg);
    EXPECT_EQ(out[0].syswm.msg->subsystem, 7u);
    EXPECT_EQ(out[0].syswm.msg->data, 1234u);
    EXPECT_EQ(out[1].syswm.msg, nullptr);
}

// Registration is process-wide and never undone, so every check of it
// lives in this one test.
TEST_F(QueueTest, RegisterEventsHandsOutTheUserRange) {
    // A count of zero or less is refused with 0xFFFFFFFF, the same value that reports an exhausted
    // range.
    EXPECT_EQ(NUV_RegisterEvents(0), 0xFFFFFFFFu);
    EXPECT_EQ(NUV_RegisterEvents(-5), 0xFFFFFFFFu);
    // Takes 0x7FFE types from 0x8000 to 0xFFFD, which leaves just 0xFFFE to hand out.
    EXPECT_EQ(NUV_RegisterEvents(0x7FFE), 0x8000u);
    NUV_Quit();  // does not give the range back
    NUV_SetMainReady();
    ASSERT_EQ(NUV_Init(NUV_INIT_EVENTS), 0);
    // Two types no longer fit. The refused request uses nothing up, so the single one after it
    // still gets 0xFFFE.
    EXPECT_EQ(NUV_RegisterEvents(2), 0xFFFFFFFFu);
    EXPECT_EQ(NUV_RegisterEvents(1), 0xFFFEu);
    EXPECT_EQ(NUV_RegisterEvents(1), 0xFFFFFFFFu);
}

// Empties the queue oldest first with direct GETs, so no poll cycle starts and no sentinel is
// added. Pointers inside the events, such as the text of a drop, become the caller's to free.
std::vector<NUV_Event> take_all() {
    std::vector<NUV_Event> out;
    NUV_Event e;
    while (NUV_PeepEvents(&e, 1, NUV_GETEVENT, 0, 0xFFFF) == 1) out.push_back(e);
    return out;
}

TEST_F(QueueTest, DropSenderOpensAndClosesDrops) {
    // Records whether a drop is open for this window. Calls with a null pointer share a separate
    // state for the application, so the two can be open at the same time.
    bool window_dropping = false;
    // The first item of a drop also queues a NUV_DROPBEGIN, but the call still returns 1. The five
    // sends therefore give eight events, three of them openings.
    EXPECT_EQ(nuv::events::send_drop(nullptr, 0, NUV_DROPFILE, "a.txt"), 1);
    EXPECT_EQ(nuv::events::send_drop(nullptr, 0, NUV_DROPTEXT, "b"), 1);
    EXPECT_EQ(nuv::events::send_drop(&window_dropping, 9, NUV_DROPFILE, "c"), 1);
    EXPECT_TRUE(window_dropping);
    // Closes the application's drop only, which is why the next file opens a new one.
    EXPECT_EQ(nuv::events::send_drop(nullptr, 0, NUV_DROPCOMPLETE, nullptr), 1);
    EXPECT_EQ(nuv::events::send_drop(nullptr, 0, NUV_DROPFILE, "d"), 1);  // a new drop

    struct Want {
        uint32_t type;
        uint32_t windowid;
        const char* file;
    };
    const Want want[] = {{NUV_DROPBEGIN, 0, nullptr}, {NUV_DROPFILE, 0, "a.txt"},
                         {NUV_DROPTEXT, 0, "b"},      {NUV_DROPBEGIN, 9, nullptr},
                         {NUV_DROPFILE, 9, "c"},      {NUV_DROPCOMPLETE, 0, nullptr},
                         {NUV_DROPBEGIN, 0, nullptr}, {NUV_DROPFILE, 0, "d"}};
    const auto got = take_all();
    ASSERT_EQ(got.size(), std::size(want));
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].type, want[i].type) << i;
        EXPECT_EQ(got[i].drop.windowid, want[i].windowid) << i;
        if (want[i].file) {
            EXPECT_STREQ(got[i].drop.file, want[i].file) << i;
        } else {
            EXPECT_EQ(got[i].drop.file, nullptr) << i;
        }
        // The sender copied the text, and whoever takes the event frees it.
        NUV_free(got[i].drop.file);
    }
    // With the type disabled the send returns 0 and leaves nothing in the queue.
    NUV_EventState(NUV_DROPTEXT, NUV_DISABLE);
    EXPECT_EQ(nuv::events::send_drop(nullptr, 0, NUV_DROPTEXT, "e"), 0);
    EXPECT_EQ(queued(), 0);
}

// Returning 0 from a filter refuses the event.
int drop_everything(void*, NUV_Event*) { return 0; }

TEST_F(QueueTest, PlainSendersCheckTheirType) {
    EXPECT_EQ(nuv::events::send_quit(), 1);
    EXPECT_EQ(nuv::events::send_app_event(NUV_APP_LOWMEMORY), 1);
    EXPECT_EQ(nuv::events::send_display_event(2, NUV_DISPLAYEVENT_ORIENTATION, 3), 1);
    EXPECT_EQ(nuv::events::send_syswm(nullptr), 0);  // disabled at start
    NUV_EventState(NUV_CLIPBOARDUPDATE, NUV_DISABLE);
    EXPECT_EQ(nuv::events::send_clipboard_update(), 0);
    const auto got = take_all();
    // Only the three enabled sends arrive; the two that returned 0 left no entry. An assertion,
    // since the entries are indexed next.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].type, (uint32_t)NUV_QUIT);
    EXPECT_EQ(got[1].type, (uint32_t)NUV_APP_LOWMEMORY);
    EXPECT_EQ(got[2].display.display, 2u);
    EXPECT_EQ(got[2].display.event, NUV_DISPLAYEVENT_ORIENTATION);
    EXPECT_EQ(got[2].display.data1, 3);

    // A drop the filter refuses must not leak its copied text (the leak
    // checker of the sanitizer build sees it).
    NUV_SetEventFilter(drop_everything, nullptr);
    EXPECT_EQ(nuv::events::send_drop(nullptr, 0, NUV_DROPFILE, "lost"), 0);
}

}  // namespace

namespace {

TEST_F(QueueTest, PumpUpdateFlagsFollowHintsAndDisabledTypes) {
    using nuv::events::joystick_updates_off;
    using nuv::events::sensor_updates_off;
    // Both functions report that updating is off, so false is the state in which the pump updates.
    EXPECT_FALSE(joystick_updates_off());
    EXPECT_FALSE(sensor_updates_off());
    NUV_SetHint("NUV_AUTO_UPDATE_JOYSTICKS", "0");
    EXPECT_TRUE(joystick_updates_off());
    NUV_SetHint("NUV_AUTO_UPDATE_JOYSTICKS", "1");
    EXPECT_FALSE(joystick_updates_off());

    // Joysticks stop updating only once every joystick type is disabled.
    for (uint32_t t = NUV_JOYAXISMOTION; t < NUV_JOYBATTERYUPDATED; ++t) NUV_EventState(t, NUV_DISABLE);
    // The loop stops short of the battery type, and that single enabled type keeps joystick
    // updates running.
    EXPECT_FALSE(joystick_updates_off());
    NUV_EventState(NUV_JOYBATTERYUPDATED, NUV_DISABLE);
    EXPECT_TRUE(joystick_updates_off());
    // One type enabled again is enough to resume updates, unlike for the sensors below.
    NUV_EventState(NUV_JOYHATMOTION, NUV_ENABLE);
    EXPECT_FALSE(joystick_updates_off());

    // Sensors stay off once their range was touched, even after enabling.
    NUV_EventState(NUV_SENSORUPDATE, NUV_DISABLE);
    NUV_EventState(NUV_SENSORUPDATE, NUV_ENABLE);
    EXPECT_TRUE(sensor_updates_off());
}

std::vector<std::string> g_stats_lines;
// Installed with null userdata, hence the global vector it appends to.
void capture_stats(void*, int, NUV_LogPriority, const char* message) { g_stats_lines.push_back(message); }

// Does not use the fixture, because SetUp would start the queue before the statistics hint is set.
TEST(QueueStatistics, MaximumInFlightLoggedAtStop) {
    NUV_SetMainReady();
    NUV_SetHint("NUV_EVENT_QUEUE_STATISTICS", "1");
    ASSERT_EQ(NUV_Init(NUV_INIT_EVENTS), 0);
    NUV_LogOutputFunction saved;
    void* saved_data;
    NUV_LogGetOutputFunction(&saved, &saved_data);
    NUV_LogSetOutputFunction(capture_stats, nullptr);
    NUV_Event e = {};
    e.type = NUV_USEREVENT;
    for (int i = 0; i < 3; ++i) NUV_PushEvent(&e);
    // Three events are queued at once, then removed, then one more is pushed. The reported maximum
    // is 3, neither the 4 pushed in all nor the 1 left at the end.
    NUV_FlushEvents(0, 0xFFFF);
    NUV_PushEvent(&e);
    // The line is written during the stop, so the saved output function may go back only after
    // this call.
    NUV_Quit();
    NUV_LogSetOutputFunction(saved, saved_data);
    // The log layer drops the trailing newline.
    EXPECT_EQ(g_stats_lines, (std::vector<std::string>{"NUV EVENT QUEUE: Maximum events in-flight: 3"}));
}

}  // namespace
