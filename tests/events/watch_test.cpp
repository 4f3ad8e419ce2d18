// Filter and watchers, including callbacks that change the watcher list or
// push from inside their own call.
#include <string>
#include <vector>

#include "queue_fixture.h"

namespace {

using WatchTest = EventsTest;

int no_keydown(void*, NUV_Event* e) { return e->type != NUV_KEYDOWN; }
int drop_all(void*, NUV_Event*) { return 0; }

TEST_F(WatchTest, FilterDropsAndSettingItFlushes) {
    ASSERT_EQ(push_user(1), 1);
    NUV_SetEventFilter(no_keydown, this);
    EXPECT_EQ(queued(), 0);  // setting a filter empties the queue
    NUV_EventFilter f = nullptr;
    void* data = nullptr;
    EXPECT_TRUE(NUV_GetEventFilter(&f, &data));
    EXPECT_EQ(f, no_keydown);
    EXPECT_EQ(data, this);
    EXPECT_TRUE(NUV_GetEventFilter(nullptr, nullptr));

    EXPECT_EQ(push_user(1, NUV_KEYDOWN), 0);
    EXPECT_EQ(push_user(2, NUV_KEYUP), 1);
    EXPECT_FALSE(NUV_HasEvent(NUV_KEYDOWN));
    EXPECT_EQ(queued(), 1);
    NUV_SetEventFilter(nullptr, nullptr);
    EXPECT_FALSE(NUV_GetEventFilter(&f, &data));
    EXPECT_EQ(f, nullptr);
}

TEST_F(WatchTest, FilterThatRemovesEverythingEndsPollingAndWaiting) {
    NUV_SetEventFilter(drop_all, nullptr);
    EXPECT_EQ(push_user(1), 0);
    NUV_Event e;
    EXPECT_EQ(NUV_PollEvent(&e), 0);
    EXPECT_EQ(NUV_PollEvent(nullptr), 0);
    EXPECT_EQ(NUV_WaitEventTimeout(&e, 20), 0);
    EXPECT_EQ(queued(), 0);  // not even the sentinel got in
}

struct Log {
    std::vector<std::string> calls;
};

struct WatchSpec {
    Log* log;
    const char* name;
    bool delete_self = false;
    bool add_late = false;
};

int watch(void* userdata, NUV_Event* e) {
    auto* spec = static_cast<WatchSpec*>(userdata);
    spec->log->calls.push_back(std::string(spec->name) + std::to_string(e->user.code));
    if (spec->delete_self) NUV_DelEventWatch(watch, spec);
    if (spec->add_late) {
        static WatchSpec late{spec->log, "L"};
        late.log = spec->log;
        spec->add_late = false;
        NUV_AddEventWatch(watch, &late);
    }
    return 0;  // a watcher's answer drops nothing
}

TEST_F(WatchTest, WatchersKeepOrderThroughSelfRemovalAndLateAdds) {
    Log log;
    WatchSpec a{&log, "A"}, b{&log, "B", true}, c{&log, "C", false, true};
    NUV_AddEventWatch(watch, &a);
    NUV_AddEventWatch(watch, &b);
    NUV_AddEventWatch(watch, &c);
    ASSERT_EQ(push_user(1), 1);
    ASSERT_EQ(push_user(2), 1);
    NUV_DelEventWatch(watch, &a);
    NUV_DelEventWatch(watch, &a);  // a second removal finds nothing
    ASSERT_EQ(push_user(3), 1);
    // B removed itself in event 1; L, added during event 1, starts at 2.
    const std::vector<std::string> want = {"A1", "B1", "C1", "A2", "C2", "L2", "C3", "L3"};
    EXPECT_EQ(log.calls, want);
    EXPECT_EQ(queued(), 3);
}

// Pushes one more event from inside each watch, three levels deep, and
// removes itself half-way: the outer dispatch must neither skip nor repeat
// the watchers behind it.
struct Recursive {
    std::vector<std::string>* calls;
    const char* name;
    bool remove_at_depth_two;
};
int recursive_watch(void* userdata, NUV_Event* e) {
    auto* r = static_cast<Recursive*>(userdata);
    r->calls->push_back(std::string(r->name) + std::to_string(e->user.code));
    if (r->remove_at_depth_two && e->user.code == 2) NUV_DelEventWatch(recursive_watch, r);
    if (r->name[0] == 'P' && e->user.code < 3) {
        NUV_Event next = {};
        next.user.type = NUV_USEREVENT;
        next.user.code = e->user.code + 1;
        EXPECT_EQ(NUV_PushEvent(&next), 1);
    }
    return 1;
}

TEST_F(WatchTest, WatcherPushingFromInsideAWatch) {
    std::vector<std::string> calls;
    Recursive p{&calls, "P", false}, q{&calls, "Q", true}, r{&calls, "R", false};
    NUV_AddEventWatch(recursive_watch, &p);
    NUV_AddEventWatch(recursive_watch, &q);
    NUV_AddEventWatch(recursive_watch, &r);
    ASSERT_EQ(push_user(1), 1);
    // P's push of 2 dispatches inside P's call for 1, and so on; Q removes
    // itself in its call for 2, so the outer pass for 1 skips it.
    const std::vector<std::string> want = {"P1", "P2", "P3", "Q3", "R3", "Q2", "R2", "R1"};
    EXPECT_EQ(calls, want);
    NUV_Event out[3];
    ASSERT_EQ(NUV_PeepEvents(out, 3, NUV_PEEKEVENT, 0, 0xFFFF), 3);
    EXPECT_EQ(out[0].user.code, 3);  // the innermost push reached the queue first
    EXPECT_EQ(out[2].user.code, 1);
    calls.clear();
    ASSERT_EQ(push_user(5), 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"P5", "R5"}));
}

int keep_odd(void*, NUV_Event* e) { return e->user.code % 2; }

int push_from_filter(void*, NUV_Event* e) {
    if (e->user.code == 1) {
        NUV_Event extra = {};
        extra.user.type = NUV_USEREVENT;
        extra.user.code = 100;
        NUV_PushEvent(&extra);  // the queue lock is recursive
    }
    return 1;
}

TEST_F(WatchTest, FilterEventsRemovesRejectedAndMayPush) {
    for (int i = 0; i < 6; ++i) ASSERT_EQ(push_user(i), 1);
    NUV_FilterEvents(keep_odd, nullptr);
    NUV_Event out[8];
    ASSERT_EQ(NUV_PeepEvents(out, 8, NUV_PEEKEVENT, 0, 0xFFFF), 3);
    EXPECT_EQ(out[0].user.code, 1);
    EXPECT_EQ(out[2].user.code, 5);
    NUV_FilterEvents(push_from_filter, nullptr);
    EXPECT_EQ(queued(), 4);
}

}  // namespace
