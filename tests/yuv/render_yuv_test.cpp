// YUV textures on the software renderer, which holds no YUV format itself:
// the picture drawn must be the converter's, whichever way the data came in.
#include <gtest/gtest.h>

#include <vector>

#include "NUV_error.h"
#include "NUV_pixels.h"
#include "NUV_render.h"
#include "NUV_surface.h"
#include "NUV_video.h"
#include "yuv/yuv_reference.h"

namespace nuv::test {
namespace {

// Draws a texture of each YUV format in kYuvFormats through a software renderer onto a 10 x 6
// ARGB8888 surface and compares the pixels read back with what NUV_ConvertPixels makes of the same
// bytes. SetUp makes the surface before the renderer that draws into it, and draw() does the copy
// and read-back for each check. A streaming texture is fed by a whole update and later by a lock,
// a fresh static one by separate planes. The pictures must match exactly.
class SoftwareRendererYuv : public ::testing::Test {
protected:
    // Both sides are even, so chroma is exactly 5 x 3 and pitches such as kW / 2 and kW * 2 need
    // no rounding up.
    static constexpr int kW = 10, kH = 6;
    // A fatal failure here makes gtest skip the test body, so the tests can rely on both pointers.
    void SetUp() override {
        target_ = NUV_CreateRGBSurfaceWithFormat(0, kW, kH, 32, NUV_PIXELFORMAT_ARGB8888);
        ASSERT_NE(target_, nullptr);
        renderer_ = NUV_CreateSoftwareRenderer(target_);
        ASSERT_NE(renderer_, nullptr) << NUV_GetError();
    }
    void TearDown() override {
        // The renderer goes first because it draws into the surface.
        NUV_DestroyRenderer(renderer_);
        NUV_FreeSurface(target_);
    }
    // Draws the texture over the whole target and reads it back.
    std::vector<uint32_t> draw(NUV_Texture* texture) {
        std::vector<uint32_t> out(kW * kH);
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
        // be used in a function that returns one.
        EXPECT_EQ(NUV_RenderCopy(renderer_, texture, nullptr, nullptr), 0) << NUV_GetError();
        EXPECT_EQ(NUV_RenderReadPixels(renderer_, nullptr, NUV_PIXELFORMAT_ARGB8888, out.data(),
                                       kW * 4),
                  0)
            << NUV_GetError();
        return out;
    }
    NUV_Surface* target_ = nullptr;
    NUV_Renderer* renderer_ = nullptr;
};

TEST_F(SoftwareRendererYuv, EveryUpdatePathDrawsTheConvertedPicture) {
    std::mt19937 rng(21);
    for (uint32_t format : kYuvFormats) {
        RefYuvImage img(format, kW, kH, ref_packed(format) ? kW * 2 : kW);
        img.fill_random(rng);
        std::vector<uint32_t> want(kW * kH);
        ASSERT_EQ(NUV_ConvertPixels(kW, kH, format, img.bytes.data(), img.pitch,
                                    NUV_PIXELFORMAT_ARGB8888, want.data(), kW * 4),
                  0);
        // Streaming access, since this same texture is locked further down.
        NUV_Texture* texture =
            NUV_CreateTexture(renderer_, format, NUV_TEXTUREACCESS_STREAMING, kW, kH);
        ASSERT_NE(texture, nullptr) << NUV_GetError();
        ASSERT_EQ(NUV_UpdateTexture(texture, nullptr, img.bytes.data(), img.pitch), 0)
            << NUV_GetError();
        EXPECT_EQ(draw(texture), want) << NUV_GetPixelFormatName(format) << " whole update";

        // Separate planes for the planar and semi-planar formats.
        if (ref_planar(format)) {
            std::vector<uint8_t> u, v;
            // One sample per 2 x 2 block, row by row: 15 bytes each for U and V. They are read by
            // name, so YV12 and IYUV use the same argument order although they store the planes
            // differently.
            for (int y = 0; y < kH; y += 2)
                for (int x = 0; x < kW; x += 2) u.push_back(img.U(x, y)), v.push_back(img.V(x, y));
            NUV_Texture* fresh = NUV_CreateTexture(renderer_, format, NUV_TEXTUREACCESS_STATIC, kW, kH);
            ASSERT_EQ(NUV_UpdateYUVTexture(fresh, nullptr, img.bytes.data(), kW, u.data(), kW / 2,
                                           v.data(), kW / 2),
                      0)
                << NUV_GetError();
            EXPECT_EQ(draw(fresh), want) << NUV_GetPixelFormatName(format) << " planes";
            NUV_DestroyTexture(fresh);
        } else if (!ref_packed(format)) {
            NUV_Texture* fresh = NUV_CreateTexture(renderer_, format, NUV_TEXTUREACCESS_STATIC, kW, kH);
            // The interleaved plane starts after 60 luma bytes, and its five pairs also take 10
            // bytes a row. The bytes keep the format's own pair order, so NV21 needs no swap here.
            ASSERT_EQ(NUV_UpdateNVTexture(fresh, nullptr, img.bytes.data(), kW,
                                          img.bytes.data() + kW * kH, kW),
                      0)
                << NUV_GetError();
            EXPECT_EQ(draw(fresh), want) << NUV_GetPixelFormatName(format) << " planes";
            NUV_DestroyTexture(fresh);
        }

        // A lock writes through the texture's own memory; unlock converts.
        void* pixels = nullptr;
        int pitch = 0;
        ASSERT_EQ(NUV_LockTexture(texture, nullptr, &pixels, &pitch), 0) << NUV_GetError();
        auto* bytes = static_cast<uint8_t*>(pixels);
        for (int y = 0; y < kH; ++y) {
            for (int i = 0; i < (ref_packed(format) ? kW * 2 : kW); ++i) {
                // 255 - b never equals b, so each byte written differs from the earlier update and
                // a stale picture cannot pass.
                bytes[y * pitch + i] = uint8_t(255 - img.bytes[size_t(y) * img.pitch + i]);
            }
        }
        NUV_UnlockTexture(texture);
        RefYuvImage inverted = img;
        for (int y = 0; y < kH; ++y)
            for (int i = 0; i < (ref_packed(format) ? kW * 2 : kW); ++i)
                inverted.bytes[size_t(y) * img.pitch + i] = uint8_t(255 - img.bytes[size_t(y) * img.pitch + i]);
        if (!ref_packed(format)) {  // the lock covers every plane
            const size_t chroma = img.bytes.size() - size_t(kW) * kH;
            for (size_t i = 0; i < chroma; ++i) bytes[size_t(kW) * kH + i] = uint8_t(255 - img.bytes[size_t(kW) * kH + i]);
            for (size_t i = 0; i < chroma; ++i)
                inverted.bytes[size_t(kW) * kH + i] = uint8_t(255 - img.bytes[size_t(kW) * kH + i]);
            ASSERT_EQ(NUV_LockTexture(texture, nullptr, &pixels, &pitch), 0);
            NUV_UnlockTexture(texture);
        }
        ASSERT_EQ(NUV_ConvertPixels(kW, kH, format, inverted.bytes.data(), inverted.pitch,
                                    NUV_PIXELFORMAT_ARGB8888, want.data(), kW * 4),
                  0);
        EXPECT_EQ(draw(texture), want) << NUV_GetPixelFormatName(format) << " lock";
        NUV_DestroyTexture(texture);
    }
}

}  // namespace
}  // namespace nuv::test
