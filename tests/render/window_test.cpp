// Renderers on windows: driver choice and batching, vsync imitation, the
// event watch and the window surface emulated with a renderer texture.
#include "NUV_main.h"
#include "recorder.h"

#include <gtest/gtest.h>

namespace {

// Runs each test on a window of the recorder's video driver, with the recorder also offered as
// render driver.
class WindowRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes first so that counts and options from an earlier test are gone. The bootstrap must
        // then be in place before NUV_VideoInit looks for "rendertest".
        recorder::reset();
        NUV_SetMainReady();
        nuv::video::set_test_bootstrap(&recorder::kVideoBootstrap);
        nuv::render::set_test_render_driver(&recorder::kDriver);
        ASSERT_EQ(NUV_VideoInit("rendertest"), 0) << NUV_GetError();
        window = NUV_CreateWindow("r", 0, 0, 320, 200, 0);
        ASSERT_NE(window, nullptr) << NUV_GetError();
    }
    void TearDown() override {
        // Null when the test has already destroyed its window.
        if (window) NUV_DestroyWindow(window);
        NUV_VideoQuit();
        NUV_Quit();
        nuv::video::set_test_bootstrap(nullptr);
        nuv::render::set_test_render_driver(nullptr);
        // Checked after window and video are gone, so a renderer that was created behind a window
        // surface is covered as well.
        EXPECT_EQ(recorder::record().renderers_live, 0);
        EXPECT_EQ(recorder::record().textures_live, 0);
    }
    // Returns the event as an application would receive it, after the renderer's event watch has
    // adjusted it. The queue is emptied first so that the peep cannot find an older event of the
    // same type. The argument is a copy, so a caller can push the same event twice.
    NUV_Event push_and_take(NUV_Event event) {
        NUV_FlushEvents(0, 0xFFFFFFFF);
        EXPECT_EQ(NUV_PushEvent(&event), 1) << NUV_GetError();
        NUV_Event out{};
        EXPECT_EQ(NUV_PeepEvents(&out, 1, NUV_GETEVENT, event.type, event.type), 1);
        return out;
    }
    NUV_Window* window = nullptr;
};

TEST_F(WindowRenderTest, BatchingFollowsHowTheDriverWasChosen) {
    struct Case {
        const char* driver_hint;
        const char* batching_hint;
        bool always_batch;
        bool batching;
    };
    // With no driver named, batching is on; naming an existing one turns it off, and the name's
    // case does not matter. The batching hint overrides both, and always_batch overrides the hint.
    // A name that matches no driver counts as no choice.
    const Case cases[] = {
        {nullptr, nullptr, false, true},     {"recorder", nullptr, false, false},
        {"RECORDER", "1", false, true},      {nullptr, "0", false, false},
        {"recorder", "0", true, true},       {"nonexistent", nullptr, false, true},
    };
    for (const Case& c : cases) {
        // Has to be set before creation, because create copies it into the renderer.
        recorder::options().always_batch = c.always_batch;
        NUV_SetHint("NUV_RENDER_DRIVER", c.driver_hint);
        NUV_SetHint("NUV_RENDER_BATCHING", c.batching_hint);
        NUV_Renderer* renderer = NUV_CreateRenderer(window, -1, 0);
        ASSERT_NE(renderer, nullptr) << NUV_GetError();
        EXPECT_STREQ(renderer->info.name, "recorder");
        EXPECT_EQ(renderer->batching, c.batching)
            << (c.driver_hint ? c.driver_hint : "-") << " " << (c.batching_hint ? c.batching_hint : "-");
        EXPECT_EQ(NUV_GetRenderer(window), renderer);
        EXPECT_EQ(NUV_RenderGetWindow(renderer), window);
        NUV_DestroyRenderer(renderer);
        // The window must be free again, or the next case could not create its renderer.
        EXPECT_EQ(NUV_GetRenderer(window), nullptr);
    }
    // Hints are global and would otherwise steer later tests.
    NUV_SetHint("NUV_RENDER_DRIVER", nullptr);
    NUV_SetHint("NUV_RENDER_BATCHING", nullptr);
}

TEST_F(WindowRenderTest, CreationErrorsAndTheDriverList) {
    EXPECT_EQ(NUV_CreateRenderer(nullptr, -1, 0), nullptr);
    EXPECT_STREQ(NUV_GetError(), "Parameter 'window' is invalid");
    // Three is one past the last valid index.
    EXPECT_EQ(NUV_CreateRenderer(window, 3, 0), nullptr);
    EXPECT_STREQ(NUV_GetError(), "index must be -1 or in the range of 0 - 2");
    NUV_Renderer* renderer = NUV_CreateRenderer(window, -1, 0);
    ASSERT_NE(renderer, nullptr);
    // A window takes one renderer at a time; the first stays in place when the second is refused.
    EXPECT_EQ(NUV_CreateRenderer(window, -1, 0), nullptr);
    EXPECT_STREQ(NUV_GetError(), "Renderer already associated with window");
    NUV_DestroyRenderer(renderer);

    // The recorder is not counted here, although the call above with index -1 can pick it.
    ASSERT_EQ(NUV_GetNumRenderDrivers(), 3);
    const char* names[] = {"opengles2", "opengles", "software"};
    for (int i = 0; i < 3; ++i) {
        NUV_RendererInfo info;
        ASSERT_EQ(NUV_GetRenderDriverInfo(i, &info), 0);
        EXPECT_STREQ(info.name, names[i]);
    }
    NUV_RendererInfo info;
    EXPECT_EQ(NUV_GetRenderDriverInfo(3, &info), -1);
    EXPECT_STREQ(NUV_GetError(), "index must be in the range of 0 - 2");
}

