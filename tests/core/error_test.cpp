/*
 * Checks the error text that the library keeps for each thread: setting, replacing, clearing and
 * copying it out, and the fixed messages behind error codes. The setters return -1, so a failing
 * function can return their result directly. Tests set the state they rely on first, since the
 * text outlives a test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "NUV.h"

TEST(Error, LongMessageIsKeptWholeAndClearEmptiesIt) {
    std::string long_text(1000, 'x');
    EXPECT_EQ(-1, NUV_SetError("%s", long_text.c_str()));
    EXPECT_EQ(long_text, NUV_GetError());
    NUV_ClearError();
    EXPECT_STREQ("", NUV_GetError());
}

TEST(Error, CodesHaveTheirMessages) {
    struct Case {
        int code;
        const char* text;
    } cases[] = {
        {NUV_ENOMEM, "Out of memory"},
        {NUV_EFREAD, "Error reading from datastream"},
        {NUV_EFWRITE, "Error writing to datastream"},
        {NUV_EFSEEK, "Error seeking in datastream"},
        {NUV_UNSUPPORTED, "That operation is not supported"},
        {7, "Unknown NUV error"},
    };
    for (const Case& c : cases) {
        // The value 7 has no message of its own and must fall back to the generic text.
        EXPECT_EQ(-1, NUV_Error(static_cast<NUV_errorcode>(c.code)));
        EXPECT_STREQ(c.text, NUV_GetError()) << c.code;
    }
}

TEST(Error, TextIsPerThread) {
    NUV_SetError("main thread");
    std::thread other([] {
        // A new thread starts with no error, even though the main thread has just set one.
        EXPECT_STREQ("", NUV_GetError());
        NUV_SetError("other thread");
        EXPECT_STREQ("other thread", NUV_GetError());
    });
    other.join();
    EXPECT_STREQ("main thread", NUV_GetError());
}

TEST(Error, NullFormatChangesNothing) {
    NUV_SetError("kept");
    EXPECT_EQ(-1, NUV_SetError(nullptr));
    EXPECT_STREQ("kept", NUV_GetError());
}

TEST(Error, CopyOutIsBoundedAndTerminated) {
    char buf[8];
    NUV_SetError("%s", "abcdefghij");
    // Eight bytes hold seven characters and the terminator; a size of 1 leaves room for the
    // terminator alone.
    EXPECT_STREQ("abcdefg", NUV_GetErrorMsg(buf, sizeof buf));
    EXPECT_STREQ("", NUV_GetErrorMsg(buf, 1));
    NUV_ClearError();
    // Filling the buffer first proves that an empty message is really written out.
    std::memset(buf, 'z', sizeof buf);
    EXPECT_STREQ("", NUV_GetErrorMsg(buf, sizeof buf));
    EXPECT_EQ(nullptr, NUV_GetErrorMsg(nullptr, 4));
}

TEST(Error, BufferKeepsGrowingAndShortTextsStillFit) {
    // Lengths rise and fall, so text left over from a longer message would show up in a shorter
    // one.
    for (int len : {10, 500, 3, 2000, 1}) {
        std::string text(static_cast<size_t>(len), 'e');
        NUV_SetError("%s", text.c_str());
        EXPECT_EQ(text, NUV_GetError());
    }
}

// Records of library threads are released at thread exit by the thread-
// storage destructor; a sanitizer build turns a leak into a failure.
TEST(Error, LibraryThreadsHaveTheirOwnRecords) {
    NUV_SetError("main");
    // The exit status tells the main thread what failed: 1 if the thread began with an error text,
    // 2 if its long message was not kept.
    auto body = [](void*) -> int {
        if (NUV_GetError()[0] != '\0') return 1;
        std::string long_text(700, 't');
        NUV_SetError("%s", long_text.c_str());
        return NUV_GetError() == long_text ? 0 : 2;
    };
    NUV_Thread* threads[4];
    for (auto& t : threads) t = NUV_CreateThread(body, "error", nullptr);
    for (auto* t : threads) {
        ASSERT_NE(nullptr, t);
        // Starts at a value the thread body does not return, so a wait that stores no status fails
        // the test.
        int status = -1;
        NUV_WaitThread(t, &status);
        EXPECT_EQ(0, status);
    }
    EXPECT_STREQ("main", NUV_GetError());
}
