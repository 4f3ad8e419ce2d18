// The data queue against a plain std::deque, and its packet accounting
// through the library's live-allocation counter.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <random>
#include <thread>
#include <vector>

#include "NUV.h"
#include "audio/data_queue.h"

using namespace nuv::audio;

namespace {

// Checks the data queue from outside, by the bytes it returns and by the allocations it holds.
// Contents come from pattern() and are compared after reading, while NUV_GetNumAllocations is
// sampled around the calls and queue_overhead() is subtracted, which leaves the number of packets.
// Other tests replay random operations against a std::deque, make malloc fail in the middle of a
// write, and run a writer thread against a reader.
std::vector<uint8_t> pattern(size_t len, uint8_t seed) {
    std::vector<uint8_t> bytes(len);
    for (size_t i = 0; i < len; ++i) {
        // The i >> 8 term shifts each block of 256 bytes by one, since i * 7 alone repeats there:
        // with seed 3, byte 0 is 3 and byte 256 is 4. A swapped block is thus noticed.
        bytes[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
    }
    return bytes;
}

// Allocations a queue holds beyond its packets (record and mutex).
int queue_overhead() {
    const int before = NUV_GetNumAllocations();
    // With no slack the queue starts without packets, so the difference is its fixed cost alone.
    DataQueue* queue = NewDataQueue(64, 0);
    const int overhead = NUV_GetNumAllocations() - before;
    FreeDataQueue(queue);
    return overhead;
}

TEST(DataQueue, SlackPreallocatesWholePackets) {
    const int overhead = queue_overhead();
    // The expected count is slack divided by packet size, rounded up: 16384 / 8192 is 2, and one
    // byte more makes 3. A packet size of 0 counts as 1024, so 2049 bytes take 3.
    struct Case {
        size_t packet_size, slack;
        int packets;
    } cases[] = {{8192, 16384, 2}, {8192, 16385, 3}, {8192, 1, 1}, {0, 2048, 2}, {0, 2049, 3}};
    for (const Case& c : cases) {
        const int before = NUV_GetNumAllocations();
        DataQueue* queue = NewDataQueue(c.packet_size, c.slack);
        ASSERT_NE(queue, nullptr);
        EXPECT_EQ(NUV_GetNumAllocations() - before - overhead, c.packets)
            << "packet " << c.packet_size << " slack " << c.slack;
        FreeDataQueue(queue);
        EXPECT_EQ(NUV_GetNumAllocations(), before);
    }
}

TEST(DataQueue, ZeroPacketSizeMeans1024) {
    const int overhead = queue_overhead();
    const int before = NUV_GetNumAllocations();
    DataQueue* queue = NewDataQueue(0, 0);
    const auto data = pattern(1025, 3);
    // 1024 bytes fill one packet exactly; the single byte written next has to open a second one.
    ASSERT_EQ(WriteToDataQueue(queue, data.data(), 1024), 0);
    EXPECT_EQ(NUV_GetNumAllocations() - before - overhead, 1);
    ASSERT_EQ(WriteToDataQueue(queue, data.data() + 1024, 1), 0);
    EXPECT_EQ(NUV_GetNumAllocations() - before - overhead, 2);
    FreeDataQueue(queue);
}

TEST(DataQueue, FullyReadPacketsAreReusedAndClearTrimsThePool) {
    const int overhead = queue_overhead();
    const int before = NUV_GetNumAllocations();
    DataQueue* queue = NewDataQueue(8192, 0);
    const auto data = pattern(10000, 1);
    ASSERT_EQ(WriteToDataQueue(queue, data.data(), data.size()), 0);
    EXPECT_EQ(CountDataQueue(queue), 10000u);
    EXPECT_EQ(NUV_GetNumAllocations() - before - overhead, 2);  // 8192 + 1808

    std::vector<uint8_t> out(9000);
    // Takes all 8192 bytes of the first packet and 808 of the second, which leaves 1808 - 808 =
    // 1000. The emptied packet goes to the pool instead of being freed.
    ASSERT_EQ(ReadFromDataQueue(queue, out.data(), out.size()), 9000u);
    EXPECT_EQ(0, std::memcmp(out.data(), data.data(), 9000));
    EXPECT_EQ(CountDataQueue(queue), 1000u);

    // The second packet has 6384 bytes of room; the pooled first packet takes
    // the next 8192, so no allocation happens.
    const auto more = pattern(6384 + 8192, 9);
    ASSERT_EQ(WriteToDataQueue(queue, more.data(), more.size()), 0);
    EXPECT_EQ(NUV_GetNumAllocations() - before - overhead, 2);

    // The second argument is the slack the pool may keep: 8192 bytes is one of the two packets,
    // and 0 keeps none.
    ClearDataQueue(queue, 8192);
    EXPECT_EQ(CountDataQueue(queue), 0u);
    EXPECT_EQ(NUV_GetNumAllocations() - before - overhead, 1);
    ClearDataQueue(queue, 0);
    EXPECT_EQ(NUV_GetNumAllocations() - before - overhead, 0);
    EXPECT_EQ(ReadFromDataQueue(queue, out.data(), out.size()), 0u);
    FreeDataQueue(queue);
    EXPECT_EQ(NUV_GetNumAllocations(), before);
}

TEST(DataQueue, OverReadEmptiesAndTheQueueStaysUsable) {
    DataQueue* queue = NewDataQueue(16, 0);
    const auto data = pattern(40, 5);
    ASSERT_EQ(WriteToDataQueue(queue, data.data(), data.size()), 0);
    std::vector<uint8_t> out(100);
    // The 40 bytes lie in packets as 16 + 16 + 8, so this read crosses two borders and stops short
    // of the 100 asked for.
    EXPECT_EQ(ReadFromDataQueue(queue, out.data(), out.size()), 40u);
    EXPECT_EQ(CountDataQueue(queue), 0u);
    // A write after the queue ran dry must start a fresh head and tail.
    ASSERT_EQ(WriteToDataQueue(queue, data.data(), 7), 0);
    EXPECT_EQ(ReadFromDataQueue(queue, out.data(), out.size()), 7u);
    EXPECT_EQ(0, std::memcmp(out.data(), data.data(), 7));
    EXPECT_EQ(WriteToDataQueue(queue, data.data(), 0), 0);
    EXPECT_EQ(CountDataQueue(queue), 0u);
    FreeDataQueue(queue);
}

TEST(DataQueue, NullQueue) {
    uint8_t byte = 0;
    NUV_ClearError();
    // Only the write reports a null queue as an error; reading and counting treat it as an empty
    // one.
    EXPECT_EQ(WriteToDataQueue(nullptr, &byte, 1), -1);
    EXPECT_STREQ(NUV_GetError(), "Parameter 'queue' is invalid");
    EXPECT_EQ(ReadFromDataQueue(nullptr, &byte, 1), 0u);
    EXPECT_EQ(CountDataQueue(nullptr), 0u);
    // These two return nothing to check; coming back from them is the test.
    ClearDataQueue(nullptr, 0);
    FreeDataQueue(nullptr);
}

TEST(DataQueue, MatchesADequeOverRandomWritesAndReads) {
    // A fixed seed makes a failing run repeat, as std::mt19937 yields the same numbers everywhere.
    const unsigned seed = 20261222;
    std::mt19937 rng(seed);
    // Size 1 puts every byte in its own packet, while 1024 is larger than the longest write of 299
    // bytes.
    for (size_t packet_size : {1u, 7u, 64u, 1024u}) {
        DataQueue* queue = NewDataQueue(packet_size, 100);
        std::deque<uint8_t> reference;
        for (int iteration = 0; iteration < 400; ++iteration) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " packet " << packet_size
                                            << " iteration " << iteration);
            const size_t len = rng() % 300;
            if (rng() % 2) {
                const auto data = pattern(len, static_cast<uint8_t>(rng()));
                ASSERT_EQ(WriteToDataQueue(queue, data.data(), len), 0);
                reference.insert(reference.end(), data.begin(), data.end());
            } else {
                std::vector<uint8_t> out(len);
                const size_t got = ReadFromDataQueue(queue, out.data(), len);
                // A read may come up short only when the queue runs out.
                ASSERT_EQ(got, std::min(len, reference.size()));
                for (size_t i = 0; i < got; ++i) {
                    ASSERT_EQ(out[i], reference.front());
                    reference.pop_front();
                }
            }
            // Clearing with a random slack of 0 to 499 varies how many pooled packets remain, yet
            // the contents must always go.
            if (rng() % 50 == 0) {
                ClearDataQueue(queue, rng() % 500);
                reference.clear();
            }
            ASSERT_EQ(CountDataQueue(queue), reference.size());
        }
        FreeDataQueue(queue);
    }
}

