// Starts video on the test driver with the configuration a case sets.
#ifndef NUV_TESTS_WINDOW_FIXTURE_H_
#define NUV_TESTS_WINDOW_FIXTURE_H_

#include <gtest/gtest.h>

#include "NUV_main.h"

#include "test_driver.h"

class VideoTest : public ::testing::Test {
protected:
    void SetUp() override {
        NUV_SetMainReady();
        nuv::video::set_test_bootstrap(&testdrv::kBootstrap);
    }
    void TearDown() override {
        NUV_VideoQuit();
        NUV_Quit();
        nuv::video::set_test_bootstrap(nullptr);
    }
    // Starts the test driver; the queue starts empty.
    void start(const testdrv::Config& config = testdrv::one_display()) {
        testdrv::configure(config);
        ASSERT_EQ(NUV_VideoInit("test"), 0) << NUV_GetError();
        NUV_FlushEvents(0, 0xFFFFFFFF);
    }
    NUV_Window* make(int x, int y, int w, int h, uint32_t flags) {
        NUV_Window* window = NUV_CreateWindow("t", x, y, w, h, flags);
        EXPECT_NE(window, nullptr) << NUV_GetError();
        return window;
    }
};

#endif
