/*
 * Exercises the logging functions: removal of line endings, long messages, thresholds per
 * category, errors passed on to the log, output under several threads and the built-in output. The
 * Log tests swap in an output function that appends each delivered message to a vector in the
 * fixture, so a message stopped by its threshold shows up as a missing entry. Output function and
 * priorities outlive a single test, which is why they are put back after each one. The last test
 * stands outside the fixture because it needs the output function installed by default.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "NUV_error.h"
#include "NUV_log.h"
#include "android_host/control.h"

namespace {

struct Message {
    int category;
    int priority;
    std::string text;
};

struct Capture {
    std::vector<Message> messages;
};

// userdata is the fixture's cap_. The text is copied into a std::string, so the checks do not
// depend on how long the pointer stays valid after the call.
void capture(void* userdata, int category, NUV_LogPriority priority, const char* text) {
    static_cast<Capture*>(userdata)->messages.push_back({category, priority, text});
}

class Log : public testing::Test {
protected:
    void SetUp() override {
        // The save must come before the swap. In the other order saved_ would hold capture, and
        // TearDown would leave the log pointing at a destroyed fixture.
        NUV_LogGetOutputFunction(&saved_, &saved_userdata_);
        NUV_LogSetOutputFunction(capture, &cap_);
        NUV_LogResetPriorities();
    }
    void TearDown() override {
        NUV_LogSetOutputFunction(saved_, saved_userdata_);
        NUV_LogResetPriorities();
    }
    Capture cap_;
    NUV_LogOutputFunction saved_ = nullptr;
    void* saved_userdata_ = nullptr;
};

// Calls through a variable so that the compiler does not flag the null.
const char* volatile g_null_format = nullptr;

}  // namespace

TEST_F(Log, OneLineEndingIsRemoved) {
    // At most one ending goes, either "\n" or "\r\n". A lone "\r" stays, and "f\r\r\n" loses its
    // last two characters and keeps the first "\r".
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"a\r\n", "a"}, {"b\n\n", "b\n"}, {"c\n", "c"}, {"d\r", "d\r"},
                 {"\n", ""},     {"e", "e"},       {"f\r\r\n", "f\r"}};
    for (const Case& c : cases) NUV_Log("%s", c.in);
    // An assertion, because the loop below indexes messages by case number.
    ASSERT_EQ(std::size(cases), cap_.messages.size());
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].out, cap_.messages[i].text);
}

TEST_F(Log, LongMessagesArriveWhole) {
    // 255 characters and a terminator just fill 256 bytes and 256 characters no longer do; 5000
    // lies far beyond that edge.
    for (size_t len : {255u, 256u, 300u, 5000u}) {
        std::string text(len, 'm');
        NUV_Log("%s", text.c_str());
        ASSERT_FALSE(cap_.messages.empty());
        EXPECT_EQ(text, cap_.messages.back().text);
    }
}

TEST_F(Log, DefaultThresholds) {
    // NUV_Log names no category and counts as an application message at info. Five of the eight
    // calls get through: video takes only the critical one, application drops debug, and assert
    // takes warn but not info.
    NUV_Log("app");
    NUV_LogInfo(NUV_LOG_CATEGORY_VIDEO, "video info");
    NUV_LogCritical(NUV_LOG_CATEGORY_VIDEO, "video critical");
    NUV_LogVerbose(NUV_LOG_CATEGORY_TEST, "test verbose");
    NUV_LogDebug(NUV_LOG_CATEGORY_APPLICATION, "app debug");
    NUV_LogWarn(NUV_LOG_CATEGORY_ASSERT, "assert warn");
    NUV_LogInfo(NUV_LOG_CATEGORY_ASSERT, "assert info");
    NUV_LogMessage(NUV_LOG_CATEGORY_CUSTOM + 5, NUV_LOG_PRIORITY_CRITICAL, "custom");
    std::vector<std::string> texts;
    for (const Message& m : cap_.messages) texts.push_back(m.text);
    EXPECT_EQ((std::vector<std::string>{"app", "video critical", "test verbose", "assert warn",
                                        "custom"}),
              texts);
    // Index 2 is "test verbose", since "video info" was dropped and took no entry.
    EXPECT_EQ(NUV_LOG_PRIORITY_VERBOSE, cap_.messages[2].priority);
    EXPECT_EQ(NUV_LOG_CATEGORY_TEST, cap_.messages[2].category);
}

TEST_F(Log, PriorityOverridesAndReset) {
    EXPECT_EQ(NUV_LOG_PRIORITY_INFO, NUV_LogGetPriority(NUV_LOG_CATEGORY_APPLICATION));
    EXPECT_EQ(NUV_LOG_PRIORITY_WARN, NUV_LogGetPriority(NUV_LOG_CATEGORY_ASSERT));
    EXPECT_EQ(NUV_LOG_PRIORITY_CRITICAL, NUV_LogGetPriority(NUV_LOG_CATEGORY_AUDIO));
    EXPECT_EQ(NUV_LOG_PRIORITY_VERBOSE, NUV_LogGetPriority(NUV_LOG_CATEGORY_TEST));
    // The second setting for a category replaces the first.
    NUV_LogSetPriority(NUV_LOG_CATEGORY_AUDIO, NUV_LOG_PRIORITY_DEBUG);
    NUV_LogSetPriority(NUV_LOG_CATEGORY_AUDIO, NUV_LOG_PRIORITY_WARN);
    EXPECT_EQ(NUV_LOG_PRIORITY_WARN, NUV_LogGetPriority(NUV_LOG_CATEGORY_AUDIO));
    // Replaces the setting made for audio as well as the defaults of application, assert and
    // video. The test category is left out and keeps verbose.
    NUV_LogSetAllPriority(NUV_LOG_PRIORITY_ERROR);
    EXPECT_EQ(NUV_LOG_PRIORITY_ERROR, NUV_LogGetPriority(NUV_LOG_CATEGORY_AUDIO));
    EXPECT_EQ(NUV_LOG_PRIORITY_ERROR, NUV_LogGetPriority(NUV_LOG_CATEGORY_APPLICATION));
    EXPECT_EQ(NUV_LOG_PRIORITY_ERROR, NUV_LogGetPriority(NUV_LOG_CATEGORY_ASSERT));
    EXPECT_EQ(NUV_LOG_PRIORITY_ERROR, NUV_LogGetPriority(NUV_LOG_CATEGORY_VIDEO));
    EXPECT_EQ(NUV_LOG_PRIORITY_VERBOSE, NUV_LogGetPriority(NUV_LOG_CATEGORY_TEST));
    // A setting for the test category itself does work, so the warning below falls under the
    // threshold.
    NUV_LogSetPriority(NUV_LOG_CATEGORY_TEST, NUV_LOG_PRIORITY_CRITICAL);
    NUV_LogWarn(NUV_LOG_CATEGORY_TEST, "quiet");
    EXPECT_TRUE(cap_.messages.empty());
    NUV_LogResetPriorities();
    EXPECT_EQ(NUV_LOG_PRIORITY_CRITICAL, NUV_LogGetPriority(NUV_LOG_CATEGORY_AUDIO));
    EXPECT_EQ(NUV_LOG_PRIORITY_VERBOSE, NUV_LogGetPriority(NUV_LOG_CATEGORY_TEST));
    EXPECT_EQ(NUV_LOG_PRIORITY_INFO, NUV_LogGetPriority(NUV_LOG_CATEGORY_APPLICATION));
}

TEST_F(Log, BadPrioritiesAndNullFormat) {
    NUV_LogMessage(NUV_LOG_CATEGORY_TEST, static_cast<NUV_LogPriority>(7), "seven");
    NUV_LogMessage(NUV_LOG_CATEGORY_TEST, static_cast<NUV_LogPriority>(-1), "negative");
    EXPECT_TRUE(cap_.messages.empty());
    // A null format still delivers a message, with empty text, rather than being dropped.
    NUV_LogMessage(NUV_LOG_CATEGORY_TEST, NUV_LOG_PRIORITY_INFO, g_null_format);
    ASSERT_EQ(1u, cap_.messages.size());
    EXPECT_EQ("", cap_.messages[0].text);
}

TEST_F(Log, ErrorsAreLoggedWhenTheErrorCategoryIsAtDebug) {
    // At the default threshold the error text stays out of the log. Once the category is at debug,
    // the same call delivers the formatted text with debug priority.
    NUV_SetError("silent %d", 1);
    EXPECT_TRUE(cap_.messages.empty());
    NUV_LogSetPriority(NUV_LOG_CATEGORY_ERROR, NUV_LOG_PRIORITY_DEBUG);
    NUV_SetError("loud %d", 2);
    ASSERT_EQ(1u, cap_.messages.size());
    EXPECT_EQ("loud 2", cap_.messages[0].text);
    EXPECT_EQ(NUV_LOG_CATEGORY_ERROR, cap_.messages[0].category);
    EXPECT_EQ(NUV_LOG_PRIORITY_DEBUG, cap_.messages[0].priority);
}

TEST_F(Log, OutputCallsNeverOverlap) {
    // Static because a lambda that converts to a plain function pointer cannot capture locals.
    // They are zeroed by hand so that a repeated run starts afresh.
    static std::atomic<int> inside, overlaps, delivered;
    inside = overlaps = delivered = 0;
    NUV_LogSetOutputFunction(
        [](void*, int, NUV_LogPriority, const char*) {
            // fetch_add returns the count before the addition, so anything but 0 means another
            // thread is inside. The yield gives other threads a chance to run into the call.
            if (inside.fetch_add(1) != 0) overlaps.fetch_add(1);
            std::this_thread::yield();
            inside.fetch_sub(1);
            delivered.fetch_add(1);
        },
        nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i) NUV_LogVerbose(NUV_LOG_CATEGORY_TEST, "%d %d", t, i);
        });
    // All six threads must finish before the counters are read; 6 times 200 messages make the 1200
    // expected.
    for (auto& th : threads) th.join();
    EXPECT_EQ(0, overlaps.load());
    EXPECT_EQ(1200, delivered.load());
}

TEST(LogBuiltIn, WritesTheAndroidLogAndStandardError) {
    NUV_LogOutputFunction fn = nullptr;
    // Starts as non-null so that the null found afterwards proves the getter wrote it.
    void* userdata = reinterpret_cast<void*>(1);
    NUV_LogGetOutputFunction(&fn, &userdata);
    ASSERT_NE(nullptr, fn);
    EXPECT_EQ(nullptr, userdata);
    NUV_LogGetOutputFunction(nullptr, nullptr);
    // The tag follows from the category, and both reserved categories share one. The Android
    // priority runs from 2 for verbose to 7 for critical, and the prefix appears on standard error
    // only.
    struct Case {
        int category;
        NUV_LogPriority priority;
        const char* tag;
        int android_priority;
        const char* prefix;
    } cases[] = {
        {NUV_LOG_CATEGORY_APPLICATION, NUV_LOG_PRIORITY_INFO, "NUV/APP", 4, "INFO"},
        {NUV_LOG_CATEGORY_TEST, NUV_LOG_PRIORITY_VERBOSE, "NUV/TEST", 2, "VERBOSE"},
        {NUV_LOG_CATEGORY_ERROR, NUV_LOG_PRIORITY_CRITICAL, "NUV/ERROR", 7, "CRITICAL"},
        {NUV_LOG_CATEGORY_RESERVED1, NUV_LOG_PRIORITY_WARN, "NUV/RESERVED", 5, "WARN"},
        {NUV_LOG_CATEGORY_RESERVED10, NUV_LOG_PRIORITY_ERROR, "NUV/RESERVED", 6, "ERROR"},
        {NUV_LOG_CATEGORY_CUSTOM, NUV_LOG_PRIORITY_DEBUG, "NUV/CUSTOM", 3, "DEBUG"},
    };
    // Without this the default thresholds would hold back some of the cases, such as the custom
    // debug message.
    NUV_LogSetAllPriority(NUV_LOG_PRIORITY_VERBOSE);
    for (const Case& c : cases) {
        android_host_log_clear();
        testing::internal::CaptureStderr();
        // The newline arrives through the argument, so its removal has to work on the formatted
        // text. Standard error ends the line with a newline, the Android entry does not.
        NUV_LogMessage(c.category, c.priority, "hello %s", "there\n");
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::string(c.prefix) + ": hello there\n", err);
        ASSERT_EQ(1, android_host_log_count()) << c.tag;
        int prio;
        const char* tag;
        const char* text;
        ASSERT_EQ(0, android_host_log_entry(0, &prio, &tag, &text));
        EXPECT_STREQ(c.tag, tag);
        EXPECT_EQ(c.android_priority, prio);
        EXPECT_STREQ("hello there", text);
    }
    // With no output function nothing is written anywhere.
    NUV_LogSetOutputFunction(nullptr, nullptr);
    android_host_log_clear();
    testing::internal::CaptureStderr();
    NUV_LogCritical(NUV_LOG_CATEGORY_APPLICATION, "dropped");
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    EXPECT_EQ(0, android_host_log_count());
    // No fixture cleans up here, so the function goes back by hand, with the null userdata it was
    // found with.
    NUV_LogSetOutputFunction(fn, nullptr);
    NUV_LogResetPriorities();
}
