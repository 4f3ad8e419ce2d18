// Poll cycles, waiting, and the queue under several producer threads.
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "queue_fixture.h"

namespace {

using PollTest = EventsTest;

TEST_F(PollTest, PollCycleEndsAtSentinelWhileAnotherThreadPushes) {
    for (int i = 1; i <= 3; ++i) ASSERT_EQ(push_user(i), 1);
    std::atomic<bool> stop{false};
    std::thread pusher([&] {
        while (!stop) {
            push_user(100);
            std::this_thread::yield();
        }
    });
    std::vector<int> codes;
    NUV_Event e;
    // The cycle's first poll pumps and appends the sentinel: everything the
    // pusher adds after it belongs to the next cycle.
    for (int n = 0; n < 200000 && NUV_PollEvent(&e); ++n) codes.push_back(e.user.code);
    stop = true;
    pusher.join();
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes[0], 1);
    EXPECT_EQ(codes[1], 2);
    EXPECT_EQ(codes[2], 3);
    for (size_t i = 3; i < codes.size(); ++i) EXPECT_EQ(codes[i], 100);  // pushed before the sentinel
    EXPECT_LT(codes.size(), 200000u) << "the cycle never ended";
    EXPECT_EQ(NUV_PeepEvents(nullptr, 0, NUV_PEEKEVENT, NUV_POLLSENTINEL, NUV_POLLSENTINEL), 0);
}

TEST_F(PollTest, EmptyCycleAndOneSentinelAtATime) {
    NUV_Event e;
    EXPECT_EQ(NUV_PollEvent(&e), 0);
    for (int cycle = 0; cycle < 3; ++cycle) {
        ASSERT_EQ(push_user(cycle), 1);
        ASSERT_EQ(NUV_PollEvent(&e), 1);
        EXPECT_EQ(e.user.code, cycle);
        EXPECT_EQ(NUV_PollEvent(&e), 0);
    }
    NUV_PumpEvents();  // no sentinel from a plain pump
    EXPECT_EQ(queued(), 0);
    // A peep never reports the sentinel.
    ASSERT_EQ(push_user(7), 1);
    ASSERT_EQ(push_user(8), 1);
    ASSERT_EQ(NUV_PollEvent(&e), 1);
    NUV_Event all[4];
    EXPECT_EQ(NUV_PeepEvents(all, 4, NUV_PEEKEVENT, 0, 0xFFFF), 1);
    EXPECT_EQ(all[0].user.code, 8);
}

TEST_F(PollTest, PollWithoutBufferReportsAndKeeps) {
    ASSERT_EQ(push_user(1), 1);
    ASSERT_EQ(push_user(2), 1);
    EXPECT_EQ(NUV_PollEvent(nullptr), 1);
    EXPECT_EQ(NUV_PollEvent(nullptr), 1);
    NUV_Event e;
    ASSERT_EQ(NUV_PollEvent(&e), 1);
    EXPECT_EQ(e.user.code, 1);
    ASSERT_EQ(NUV_PollEvent(&e), 1);
    EXPECT_EQ(e.user.code, 2);
    EXPECT_EQ(NUV_PollEvent(nullptr), 0);  // takes the sentinel: the cycle ends
    EXPECT_EQ(queued(), 0);
}

TEST_F(PollTest, SentinelHintOffPollsUntilEmpty) {
    NUV_SetHint("NUV_POLL_SENTINEL", "0");
    EXPECT_EQ(NUV_EventState(NUV_POLLSENTINEL, NUV_QUERY), 0);
    ASSERT_EQ(push_user(1), 1);
    NUV_Event e;
    ASSERT_EQ(NUV_PollEvent(&e), 1);
    EXPECT_EQ(queued(), 0);
    EXPECT_EQ(NUV_PollEvent(&e), 0);
    NUV_SetHint("NUV_POLL_SENTINEL", "1");
    EXPECT_EQ(NUV_EventState(NUV_POLLSENTINEL, NUV_QUERY), 1);
}

TEST_F(PollTest, WaitTimesOutAndWakesForAnotherThread) {
    using Clock = std::chrono::steady_clock;
    NUV_Event e;
    auto start = Clock::now();
    EXPECT_EQ(NUV_WaitEventTimeout(&e, 50), 0);
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    EXPECT_GE(waited, 49);
    EXPECT_LT(waited, 2000);

    std::thread late([] {
        NUV_Delay(30);
        NUV_Event u = {};
        u.user.type = NUV_USEREVENT + 1;
        u.user.code = 77;
        NUV_PushEvent(&u);
    });
    EXPECT_EQ(NUV_WaitEvent(&e), 1);
    EXPECT_EQ(e.user.code, 77);
    late.join();
    ASSERT_EQ(push_user(5), 1);
    EXPECT_EQ(NUV_WaitEventTimeout(nullptr, 10), 1);  // only reports
    EXPECT_EQ(NUV_WaitEventTimeout(&e, 10), 1);
    EXPECT_EQ(e.user.code, 5);
}

