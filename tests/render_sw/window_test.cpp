// The software renderer on a window of the head-less offscreen driver: it
// draws into the window's framebuffer, presents it, and follows the
// framebuffer when the window changes size.
#include <gtest/gtest.h>

#include <cstdlib>

#include "NUV.h"
#include "NUV_main.h"
#include "sw_fixture.h"

namespace nuv::test {
namespace {

class WindowRenderer : public ::testing::Test {
protected:
    void SetUp() override {
        NUV_SetMainReady();
        unsetenv("NUV_VIDEODRIVER");
        unsetenv("NUV_RENDER_VSYNC");
        NUV_SetHint("NUV_VIDEODRIVER", "offscreen");
        ASSERT_EQ(0, NUV_Init(NUV_INIT_VIDEO)) << NUV_GetError();
        window = NUV_CreateWindow("sw", 0, 0, 40, 30, 0);
        ASSERT_TRUE(window) << NUV_GetError();
    }
    void TearDown() override {
        if (window) NUV_DestroyWindow(window);
        NUV_Quit();
    }
    NUV_Window* window = nullptr;
};

TEST_F(WindowRenderer, DrawsIntoThePresentedFramebuffer) {
    NUV_Renderer* r = NUV_CreateRenderer(window, -1, NUV_RENDERER_SOFTWARE);
    ASSERT_TRUE(r) << NUV_GetError();
    NUV_RendererInfo info;
    ASSERT_EQ(0, NUV_GetRendererInfo(r, &info));
    EXPECT_STREQ("software", info.name);
    // The vsync wish travels through the hint only while the framebuffer
    // is fetched.
    const char* hint = NUV_GetHint("NUV_RENDER_VSYNC");
    EXPECT_TRUE(!hint || !*hint) << hint;
    int w = 0, h = 0;
    ASSERT_EQ(0, NUV_GetRendererOutputSize(r, &w, &h));
    EXPECT_EQ(40, w);
    EXPECT_EQ(30, h);

    NUV_SetRenderDrawColor(r, 0, 0, 255, 255);
    NUV_RenderClear(r);
    NUV_SetRenderDrawColor(r, 255, 128, 0, 255);
    const NUV_Rect rect{5, 6, 10, 4};
    NUV_RenderFillRect(r, &rect);
    NUV_RenderPresent(r);
    NUV_Surface* fb = NUV_GetWindowSurface(window);
    ASSERT_TRUE(fb);
    SurfacePtr expected = make_surface(fb->format->format, 40, 30);
    NUV_FillRect(expected.get(), nullptr, NUV_MapRGB(expected->format, 0, 0, 255));
    NUV_FillRect(expected.get(), &rect, NUV_MapRGB(expected->format, 255, 128, 0));
    EXPECT_TRUE(same_image(fb, expected.get()));

    // A new size means a new framebuffer, which the next frame fills.
    NUV_SetWindowSize(window, 24, 20);
    NUV_PumpEvents();
    ASSERT_EQ(0, NUV_GetRendererOutputSize(r, &w, &h));
    EXPECT_EQ(24, w);
    EXPECT_EQ(20, h);
    NUV_SetRenderDrawColor(r, 9, 9, 9, 255);
    NUV_RenderClear(r);
    NUV_RenderPresent(r);
    fb = NUV_GetWindowSurface(window);
    ASSERT_TRUE(fb);
    ASSERT_EQ(24, fb->w);
    EXPECT_EQ(NUV_MapRGB(fb->format, 9, 9, 9), get_pixel(fb, 23, 19));
    NUV_DestroyRenderer(r);
}

}  // namespace
}  // namespace nuv::test