// Fails every allocation once armed, to drive the write's undo path.
std::atomic<bool> g_fail_malloc{false};
void* failing_malloc(size_t size) { return g_fail_malloc ? nullptr : std::malloc(size); }

TEST(DataQueue, FailedWriteLeavesTheQueueAsItWas) {
    NUV_malloc_func m;
    NUV_calloc_func c;
    NUV_realloc_func r;
    NUV_free_func f;
    NUV_GetMemoryFunctions(&m, &c, &r, &f);
    // Only malloc is replaced, so the failure below comes from an allocation made through it.
    ASSERT_EQ(NUV_SetMemoryFunctions(failing_malloc, c, r, f), 0);

    DataQueue* queue = NewDataQueue(16, 32);  // two spare packets
    const auto first = pattern(10, 1);
    ASSERT_EQ(WriteToDataQueue(queue, first.data(), first.size()), 0);
    g_fail_malloc = true;
    // 6 bytes fit the tail, 32 take both spares, the rest needs a new packet.
    const auto second = pattern(60, 2);
    NUV_ClearError();
    // 38 of the 60 bytes fit in packets already held. The other 22 need memory that is refused,
    // and the write must then take back the 38 as well.
    EXPECT_EQ(WriteToDataQueue(queue, second.data(), second.size()), -1);
    EXPECT_STREQ(NUV_GetError(), "Out of memory");
    EXPECT_EQ(CountDataQueue(queue), 10u);
    g_fail_malloc = false;

    // 6 bytes go to the tail and 14 to another packet. Reading 30 bytes in order proves that the
    // tail's fill level was restored.
    ASSERT_EQ(WriteToDataQueue(queue, second.data(), 20), 0);
    std::vector<uint8_t> out(64);
    ASSERT_EQ(ReadFromDataQueue(queue, out.data(), out.size()), 30u);
    EXPECT_EQ(0, std::memcmp(out.data(), first.data(), 10));
    EXPECT_EQ(0, std::memcmp(out.data() + 10, second.data(), 20));
    FreeDataQueue(queue);
    // Put back only after the queue is freed, so its memory is released through the same set of
    // functions.
    NUV_SetMemoryFunctions(m, c, r, f);
}

TEST(DataQueue, OneWriterOneReaderKeepOrder) {
    DataQueue* queue = NewDataQueue(100, 0);
    constexpr size_t kTotal = 200000;
    const auto data = pattern(kTotal, 11);
    std::thread writer([&] {
        size_t done = 0;
        while (done < kTotal) {
            // Sizes run from 1 to 333 (1, 2, 4, 8 at first) and match neither the packets of 100
            // nor the reader's 257, so borders fall at changing places.
            const size_t n = std::min<size_t>(kTotal - done, 1 + done % 333);
            ASSERT_EQ(WriteToDataQueue(queue, data.data() + done, n), 0);
            done += n;
        }
    });
    std::vector<uint8_t> out;
    out.reserve(kTotal);
    uint8_t buf[257];
    while (out.size() < kTotal) {
        // A result of 0 means that the writer is behind, not that the stream has ended; only the
        // total ends the loop.
        const size_t got = ReadFromDataQueue(queue, buf, sizeof(buf));
        out.insert(out.end(), buf, buf + got);
        if (got == 0) {
            std::this_thread::yield();
        }
    }
    writer.join();
    EXPECT_TRUE(out == data);
    FreeDataQueue(queue);
}

}  // namespace
