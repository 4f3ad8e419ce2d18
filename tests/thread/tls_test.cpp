/*
 * Checks thread-local slots from allocating ids to running destructors at thread exit, on library
 * threads as well as plain std::thread ones. Each thread has its own values, while ids are shared
 * by the whole process. Tests that depend on empty storage or on exit behaviour therefore use a
 * new thread and look at the results after it has ended. The last test repeats the basics on the
 * fallback storage in a child process.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "NUV_error.h"
#include "NUV_thread.h"
#include "thread/thread_internal.h"

TEST(Tls, ArrayGrowsToTheIdPlusFour) {
    // A new thread has no array yet, whatever earlier tests stored on the main thread. Setting id
    // 3 makes room for 3 + 4 = 7 slots. Id 5 lies inside but was not set, and 9 lies outside; both
    // read as null, and reading must not grow the array.
    std::thread fresh([] {
        EXPECT_EQ(0u, nuv::thread::tls_limit());
        int value = 1;
        ASSERT_EQ(0, NUV_TLSSet(3, &value, nullptr));
        EXPECT_EQ(7u, nuv::thread::tls_limit());
        EXPECT_EQ(&value, NUV_TLSGet(3));
        EXPECT_EQ(nullptr, NUV_TLSGet(5));
        EXPECT_EQ(nullptr, NUV_TLSGet(9));
        EXPECT_EQ(7u, nuv::thread::tls_limit());
        EXPECT_EQ(nullptr, NUV_TLSGet(0));
        NUV_TLSCleanup();
        EXPECT_EQ(0u, nuv::thread::tls_limit());
        EXPECT_EQ(nullptr, NUV_TLSGet(3));
    });
    fresh.join();
}

TEST(Tls, IdZeroIsRefused) {
    EXPECT_EQ(-1, NUV_TLSSet(0, "x", nullptr));
    EXPECT_STREQ("Parameter 'id' is invalid", NUV_GetError());
}

TEST(Tls, IdsAreUniqueAcrossThreads) {
    std::vector<std::vector<NUV_TLSID>> ids(4);
    std::vector<std::thread> threads;
    // Each thread appends to its own list, so only the id allocation is contended. A duplicate
    // would collapse in the set and leave fewer than 4 * 500 ids.
    for (auto& list : ids)
        threads.emplace_back([&list] {
            for (int i = 0; i < 500; ++i) list.push_back(NUV_TLSCreate());
        });
    for (auto& t : threads) t.join();
    std::set<NUV_TLSID> all;
    for (auto& list : ids) all.insert(list.begin(), list.end());
    EXPECT_EQ(2000u, all.size());
    EXPECT_EQ(0u, all.count(0));
}

namespace {

struct Trail {
    std::vector<std::string> events;
};
// A destructor receives nothing but the slot's value, so this is how it finds the list to write
// to. It has to be set before the thread ends.
thread_local Trail* t_trail = nullptr;
NUV_TLSID g_first = 0, g_second = 0, g_late = 0;

void note(void* value) { t_trail->events.push_back(static_cast<const char*>(value)); }

// Sets a slot beyond the array from inside a destructor: it must still run.
void note_and_set_late(void* value) {
    note(value);
    NUV_TLSSet(g_late, "late", note);
}

}  // namespace

TEST(Tls, DestructorsRunInSlotOrderAtThreadExit) {
    g_first = NUV_TLSCreate();
    g_second = NUV_TLSCreate();
    // Spare ids push g_late past the array. If g_second were 2 and ids rose by one, the array
    // would hold 6 slots and g_late would be 23.
    for (int i = 0; i < 20; ++i) NUV_TLSCreate();
    g_late = NUV_TLSCreate();
    Trail trail;
    NUV_Thread* t = NUV_CreateThread(
        [](void* data) {
            t_trail = static_cast<Trail*>(data);
            // Set in reverse on purpose, so that running destructors in order of setting would
            // give a different trail. The first destructor then fills g_late while the cleanup is
            // already under way, and that slot must be reached too.
            NUV_TLSSet(g_second, "second", note);
            NUV_TLSSet(g_first, "first", note_and_set_late);
            return NUV_TLSGet(g_second) ? 0 : 1;
        },
        "tls", &trail);
    ASSERT_NE(nullptr, t);
    int status = -1;
    NUV_WaitThread(t, &status);
    EXPECT_EQ(0, status);
    EXPECT_EQ((std::vector<std::string>{"first", "second", "late"}), trail.events);
}

TEST(Tls, ValuesArePerThreadAndForeignThreadsAreReleased) {
    NUV_TLSID id = NUV_TLSCreate();
    static std::atomic<int> released;
    released = 0;
    ASSERT_EQ(0, NUV_TLSSet(id, "main", nullptr));
    // This thread was not made by NUV_CreateThread, so its destructor depends on the thread's exit
    // alone. The main thread's value under the same id must survive it.
    std::thread other([id] {
        EXPECT_EQ(nullptr, NUV_TLSGet(id));
        NUV_TLSSet(id, "other", [](void*) { released.fetch_add(1); });
        EXPECT_STREQ("other", static_cast<const char*>(NUV_TLSGet(id)));
        // No NUV_TLSCleanup here: the thread's exit releases the storage.
    });
    other.join();
    EXPECT_EQ(1, released.load());
    EXPECT_STREQ("main", static_cast<const char*>(NUV_TLSGet(id)));
}

namespace {

std::atomic<int> g_fallback_destructors{0};

// Runs in a child process, since the switch to the fallback list is final.
int exercise_fallback_storage() {
    // Comes before the first slot is set, so that everything below uses the fallback list.
    nuv::thread::force_fallback_storage();
    NUV_TLSID id = NUV_TLSCreate();
    // Each kind of failure adds its own power of ten; every failing thread adds 10. As an exit
    // status only the low eight bits survive, so 1000 alone would show as 232.
    int failures = 0;
    if (NUV_TLSSet(id, "main", nullptr) != 0) ++failures;
    std::vector<NUV_Thread*> threads;
    for (intptr_t t = 0; t < 4; ++t) {
        threads.push_back(NUV_CreateThread(
            [](void* data) -> int {
                NUV_TLSID slot = static_cast<NUV_TLSID>(reinterpret_cast<intptr_t>(data));
                int mine = 0;
                if (NUV_TLSGet(slot) != nullptr) return 1;
                for (int i = 0; i < 200; ++i) {
                    // Setting the same slot 200 times must not run the destructor for replaced
                    // values: one run per thread at exit gives 4. The destructor ignores its
                    // argument because mine is gone by then.
                    if (NUV_TLSSet(slot, &mine, [](void*) { g_fallback_destructors.fetch_add(1); }) != 0)
                        return 2;
                    if (NUV_TLSGet(slot) != &mine) return 3;
                }
                NUV_SetError("error text in fallback storage");
                return std::string(NUV_GetError()) == "error text in fallback storage" ? 0 : 4;
            },
            "fallback", reinterpret_cast<void*>(static_cast<intptr_t>(id))));
    }
    for (NUV_Thread* t : threads) {
        int status = -1;
        NUV_WaitThread(t, &status);
        if (status != 0) failures += 10;
    }
    // Valid only after all the waits, since the destructors run as the threads end.
    if (g_fallback_destructors.load() != 4) failures += 100;
    if (std::string(static_cast<const char*>(NUV_TLSGet(id))) != "main") failures += 1000;
    NUV_TLSCleanup();
    if (NUV_TLSGet(id) != nullptr || nuv::thread::tls_limit() != 0) failures += 10000;
    return failures;
}

}  // namespace

TEST(TlsDeathTest, FallbackListServesEveryThread) {
    // Fork only: under qemu-user the test program cannot exec itself.
    GTEST_FLAG_SET(death_test_style, "fast");
    // The child's exit status carries the failure sum, and the parent stays on its normal storage.
    EXPECT_EXIT(std::exit(exercise_fallback_storage()), testing::ExitedWithCode(0), "");
}