int count_sentinels(void* userdata, NUV_Event* event) {
    if (event->type == NUV_POLLSENTINEL) ++*static_cast<int*>(userdata);
    return 1;
}

// The first poll of a cycle appends its sentinel and takes the oldest event.
// Without watchers both happen in one step, with one they run apart; the
// application must not see a difference.
TEST_F(PollTest, CycleStartSameWithAndWithoutWatcher) {
    for (const bool watched : {false, true}) {
        SCOPED_TRACE(watched ? "with watcher" : "without watcher");
        int seen = 0;
        if (watched) NUV_AddEventWatch(count_sentinels, &seen);
        while (NUV_GetTicks() == 0) NUV_Delay(1);  // an unstamped record must show
        NUV_Event e = {};
        const uint32_t before = NUV_GetTicks();
        EXPECT_EQ(NUV_PollEvent(&e), 0);
        // Ending the cycle hands back the fresh sentinel's record.
        EXPECT_EQ(e.type, (uint32_t)NUV_POLLSENTINEL);
        EXPECT_GE(e.common.timestamp, before);
        EXPECT_LE(e.common.timestamp, NUV_GetTicks());
        EXPECT_EQ(queued(), 0);
        EXPECT_EQ(NUV_PeepEvents(nullptr, 0, NUV_PEEKEVENT, NUV_POLLSENTINEL, NUV_POLLSENTINEL), 0);

        ASSERT_EQ(push_user(1), 1);
        ASSERT_EQ(NUV_PollEvent(&e), 1);
        EXPECT_EQ(e.user.code, 1);
        EXPECT_EQ(NUV_PollEvent(&e), 0);
        if (watched) {
            EXPECT_EQ(seen, 2);
            NUV_DelEventWatch(count_sentinels, &seen);
        }
    }
}

// With no room for the sentinel the cycle still starts with the oldest
// event; without a running queue the poll reports the shut-down.
TEST_F(PollTest, CycleStartOnFullAndStoppedQueue) {
    for (int i = 0; i < 65535; ++i) ASSERT_EQ(push_user(i), 1) << i;
    NUV_ClearError();
    NUV_Event e;
    ASSERT_EQ(NUV_PollEvent(&e), 1);
    EXPECT_EQ(e.user.code, 0);
    EXPECT_STREQ(NUV_GetError(), "Event queue is full (65535 events)");
    EXPECT_EQ(NUV_PeepEvents(nullptr, 0, NUV_PEEKEVENT, NUV_POLLSENTINEL, NUV_POLLSENTINEL), 0);
    EXPECT_EQ(queued(), 65534);

    NUV_Quit();
    NUV_ClearError();
    EXPECT_EQ(NUV_PollEvent(&e), 0);
    EXPECT_STREQ(NUV_GetError(), "The event system has been shut down");
    NUV_SetMainReady();
    ASSERT_EQ(NUV_Init(NUV_INIT_EVENTS), 0);
}

// Producers push numbered events while this thread polls and waits: none
// may be lost and each producer's order must hold.
TEST_F(PollTest, ProducersUnderLoadLoseNothingAndKeepOrder) {
    constexpr int kProducers = 4;
    constexpr int kPerProducer = 5000;
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([p] {
            for (int i = 0; i < kPerProducer; ++i) {
                NUV_Event e = {};
                e.user.type = NUV_USEREVENT + p;
                e.user.code = i;
                ASSERT_EQ(NUV_PushEvent(&e), 1) << "producer " << p << " event " << i;
            }
        });
    }
    int next[kProducers] = {};
    int received = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    NUV_Event e;
    while (received < kProducers * kPerProducer && std::chrono::steady_clock::now() < deadline) {
        const int got = (received % 3 == 0) ? NUV_WaitEventTimeout(&e, 5) : NUV_PollEvent(&e);
        if (!got) continue;
        const int p = (int)(e.type - NUV_USEREVENT);
        ASSERT_GE(p, 0);
        ASSERT_LT(p, kProducers);
        ASSERT_EQ(e.user.code, next[p]) << "producer " << p;
        ++next[p];
        ++received;
    }
    for (auto& t : producers) t.join();
    EXPECT_EQ(received, kProducers * kPerProducer);
    EXPECT_EQ(NUV_PollEvent(&e), 0);
}

}  // namespace