TEST_F(WindowRenderTest, VsyncIsImitatedWhenTheBackEndLacksIt) {
    NUV_SetHint("NUV_RENDER_DRIVER", "recorder");
    NUV_Renderer* renderer = NUV_CreateRenderer(window, -1, NUV_RENDERER_PRESENTVSYNC);
    NUV_SetHint("NUV_RENDER_DRIVER", nullptr);
    ASSERT_NE(renderer, nullptr) << NUV_GetError();
    NUV_RendererInfo info;
    NUV_GetRendererInfo(renderer, &info);
    // The flag is reported although the recorder does no waiting of its own; the renderer does it
    // instead.
    EXPECT_TRUE(info.flags & NUV_RENDERER_PRESENTVSYNC);
    EXPECT_TRUE(renderer->simulate_vsync);
    EXPECT_EQ(renderer->simulate_vsync_interval, 20u) << "1000 / 50 Hz";
    // Presents land on the frame grid once the timeline has started.
    NUV_RenderPresent(renderer);
    const uint32_t start = renderer->last_present;
    NUV_RenderPresent(renderer);
    // A present waits for the next multiple of 20 ms after the first one. A slow machine may miss
    // a frame and land on 40 or 60, so the test checks the remainder and not an exact time.
    EXPECT_GE(renderer->last_present - start, 20u);
    EXPECT_EQ((renderer->last_present - start) % 20u, 0u);
    // A value of 2 is refused, while 0 switches the imitation off and removes the flag.
    EXPECT_EQ(NUV_RenderSetVSync(renderer, 2), -1);
    EXPECT_EQ(NUV_RenderSetVSync(renderer, 0), 0);
    NUV_GetRendererInfo(renderer, &info);
    EXPECT_FALSE(info.flags & NUV_RENDERER_PRESENTVSYNC);
    NUV_DestroyRenderer(renderer);
}

TEST_F(WindowRenderTest, MouseAndFingersAreMappedThroughTheLogicalSize) {
    NUV_Renderer* renderer = NUV_CreateRenderer(window, -1, 0);
    ASSERT_NE(renderer, nullptr);
    // 320 x 200 output, 160 x 100 logical: scale 2, whole output.
    ASSERT_EQ(NUV_RenderSetLogicalSize(renderer, 160, 100), 0);
    NUV_Event motion{};
    motion.motion.type = NUV_MOUSEMOTION;
    motion.motion.windowid = NUV_GetWindowID(window);
    motion.motion.x = 101;
    motion.motion.y = 51;
    motion.motion.xrel = 3;
    NUV_Event out = push_and_take(motion);
    // Positions are halved and cut to whole numbers: 101 / 2 gives 50 and 51 / 2 gives 25.
    EXPECT_EQ(out.motion.x, 50);
    EXPECT_EQ(out.motion.y, 25);
    // Relative motion of 3 is 1.5 logical pixels: 1 is reported and 0.5 carried over. The same
    // event again gives 1.5 + 0.5 = 2.
    EXPECT_EQ(out.motion.xrel, 1);
    out = push_and_take(motion);
    EXPECT_EQ(out.motion.xrel, 2) << "the half pixel left over is kept";

    // 320 x 100 logical on 320 x 200: bars of 50 above and below.
    ASSERT_EQ(NUV_RenderSetLogicalSize(renderer, 320, 100), 0);
    struct Finger {
        float in_y, out_y;
    };
    // A finger's y is a fraction of the 200 pixel output: 0.5 is pixel 100, and (100 - 50) / 100 =
    // 0.5 of the logical area. 0.1 is pixel 20, inside the upper bar, and is held at 0; 0.9 is
    // pixel 180, which would give 1.3 and is held at 1.
    for (const Finger f : {Finger{0.25f, 0.0f}, Finger{0.5f, 0.5f}, Finger{0.1f, 0.0f},
                           Finger{0.9f, 1.0f}}) {
        NUV_Event finger{};
        finger.tfinger.type = NUV_FINGERDOWN;
        finger.tfinger.x = 0.0f;
        finger.tfinger.y = f.in_y;
        out = push_and_take(finger);
        EXPECT_FLOAT_EQ(out.tfinger.y, f.out_y) << f.in_y;
        EXPECT_FLOAT_EQ(out.tfinger.x, 0.0f) << "on the left edge";
    }
    // Takes effect at once, because the recorder reads its output size from the options on each
    // call.
    recorder::options().output_w = 0;
    NUV_Event finger{};
    finger.tfinger.type = NUV_FINGERMOTION;
    finger.tfinger.x = 0.8f;
    out = push_and_take(finger);
    EXPECT_FLOAT_EQ(out.tfinger.x, 0.5f) << "no width: the middle";
    NUV_DestroyRenderer(renderer);
}

