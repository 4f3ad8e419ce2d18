#include <gtest/gtest.h>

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
        EXPECT_EQ(-1, NUV_Error(static_cast<NUV_errorcode>(c.code)));
        EXPECT_STREQ(c.text, NUV_GetError()) << c.code;
    }
}

TEST(Error, TextIsPerThread) {
    NUV_SetError("main thread");
    std::thread other([] {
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
