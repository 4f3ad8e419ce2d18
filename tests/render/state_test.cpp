// Renderer state: logical size and its scale, viewport and clip in logical
// units, blend-mode encoding, and textures held through companions.
#include <cstring>

#include "fixture.h"

namespace {

// Adds nothing to the fixture, from which the renderer, make and error come.
class StateTest : public RecorderTest {};

TEST_F(StateTest, LogicalSizeLetterboxOverscanAndIntegerScaling) {
    // One logical size setup and the scale and viewport it must lead to.
    struct Case {
        const char* mode;  // "NUV_RENDER_LOGICAL_SIZE_MODE", or null
        bool integer;
        float scale;
        NUV_Rect viewport;  // in output pixels
    };
    // The output is 3 times as wide and 2.25 times as high as 640 x 480. Letterbox takes the
    // smaller factor: 640 * 2.25 = 1440, leaving (1920 - 1440) / 2 = 240 on each side. Overscan
    // takes the larger: 480 * 3 = 1440, so y is (1080 - 1440) / 2 = -180. Integer scaling cuts
    // 2.25 down to 2, giving 1280 x 960 at (320, 60).
    const Case cases[] = {
        {nullptr, false, 2.25f, {240, 0, 1440, 1080}},
        {"overscan", false, 3.0f, {0, -180, 1920, 1440}},
        {"1", false, 3.0f, {0, -180, 1920, 1440}},
        {nullptr, true, 2.0f, {320, 60, 1280, 960}},
    };
    for (const Case& c : cases) {
        recorder::Options options;
        options.output_w = 1920;
        options.output_h = 1080;
        make(options);
        // The hint has to be set before the logical size, which is where it takes effect. It is
        // cleared right after the call so that it does not leak into later cases or tests.
        NUV_SetHint("NUV_RENDER_LOGICAL_SIZE_MODE", c.mode);
        NUV_RenderSetIntegerScale(renderer, c.integer);
        ASSERT_EQ(NUV_RenderSetLogicalSize(renderer, 640, 480), 0);
        NUV_SetHint("NUV_RENDER_LOGICAL_SIZE_MODE", nullptr);
        float sx, sy;
        NUV_RenderGetScale(renderer, &sx, &sy);
        EXPECT_FLOAT_EQ(sx, c.scale) << (c.mode ? c.mode : "letterbox");
        EXPECT_FLOAT_EQ(sy, c.scale);
        NUV_RenderFlush(renderer);
        NUV_Rect seen = {};
        // Keeps the last viewport, because an earlier one may have been queued before the logical
        // size was set.
        for (const recorder::Seen& s : recorder::all_seen()) {
            if (s.kind == RENDERCMD_SET_VIEWPORT) seen = s.rect;
        }
        EXPECT_EQ(seen.x, c.viewport.x);
        EXPECT_EQ(seen.y, c.viewport.y);
        EXPECT_EQ(seen.w, c.viewport.w);
        EXPECT_EQ(seen.h, c.viewport.h);
        int lw, lh;
        NUV_RenderGetLogicalSize(renderer, &lw, &lh);
        EXPECT_EQ(lw, 640);
        NUV_Rect logical;
        NUV_RenderGetViewport(renderer, &logical);
        // In logical units the width is 640 in each case, for example 1440 / 2.25 or 1920 / 3.
        EXPECT_EQ(logical.w, int(c.viewport.w / c.scale));
    }
    // Turning it off restores the whole output at scale 1.
    ASSERT_EQ(NUV_RenderSetLogicalSize(renderer, 0, 0), 0);
    NUV_Rect vp;
    NUV_RenderGetViewport(renderer, &vp);
    EXPECT_EQ(vp.x, 0);
    EXPECT_EQ(vp.w, 1920);
}

TEST_F(StateTest, ScaleAloneQueuesNothingAndViewportsReadBackInLogicalUnits) {
    ASSERT_EQ(NUV_RenderSetScale(renderer, 2.0f, 4.0f), 0);
    NUV_RenderFlush(renderer);
    // No entry at all means that the driver's run was not called for an empty queue.
    EXPECT_TRUE(recorder::record().flushes.empty());
    const NUV_Rect vp = {3, 5, 10, 20};
    ASSERT_EQ(NUV_RenderSetViewport(renderer, &vp), 0);
    NUV_RenderFlush(renderer);
    ASSERT_EQ(recorder::record().flushes.at(0).at(0).kind, RENDERCMD_SET_VIEWPORT);
    // The driver receives output pixels: x and w are multiplied by 2, y and h by 4, so (3, 5, 10,
    // 20) becomes (6, 20, 20, 80).
    const NUV_Rect out = recorder::record().flushes[0][0].rect;
    EXPECT_EQ(out.x, 6);
    EXPECT_EQ(out.y, 20);
    EXPECT_EQ(out.w, 20);
    EXPECT_EQ(out.h, 80);
    NUV_Rect back;
    NUV_RenderGetViewport(renderer, &back);
    // Reading back divides by the scale again and must return the caller's numbers exactly.
    EXPECT_EQ(std::memcmp(&back, &vp, sizeof(vp)), 0);
    const NUV_Rect clip = {1, 1, 2, 2};
    NUV_RenderSetClipRect(renderer, &clip);
    NUV_RenderGetClipRect(renderer, &back);
    EXPECT_EQ(std::memcmp(&back, &clip, sizeof(clip)), 0);
    float lx, ly;
    // The viewport's origin in pixels is taken off before the scale: (26 - 6) / 2 = 10 and (100 -
    // 20) / 4 = 20. The way back multiplies first and then adds the origin.
    NUV_RenderWindowToLogical(renderer, 26, 100, &lx, &ly);
    EXPECT_FLOAT_EQ(lx, 10.0f);
    EXPECT_FLOAT_EQ(ly, 20.0f);
    int wx, wy;
    NUV_RenderLogicalToWindow(renderer, 10.0f, 20.0f, &wx, &wy);
    EXPECT_EQ(wx, 26);
    EXPECT_EQ(wy, 100);
}

TEST_F(StateTest, ComposedBlendModesFoldToTheirShortNames) {
    // The six parts handed to NUV_ComposeCustomBlendMode, in its argument order, and the value it
    // must return.
    struct Case {
        NUV_BlendFactor sc, dc;
        NUV_BlendOperation co;
        NUV_BlendFactor sa, da;
        NUV_BlendOperation ao;
        uint32_t mode;
    };
    // The first five combinations match named modes and fold to their small values. The last
    // matches none of them and keeps the long form, which holds all six parts.
    const Case cases[] = {
        {NUV_BLENDFACTOR_ONE, NUV_BLENDFACTOR_ZERO, NUV_BLENDOPERATION_ADD, NUV_BLENDFACTOR_ONE,
         NUV_BLENDFACTOR_ZERO, NUV_BLENDOPERATION_ADD, 0},
        {NUV_BLENDFACTOR_SRC_ALPHA, NUV_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, NUV_BLENDOPERATION_ADD,
         NUV_BLENDFACTOR_ONE, NUV_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, NUV_BLENDOPERATION_ADD, 1},
        {NUV_BLENDFACTOR_SRC_ALPHA, NUV_BLENDFACTOR_ONE, NUV_BLENDOPERATION_ADD,
         NUV_BLENDFACTOR_ZERO, NUV_BLENDFACTOR_ONE, NUV_BLENDOPERATION_ADD, 2},
        {NUV_BLENDFACTOR_ZERO, NUV_BLENDFACTOR_SRC_COLOR, NUV_BLENDOPERATION_ADD,
         NUV_BLENDFACTOR_ZERO, NUV_BLENDFACTOR_ONE, NUV_BLENDOPERATION_ADD, 4},
        {NUV_BLENDFACTOR_DST_COLOR, NUV_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, NUV_BLENDOPERATION_ADD,
         NUV_BLENDFACTOR_ZERO, NUV_BLENDFACTOR_ONE, NUV_BLENDOPERATION_ADD, 8},
        {NUV_BLENDFACTOR_ONE, NUV_BLENDFACTOR_ONE, NUV_BLENDOPERATION_REV_SUBTRACT,
         NUV_BLENDFACTOR_ZERO, NUV_BLENDFACTOR_DST_ALPHA, NUV_BLENDOPERATION_MAXIMUM,
         0x09150223u},
    };
    for (const Case& c : cases) {
        const NUV_BlendMode mode = NUV_ComposeCustomBlendMode(c.sc, c.dc, c.co, c.sa, c.da, c.ao);
        EXPECT_EQ(uint32_t(mode), c.mode);
        // Decomposing gives the six parts back, for short and long forms.
        EXPECT_EQ(nuv::render::GetBlendModeSrcColorFactor(mode), c.sc);
        EXPECT_EQ(nuv::render::GetBlendModeDstColorFactor(mode), c.dc);
        EXPECT_EQ(nuv::render::GetBlendModeColorOperation(mode), c.co);
        EXPECT_EQ(nuv::render::GetBlendModeSrcAlphaFactor(mode), c.sa);
        EXPECT_EQ(nuv::render::GetBlendModeDstAlphaFactor(mode), c.da);
        EXPECT_EQ(nuv::render::GetBlendModeAlphaOperation(mode), c.ao);
    }
    // The recorder has no SupportsBlendMode: only the five named modes.
    EXPECT_EQ(NUV_SetRenderDrawBlendMode(renderer, NUV_BlendMode(0x09150223u)), -1);
    EXPECT_EQ(error(), "That operation is not supported");
    // The named modes are 0, 1, 2, 4 and 8. Three is refused although 1 and 2 are valid by
    // themselves, so the values do not combine as flags.
    EXPECT_EQ(NUV_SetRenderDrawBlendMode(renderer, NUV_BlendMode(3)), -1);
    EXPECT_EQ(NUV_SetRenderDrawBlendMode(renderer, NUV_BLENDMODE_MUL), 0);
}

TEST_F(StateTest, UnlistedFormatsLiveInANativeCompanion) {
    // RGB565 is not in the recorder's list: an RGB888 companion holds it.
    NUV_Texture* texture =
        NUV_CreateTexture(renderer, NUV_PIXELFORMAT_RGB565, NUV_TEXTUREACCESS_STATIC, 2, 2);
    ASSERT_NE(texture, nullptr) << error();
    ASSERT_NE(texture->native, nullptr);
    // RGB565 has no alpha, and RGB888 is the recorder's format without it.
    EXPECT_EQ(texture->native->format, uint32_t(NUV_PIXELFORMAT_RGB888));
    EXPECT_EQ(renderer->textures, texture);
    EXPECT_EQ(texture->next, texture->native) << "the texture stands before its companion";
    // Pure red, green, blue and white in 5-6-5 bits. Two pixels of 2 bytes make the pitch of 4
    // passed below.
    const uint16_t px[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    ASSERT_EQ(NUV_UpdateTexture(texture, nullptr, px, 4), 0);
    void* pixels;
    int pitch;
    // The companion's pixels, read through the recorder's storage.
    NUV_Texture* native = texture->native;
    // Locking is meant for streaming textures, so the access is switched by hand for this look at
    // the pixels and put back afterwards.
    native->access = NUV_TEXTUREACCESS_STREAMING;
    ASSERT_EQ(NUV_LockTexture(native, nullptr, &pixels, &pitch), 0);
    const uint32_t* row0 = static_cast<const uint32_t*>(pixels);
    const uint32_t* row1 = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(pixels) + pitch);
    // Full 5 and 6 bit channels must widen to 255, not to 248 or 252. The mask drops the byte that
    // RGB888 does not use.
    EXPECT_EQ(row0[0] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(row0[1] & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(row1[0] & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(row1[1] & 0xFFFFFF, 0xFFFFFFu);
    NUV_UnlockTexture(native);
    native->access = NUV_TEXTUREACCESS_STATIC;
    // Property calls reach the companion too; copies draw the companion.
    NUV_SetTextureColorMod(texture, 10, 20, 30);
    NUV_SetTextureBlendMode(texture, NUV_BLENDMODE_ADD);
    // Read from the companion directly, since it is the one the driver draws and its settings are
    // what counts in a copy.
    EXPECT_EQ(native->color.g, 20);
    EXPECT_EQ(native->blend_mode, NUV_BLENDMODE_ADD);
    EXPECT_EQ(native->mod_flags, 1);
    ASSERT_EQ(NUV_RenderCopy(renderer, texture, nullptr, nullptr), 0);
    NUV_RenderFlush(renderer);
    EXPECT_EQ(recorder::all_seen().back().texture, native);
    NUV_DestroyTexture(texture);
    // An empty list shows that the companion went together with the texture that owned it.
    EXPECT_EQ(renderer->textures, nullptr);
}

TEST_F(StateTest, StreamingCompanionsStageLockedPixelsUntilUnlock) {
    NUV_Texture* texture =
        NUV_CreateTexture(renderer, NUV_PIXELFORMAT_RGB565, NUV_TEXTUREACCESS_STREAMING, 4, 3);
    ASSERT_NE(texture, nullptr) << error();
    // Counted in the texture's own format: 4 pixels of 2 bytes, not the companion's 4 bytes.
    EXPECT_EQ(texture->pitch, 8);
    const NUV_Rect rect = {1, 1, 2, 2};
    void* pixels;
    int pitch;
    ASSERT_EQ(NUV_LockTexture(texture, &rect, &pixels, &pitch), 0);
    EXPECT_EQ(recorder::count_calls("lock"), 0u) << "locking stages, the companion is untouched";
    for (int y = 0; y < 2; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
        // All six green bits set, which must become 0x00FF00 after conversion.
        row[0] = row[1] = 0x07E0;
    }
    NUV_UnlockTexture(texture);
    // Unlocking converts the staged pixels into the companion, for which it locks the companion
    // once. The "unlock" entry does not match the prefix.
    EXPECT_EQ(recorder::count_calls("lock"), 1u);
    NUV_Texture* native = texture->native;
    // The companion is a streaming texture too, so it can be locked without changing its access.
    ASSERT_EQ(NUV_LockTexture(native, nullptr, &pixels, &pitch), 0);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            const uint32_t v =
                reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch)[x];
            // The locked rectangle covers columns and rows 1 to 2. The pixels around it must still
            // be 0 from creation, so an unlock that shifted or overran the rectangle would fail
            // here.
            const bool inside = x >= 1 && x <= 2 && y >= 1 && y <= 2;
            EXPECT_EQ(v & 0xFFFFFF, inside ? 0x00FF00u : 0u) << x << "," << y;
        }
    }
    NUV_UnlockTexture(native);
    // A target with a companion: the companion is what becomes the target.
    NUV_Texture* target =
        NUV_CreateTexture(renderer, NUV_PIXELFORMAT_RGB565, NUV_TEXTUREACCESS_TARGET, 4, 4);
    ASSERT_EQ(NUV_SetRenderTarget(renderer, target), 0);
    // The getter returns the companion, not the texture that was passed in, so a caller cannot
    // compare it with the original pointer.
    EXPECT_EQ(NUV_GetRenderTarget(renderer), target->native);
    NUV_DestroyTexture(target);
    // Destroying the outer texture must also release the target, or the renderer would keep a
    // pointer to the destroyed companion.
    EXPECT_EQ(NUV_GetRenderTarget(renderer), nullptr);
    NUV_DestroyTexture(texture);
}

TEST_F(StateTest, PartialUpdatesReadTheCallersMatchingPixels) {
    NUV_Texture* texture =
        NUV_CreateTexture(renderer, NUV_PIXELFORMAT_ARGB8888, NUV_TEXTUREACCESS_STREAMING, 4, 4);
    // A 3 x 3 block starting one pixel above and left of the texture: the
    // pixel of the block at (1, 1) must land on the texture's (0, 0).
    uint32_t block[9];
    // Each pixel carries its own index, so a wrong source offset shows which pixel was read
    // instead.
    for (int i = 0; i < 9; ++i) block[i] = 0xFF000000u | uint32_t(i);
    // Clipping leaves 2 x 2 pixels at (0, 0). The source has to move on by the same row and
    // column, 1 * 3 + 1 = 4, which makes block[4] the first pixel used.
    const NUV_Rect rect = {-1, -1, 3, 3};
    ASSERT_EQ(NUV_UpdateTexture(texture, &rect, block, 12), 0);
    void* pixels;
    int pitch;
    ASSERT_EQ(NUV_LockTexture(texture, nullptr, &pixels, &pitch), 0);
    const auto* px = static_cast<const uint32_t*>(pixels);
    EXPECT_EQ(px[0], block[4]);
    EXPECT_EQ(px[1], block[5]);
    // One row down in the texture is one row of three in the block: 4 + 3 = 7. The pitch is in
    // bytes, hence the division.
    EXPECT_EQ(px[pitch / 4], block[7]);
    // Column 2 lies outside the clipped rectangle and keeps its initial zero.
    EXPECT_EQ(px[2], 0u);
    NUV_UnlockTexture(texture);
    NUV_DestroyTexture(texture);
}

TEST_F(StateTest, TexturesFromSurfacesPickAFormatAndKeepTheSurfaceSettings) {
    NUV_Surface* keyed = NUV_CreateRGBSurfaceWithFormat(0, 2, 1, 32, NUV_PIXELFORMAT_RGB888);
    ASSERT_NE(keyed, nullptr);
    // The first pixel equals the colour key set below; the second is an ordinary colour.
    static_cast<uint32_t*>(keyed->pixels)[0] = 0x00FF00FF;
    static_cast<uint32_t*>(keyed->pixels)[1] = 0x00123456;
    NUV_SetColorKey(keyed, 1, 0x00FF00FF);
    NUV_SetSurfaceAlphaMod(keyed, 77);
    NUV_Texture* texture = NUV_CreateTextureFromSurface(renderer, keyed);
    ASSERT_NE(texture, nullptr) << error();
    uint32_t format;
    NUV_QueryTexture(texture, &format, nullptr, nullptr, nullptr);
    // RGB888 is also listed, but it could not hold the transparency that the colour key turns
    // into.
    EXPECT_EQ(format, uint32_t(NUV_PIXELFORMAT_ARGB8888));
    NUV_BlendMode mode;
    NUV_GetTextureBlendMode(texture, &mode);
    // Without blending, the alpha produced from the key would have no effect when drawn.
    EXPECT_EQ(mode, NUV_BLENDMODE_BLEND);
    uint8_t alpha;
    NUV_GetTextureAlphaMod(texture, &alpha);
    EXPECT_EQ(alpha, 77);
    // The keyed pixel became transparent in the conversion.
    texture->access = NUV_TEXTUREACCESS_STREAMING;
    void* pixels;
    int pitch;
    ASSERT_EQ(NUV_LockTexture(texture, nullptr, &pixels, &pitch), 0);
    EXPECT_EQ(static_cast<uint32_t*>(pixels)[0] >> 24, 0u);
    // A pixel that does not match the key becomes fully opaque, so the top byte goes from 00 to
    // FF.
    EXPECT_EQ(static_cast<uint32_t*>(pixels)[1], 0xFF123456u);
    NUV_UnlockTexture(texture);
    NUV_DestroyTexture(texture);
    NUV_FreeSurface(keyed);
    EXPECT_EQ(NUV_CreateTextureFromSurface(renderer, nullptr), nullptr);
    EXPECT_EQ(error(), "Parameter 'NUV_CreateTextureFromSurface(): surface' is invalid");
}

TEST_F(StateTest, DestroyingTheRendererTakesItsTexturesAlong) {
    // One format the recorder lists and one that needs a companion, to cover both kinds of
    // texture.
    for (uint32_t format : {NUV_PIXELFORMAT_ARGB8888, NUV_PIXELFORMAT_RGB565}) {
        ASSERT_NE(NUV_CreateTexture(renderer, format, NUV_TEXTUREACCESS_STREAMING, 8, 8), nullptr);
    }
    NUV_RenderDrawPoint(renderer, 1, 1);  // left queued, never run
    // Two, not three: the RGB565 texture is not created in the driver, but its companion is.
    EXPECT_EQ(recorder::record().textures_live, 2);
    NUV_DestroyRenderer(renderer);
    // Cleared so that the fixture is not left with a pointer to a destroyed renderer.
    renderer = nullptr;
    EXPECT_EQ(recorder::record().textures_live, 0);
    EXPECT_EQ(recorder::record().renderers_live, 0);
    // The queued point is dropped on destruction and not handed to run. The record can still be
    // read, because it lives outside the renderer.
    EXPECT_TRUE(recorder::record().flushes.empty());
}

}  // namespace
