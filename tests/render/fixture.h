// A renderer on the recording back end, without a window.
#ifndef NUV_TESTS_RENDER_FIXTURE_H_
#define NUV_TESTS_RENDER_FIXTURE_H_

#include <gtest/gtest.h>

#include <string>

#include "recorder.h"

class RecorderTest : public ::testing::Test {
protected:
    void SetUp() override { make(); }
    void TearDown() override {
        if (renderer) NUV_DestroyRenderer(renderer);
        EXPECT_EQ(recorder::record().textures_live, 0);
    }
    // A fresh renderer with these options; the record starts empty after
    // the creation's own viewport command has been flushed away.
    void make(const recorder::Options& options = recorder::Options(), bool batching = true) {
        if (renderer) NUV_DestroyRenderer(renderer);
        recorder::reset(options);
        renderer = recorder::make_renderer();
        ASSERT_NE(renderer, nullptr) << NUV_GetError();
        NUV_RenderFlush(renderer);
        renderer->batching = batching;
        recorder::record().flushes.clear();
        recorder::record().calls.clear();
    }
    std::string error() const { return NUV_GetError(); }
    NUV_Renderer* renderer = nullptr;
};

#endif