TEST_F(WindowRenderTest, WindowEventsUpdateViewportAndVisibility) {
    NUV_Renderer* renderer = NUV_CreateRenderer(window, -1, 0);
    ASSERT_NE(renderer, nullptr);
    NUV_RenderFlush(renderer);
    // Drops what creation had queued, so that the first flush seen below belongs to the resize.
    recorder::record().flushes.clear();
    // The new size must be in the options before the event is sent, because the renderer learns
    // its output size from the driver.
    recorder::options().output_w = 640;
    recorder::options().output_h = 400;
    nuv::video::SendWindowEvent(window, NUV_WINDOWEVENT_SIZE_CHANGED, 640, 400);
    EXPECT_TRUE(recorder::record().flushes.empty()) << "queued, not flushed";
    NUV_RenderFlush(renderer);
    ASSERT_FALSE(recorder::record().flushes.empty());
    const recorder::Seen& vp = recorder::record().flushes[0].at(0);
    EXPECT_EQ(vp.kind, RENDERCMD_SET_VIEWPORT);
    EXPECT_EQ(vp.rect.w, 640);
    EXPECT_EQ(vp.rect.h, 400);

    NUV_HideWindow(window);
    // Set while NUV_HideWindow runs, without any call on the renderer.
    EXPECT_TRUE(renderer->hidden);
    NUV_ShowWindow(window);
    EXPECT_FALSE(renderer->hidden);
    NUV_DestroyRenderer(renderer);
}

TEST_F(WindowRenderTest, WindowSurfaceOnARendererTexture) {
    // No renderer was asked for, yet getting the surface creates one, with a texture that carries
    // the pixels.
    NUV_Surface* surface = NUV_GetWindowSurface(window);
    ASSERT_NE(surface, nullptr) << NUV_GetError();
    ASSERT_NE(NUV_GetWindowData(window, "_NUV_WindowTextureData"), nullptr);
    NUV_Renderer* renderer = NUV_GetRenderer(window);
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(surface->format->format, uint32_t(NUV_PIXELFORMAT_RGB888))
        << "the first listed format without alpha";
    NUV_Texture* texture = renderer->textures;
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->access, NUV_TEXTUREACCESS_STREAMING);

    // Row 7, column 3; the pitch is in bytes and is divided by 4 to step in pixels.
    static_cast<uint32_t*>(surface->pixels)[surface->pitch / 4 * 7 + 3] = 0x00ABCDEF;
    recorder::record().calls.clear();
    // Covers the first ten pixels of row 7 and so includes the changed one.
    const NUV_Rect row = {0, 7, 10, 1};
    ASSERT_EQ(NUV_UpdateWindowSurfaceRects(window, &row, 1), 0) << NUV_GetError();
    EXPECT_EQ(recorder::count_calls("update"), 1u);
    EXPECT_EQ(recorder::count_calls("present"), 1u);
    bool copied = false;
    for (const recorder::Seen& s : recorder::all_seen()) {
        copied = copied || (s.kind == RENDERCMD_COPY && s.texture == texture);
    }
    EXPECT_TRUE(copied);
    void* pixels;
    int pitch;
    // Calls the driver's hook directly to see what was stored. The rectangle starts at column 0 of
    // row 7, so index 3 is the pixel written above.
    ASSERT_EQ(renderer->LockTexture(renderer, texture, &row, &pixels, &pitch), 0);
    EXPECT_EQ(static_cast<uint32_t*>(pixels)[3], 0x00ABCDEFu);

    // Must also destroy the renderer and texture behind the surface; TearDown checks that both
    // counts are back at 0.
    NUV_DestroyWindow(window);
    window = nullptr;
}

TEST_F(WindowRenderTest, ANamedMissingRendererLeavesTheDriverFramebuffer) {
    // Names a renderer that does not exist, so the surface comes from the video driver's create_fb
    // instead.
    NUV_SetHint("NUV_FRAMEBUFFER_ACCELERATION", "nonexistent");
    NUV_Surface* surface = NUV_GetWindowSurface(window);
    NUV_SetHint("NUV_FRAMEBUFFER_ACCELERATION", nullptr);
    ASSERT_NE(surface, nullptr) << NUV_GetError();
    EXPECT_EQ(NUV_GetRenderer(window), nullptr);
    EXPECT_EQ(recorder::record().renderers_live, 0);
    // A window has either a surface or a renderer of its own, so creating one is refused once the
    // surface exists.
    EXPECT_EQ(NUV_CreateRenderer(window, -1, 0), nullptr);
    EXPECT_STREQ(NUV_GetError(), "Surface already associated with window");
}

}  // namespace
