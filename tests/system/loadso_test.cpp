// Loading a shared object that the build made for this test.
#include <gtest/gtest.h>

#include <string>

#include "NUV.h"

namespace {

TEST(LoadObject, FindsPlainAndUnderscoredSymbols) {
    void* handle = NUV_LoadObject(NUV_TEST_MODULE_PATH);
    ASSERT_NE(nullptr, handle) << NUV_GetError();
    auto add = reinterpret_cast<int (*)(int, int)>(NUV_LoadFunction(handle, "nuv_test_add"));
    ASSERT_NE(nullptr, add) << NUV_GetError();
    EXPECT_EQ(5, add(2, 3));
    auto decorated = reinterpret_cast<int (*)()>(NUV_LoadFunction(handle, "nuv_test_decorated"));
    ASSERT_NE(nullptr, decorated) << NUV_GetError();
    EXPECT_EQ(42, decorated());
    // Unloading comes after the last call, since add and decorated point into the module.
    NUV_UnloadObject(handle);
    NUV_UnloadObject(nullptr);
}

TEST(LoadObject, MissingFileAndMissingSymbolNameWhatFailed) {
    NUV_ClearError();
    EXPECT_EQ(nullptr, NUV_LoadObject("/nonexistent/libnothing.so"));
    std::string error = NUV_GetError();
    EXPECT_EQ(0u, error.find("Failed loading /nonexistent/libnothing.so: ")) << error;
    // Something must follow the prefix, namely the reason for the failure, whose wording is left
    // open.
    EXPECT_GT(error.size(), std::string("Failed loading /nonexistent/libnothing.so: ").size());

    void* handle = NUV_LoadObject(NUV_TEST_MODULE_PATH);
    ASSERT_NE(nullptr, handle);
    NUV_ClearError();
    EXPECT_EQ(nullptr, NUV_LoadFunction(handle, "nuv_test_missing"));
    error = NUV_GetError();
    EXPECT_EQ(0u, error.find("Failed loading nuv_test_missing: ")) << error;
    // The prefix puts the symbol name at offsets 15 to 30, so a search from 30 cannot match that
    // copy and only finds a second mention in the text after it.
    EXPECT_NE(std::string::npos, error.find("nuv_test_missing", 30)) << "the loader names it too";
    NUV_UnloadObject(handle);
}

TEST(LoadObject, NullArgumentsAreInvalid) {
    EXPECT_EQ(nullptr, NUV_LoadObject(nullptr));
    EXPECT_STREQ("Parameter 'sofile' is invalid", NUV_GetError());
    // The name is valid here, so the message has to blame the handle.
    EXPECT_EQ(nullptr, NUV_LoadFunction(nullptr, "x"));
    EXPECT_STREQ("Parameter 'handle' is invalid", NUV_GetError());
}

}  // namespace
