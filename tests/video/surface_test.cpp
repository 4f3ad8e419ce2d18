// Surface creation, bad input, settings and the clipping of both blit
// levels. The clipping tests install a recording blit function in the
// source's mapping so that they see exactly the rectangles handed down.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "NUV.h"
#include "video/surface_internal.h"

namespace {

using namespace nuv::video;

// Gives up one reference when the pointer goes out of scope. A test that changes refcount or sets
// NUV_SURFACE_DONTFREE has to undo it first, or this last call won't release the surface.
struct SurfaceDeleter {
    void operator()(NUV_Surface* s) const { NUV_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<NUV_Surface, SurfaceDeleter>;

// A refused creation yields an empty pointer, so a test should assert on it before reading fields.
SurfacePtr make(int w, int h, uint32_t format = NUV_PIXELFORMAT_ARGB8888) {
    return SurfacePtr(NUV_CreateRGBSurfaceWithFormat(0, w, h, 0, format));
}

TEST(SurfaceTest, CreationRefusesBadInputWithTheDocumentedError) {
    struct Case {
        int w, h;
        uint32_t format;
        const char* error;
    };
    // At 4 bytes per pixel, INT_MAX / 2 columns need 4294967292 bytes, which still fits 32
    // unsigned bits but not a signed pitch. A 65536 by 65536 surface has a harmless pitch of
    // 262144, yet needs 2^34 bytes in total.
    const Case cases[] = {
        {-1, 4, NUV_PIXELFORMAT_ARGB8888, "Parameter 'width' is invalid"},
        {4, -1, NUV_PIXELFORMAT_ARGB8888, "Parameter 'height' is invalid"},
        {4, 4, NUV_PIXELFORMAT_YV12, "invalid format"},
        // Pitch beyond 0x7FFFFFFF, and a pitch that overflows 32 bits.
        {INT_MAX / 2, 1, NUV_PIXELFORMAT_ARGB8888, "Out of memory"},
        {INT_MAX, 1, NUV_PIXELFORMAT_ARGB8888, "Out of memory"},
        {INT_MAX, 1, NUV_PIXELFORMAT_RGB24, "Out of memory"},
        // Height times pitch overflows 32 bits.
        {65536, 65536, NUV_PIXELFORMAT_ARGB8888, "Out of memory"},
        {4, 4, 0x16902004, "Unknown pixel format"},
        // Indexed with 255 bits per pixel: no palette size to shift out.
        {4, 4, 0x1300FF01, "Unknown pixel format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " " << std::hex << c.format);
        // Clears the message of the previous case, since several cases expect the same text.
        NUV_ClearError();
        EXPECT_EQ(NUV_CreateRGBSurfaceWithFormat(0, c.w, c.h, 32, c.format), nullptr);
        EXPECT_STREQ(NUV_GetError(), c.error);
    }
    // Four identical masks describe no known pixel layout, so the lookup by masks has to fail as
    // well.
    EXPECT_EQ(NUV_CreateRGBSurface(0, 4, 4, 32, 0xFF, 0xFF, 0xFF, 0xFF), nullptr);
    EXPECT_STREQ(NUV_GetError(), "Unknown pixel format");
    // All bits set is the return value for a pitch that doesn't fit; INT_MAX pixels of 4 bytes
    // don't.
    EXPECT_EQ(SurfacePitch(NUV_PIXELFORMAT_ARGB8888, INT_MAX, false), 0xFFFFFFFFu);
    // With true the result is the bare row size, with false it is rounded up to a multiple of 4.
    // Nine 1-bit pixels need 2 bytes and are padded to 4; five 3-byte pixels need 15 and are
    // padded to 16.
    EXPECT_EQ(SurfacePitch(NUV_PIXELFORMAT_INDEX1MSB, 9, true), 2u);
    EXPECT_EQ(SurfacePitch(NUV_PIXELFORMAT_INDEX1MSB, 9, false), 4u);
    EXPECT_EQ(SurfacePitch(NUV_PIXELFORMAT_RGB24, 5, false), 16u);
    // Three YUY2 pixels count as 2 bytes each, without rounding up to a whole pixel pair.
    EXPECT_EQ(SurfacePitch(NUV_PIXELFORMAT_YUY2, 3, true), 6u);
}

TEST(SurfaceTest, CallerPixelsNeedAPossiblePitch) {
    // 256 bytes are exactly 8 rows of 8 four-byte pixels. The surfaces only borrow this memory, so
    // it has to live longer than they do.
    std::vector<uint8_t> buffer(64 * 4);
    struct Case {
        int w, h, pitch;
        const char* error;  // null: accepted
    };
    // A row of 8 pixels takes 32 bytes, so 31 is one short. Pitch 0 is accepted and stored
    // unchanged, while a negative pitch is refused even if its size would be enough.
    const Case cases[] = {
        {8, 8, 32, nullptr},  {8, 8, 0, nullptr},
        {8, 8, 31, "Parameter 'pitch' is invalid"},
        {8, 8, -32, "Parameter 'pitch' is invalid"},
        {-8, 8, 32, "Parameter 'width' is invalid"},
        {8, -8, 32, "Parameter 'height' is invalid"},
        // The minimal pitch of this width does not fit 32 bits.
        {INT_MAX, 1, INT_MAX, "Parameter 'pitch' is invalid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " pitch " << c.pitch);
        NUV_ClearError();
        SurfacePtr s(NUV_CreateRGBSurfaceWithFormatFrom(buffer.data(), c.w, c.h, 32, c.pitch,
                                                        NUV_PIXELFORMAT_ARGB8888));
        if (!c.error) {
            ASSERT_NE(s, nullptr);
            EXPECT_TRUE(s->flags & NUV_SURFACE_PREALLOCATED);
            // The surface must use the caller's buffer itself, not a copy of it.
            EXPECT_EQ(s->pixels, buffer.data());
            // A new surface starts with a clip rectangle that covers its whole width.
            EXPECT_EQ(s->clip_rect.w, c.w);
            EXPECT_EQ(s->pitch, c.pitch);
        } else {
            EXPECT_EQ(s, nullptr);
            EXPECT_STREQ(NUV_GetError(), c.error);
        }
    }
    EXPECT_EQ(NUV_CreateRGBSurfaceWithFormatFrom(buffer.data(), 2, 2, 0, 8, NUV_PIXELFORMAT_NV12),
              nullptr);
    EXPECT_STREQ(NUV_GetError(), "invalid format");
    // A pitch one byte short of a 3-byte row is refused, the exact row is not.
    EXPECT_EQ(NUV_CreateRGBSurfaceFrom(buffer.data(), 5, 2, 24, 14, 0xFF, 0xFF00, 0xFF0000, 0),
              nullptr);
    // Five 3-byte pixels fill 15 bytes. Caller memory need not follow the 4-byte rounding that
    // SurfacePitch applies when asked for a padded row.
    SurfacePtr exact(
        NUV_CreateRGBSurfaceFrom(buffer.data(), 5, 2, 24, 15, 0xFF, 0xFF00, 0xFF0000, 0));
    ASSERT_NE(exact, nullptr);
    EXPECT_EQ(exact->format->format, uint32_t(NUV_PIXELFORMAT_RGB24));
    // An indexed buffer still gets its palette.
    SurfacePtr indexed(
        NUV_CreateRGBSurfaceWithFormatFrom(buffer.data(), 8, 8, 8, 8, NUV_PIXELFORMAT_INDEX8));
    ASSERT_NE(indexed, nullptr);
    ASSERT_NE(indexed->format->palette, nullptr);
    EXPECT_EQ(indexed->format->palette->ncolors, 256);
}

TEST(SurfaceTest, NewSurfacesHaveTheirDefaults) {
    // A surface of zero size is valid: it has no pixel memory, and filling it succeeds without
    // doing anything.
    SurfacePtr empty = make(0, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->pixels, nullptr);
    EXPECT_EQ(NUV_FillRect(empty.get(), nullptr, 1), 0);

    // A 1-bit format gets a palette of two entries, index 0 opaque white and index 1 opaque black.
    // The explicit length in memcmp matters because the second literal contains zero bytes.
    SurfacePtr bits = make(3, 1, NUV_PIXELFORMAT_INDEX1MSB);
    ASSERT_NE(bits, nullptr);
    const NUV_Palette* two = bits->format->palette;
    ASSERT_NE(two, nullptr);
    ASSERT_EQ(two->ncolors, 2);
    EXPECT_EQ(std::memcmp(&two->colors[0], "\xFF\xFF\xFF\xFF", 4), 0);
    EXPECT_EQ(std::memcmp(&two->colors[1], "\x00\x00\x00\xFF", 4), 0);
    // The palette was made for this surface, which holds the one reference to it.
    EXPECT_EQ(two->refcount, 1);

    SurfacePtr argb = make(5, 3);
    ASSERT_NE(argb, nullptr);
    // Five 4-byte pixels make 20 bytes, already a multiple of 4, so the row has no padding. The
    // loop over 15 pixels below depends on that.
    EXPECT_EQ(argb->pitch, 20);
    EXPECT_EQ(argb->refcount, 1);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(argb->pixels) % 16, 0u);
    EXPECT_TRUE(argb->flags & NUV_SURFACE_SIMD_ALIGNED);
    NUV_BlendMode mode;
    NUV_GetSurfaceBlendMode(argb.get(), &mode);
    // A format with alpha starts in blend mode; RGB888, which has none, starts with blending off.
    EXPECT_EQ(mode, NUV_BLENDMODE_BLEND);
    SurfacePtr rgb = make(5, 3, NUV_PIXELFORMAT_RGB888);
    NUV_GetSurfaceBlendMode(rgb.get(), &mode);
    EXPECT_EQ(mode, NUV_BLENDMODE_NONE);
    for (int i = 0; i < 15; ++i) ASSERT_EQ(static_cast<uint32_t*>(argb->pixels)[i], 0u);

    // Extra references keep the surface alive through one free.
    ++argb->refcount;
    // The count goes from 2 to 1 and the surface stays usable, so reading it afterwards is valid.
    NUV_FreeSurface(argb.get());
    EXPECT_EQ(argb->refcount, 1);
    // With this flag set a free changes nothing, not even the count.
    argb->flags |= NUV_SURFACE_DONTFREE;
    NUV_FreeSurface(argb.get());
    EXPECT_EQ(argb->refcount, 1);
    // Must be cleared before the end of the test, or the free done by SurfacePtr would be ignored
    // too and the surface would leak.
    argb->flags &= ~NUV_SURFACE_DONTFREE;
}

TEST(SurfaceTest, SettersAndGetters) {
    SurfacePtr s = make(4, 4);
    uint8_t r, g, b, a;
    // One channel below 255 is enough to set the modulate flag. Setting all three back to 255
    // clears it, so a neutral colour costs no modulation in a blit.
    ASSERT_EQ(NUV_SetSurfaceColorMod(s.get(), 255, 10, 255), 0);
    EXPECT_TRUE(s->map->info.flags & BLIT_MODULATE_COLOR);
    NUV_GetSurfaceColorMod(s.get(), &r, &g, &b);
    EXPECT_EQ(g, 10);
    NUV_SetSurfaceColorMod(s.get(), 255, 255, 255);
    EXPECT_FALSE(s->map->info.flags & BLIT_MODULATE_COLOR);
    NUV_SetSurfaceAlphaMod(s.get(), 3);
    NUV_GetSurfaceAlphaMod(s.get(), &a);
    EXPECT_EQ(a, 3);
    EXPECT_TRUE(s->map->info.flags & BLIT_MODULATE_ALPHA);

    NUV_BlendMode mode;
    EXPECT_EQ(NUV_SetSurfaceBlendMode(s.get(), NUV_BLENDMODE_MUL), 0);
    NUV_GetSurfaceBlendMode(s.get(), &mode);
    EXPECT_EQ(mode, NUV_BLENDMODE_MUL);
    // An unknown mode returns -1 but still changes the state: the earlier MUL is replaced by NONE,
    // not kept.
    EXPECT_EQ(NUV_SetSurfaceBlendMode(s.get(), NUV_BlendMode(3)), -1);
    EXPECT_STREQ(NUV_GetError(), "That operation is not supported");
    NUV_GetSurfaceBlendMode(s.get(), &mode);
    EXPECT_EQ(mode, NUV_BLENDMODE_NONE);

    uint32_t key = 0;
    EXPECT_FALSE(NUV_HasColorKey(s.get()));
    EXPECT_EQ(NUV_GetColorKey(s.get(), &key), -1);
    EXPECT_STREQ(NUV_GetError(), "Surface doesn't have a colorkey");
    // NUV_SURFACE_RLE as the flag argument switches on both the colour key and RLE, which the next
    // two checks confirm.
    EXPECT_EQ(NUV_SetColorKey(s.get(), NUV_SURFACE_RLE, 0x123), 0);
    EXPECT_TRUE(NUV_HasColorKey(s.get()));
    EXPECT_TRUE(NUV_HasSurfaceRLE(s.get()));
    NUV_GetColorKey(s.get(), &key);
    EXPECT_EQ(key, 0x123u);
    NUV_SetColorKey(s.get(), 0, 0);
    EXPECT_FALSE(NUV_HasColorKey(s.get()));
    // RLE has a switch of its own, separate from removing the key.
    NUV_SetSurfaceRLE(s.get(), 0);
    EXPECT_FALSE(NUV_HasSurfaceRLE(s.get()));

    SurfacePtr indexed = make(4, 4, NUV_PIXELFORMAT_INDEX4MSB);
    // A 4-bit format has 16 palette entries, so 15 is the highest valid key and 16 is refused.
    EXPECT_EQ(NUV_SetColorKey(indexed.get(), 1, 16), -1);
    EXPECT_STREQ(NUV_GetError(), "Parameter 'key' is invalid");
    EXPECT_EQ(NUV_SetColorKey(indexed.get(), 1, 15), 0);

    // Null surfaces: -1 and no crash everywhere.
    EXPECT_EQ(NUV_SetSurfaceColorMod(nullptr, 1, 1, 1), -1);
    EXPECT_EQ(NUV_GetSurfaceAlphaMod(nullptr, &a), -1);
    EXPECT_EQ(NUV_SetSurfaceBlendMode(nullptr, NUV_BLENDMODE_NONE), -1);
    EXPECT_EQ(NUV_SetSurfaceRLE(nullptr, 1), -1);
    EXPECT_FALSE(NUV_HasSurfaceRLE(nullptr));
    EXPECT_FALSE(NUV_HasColorKey(nullptr));
    EXPECT_EQ(NUV_SetColorKey(nullptr, 1, 0), -1);
    EXPECT_EQ(NUV_SetSurfacePalette(nullptr, nullptr), -1);
    EXPECT_STREQ(NUV_GetError(), "Parameter 'NUV_SetSurfacePalette(): surface' is invalid");
    EXPECT_FALSE(NUV_SetClipRect(nullptr, nullptr));
    EXPECT_EQ(NUV_LockSurface(nullptr), -1);
    NUV_UnlockSurface(nullptr);
    NUV_FreeSurface(nullptr);

    // The clip is intersected with the 4 by 4 surface: columns -2 to 1 become 0 to 1, and rows 1
    // to 10 become 1 to 3.
    NUV_Rect clip{-2, 1, 4, 10};
    EXPECT_TRUE(NUV_SetClipRect(s.get(), &clip));
    NUV_Rect got{};
    NUV_GetClipRect(s.get(), &got);
    EXPECT_TRUE(got.x == 0 && got.y == 1 && got.w == 2 && got.h == 3);
    NUV_Rect outside{10, 10, 2, 2};
    EXPECT_FALSE(NUV_SetClipRect(s.get(), &outside));

    EXPECT_EQ(NUV_LockSurface(s.get()), 0);
    EXPECT_EQ(s->locked, 1);
    NUV_UnlockSurface(s.get());
    // One unlock more than there were locks; the count must stop at 0 and not go negative.
    NUV_UnlockSurface(s.get());
    EXPECT_EQ(s->locked, 0);
}

// Records the rectangles that reach the lower level.
struct Recorder {
    // Static because the mapping holds a plain function pointer with no room for an object. Only
    // the last call is remembered, so a test checks calls before it trusts these rectangles.
    static inline NUV_Rect src, dst;
    static inline int calls = 0;
    // Copies the rectangles, since the pointers may refer to locals of the calling blit. It
    // touches no pixels and reports success.
    static int blit(NUV_Surface*, NUV_Rect* s, NUV_Surface*, NUV_Rect* d) {
        src = *s, dst = *d;
        ++calls;
        return 0;
    }
    // Make the mapping look valid for dst so that no rebuild happens.
    // Linked into the destination's list as a built mapping would be.
    static void install(NUV_Surface* from, NUV_Surface* to) {
        // Drops any earlier mapping first, because the tests install repeatedly for the same pair
        // of surfaces.
        InvalidateBlitMapping(from->map);
        from->map->dst = to;
        // ASSERT_EQ returns from the enclosing function, so install has to be void. A failure here
        // ends install but not the test that called it.
        ASSERT_EQ(nuv::list_add(blit_targets(to), from->map), 0);
        from->map->blit = &Recorder::blit;
        // Each case starts counting from zero.
        calls = 0;
    }
};

bool same(const NUV_Rect& a, const NUV_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

TEST(BlitClipTest, UpperBlitClipsSourceAndDestination) {
    SurfacePtr src = make(20, 20, NUV_PIXELFORMAT_RGB888);
    SurfacePtr dst = make(30, 30, NUV_PIXELFORMAT_RGB888);
    struct Case {
        NUV_Rect srcrect, dstrect, clip;
        NUV_Rect want_src, want_dst;  // w 0: nothing reaches the lower level
    };
    // In the first case the source loses 5 columns on the left, so the destination moves right by
    // 5 and both end up 5 wide. In the third, a destination x of -4 moves the source start to 4,
    // and only 5 rows remain below row 25. The size in dstrect plays no part; the source rectangle
    // sets it.
    const Case cases[] = {
        {{-5, 0, 10, 10}, {0, 0, 0, 0}, {0, 0, 30, 30}, {0, 0, 5, 10}, {5, 0, 5, 10}},
        {{15, 15, 10, 10}, {2, 3, 0, 0}, {0, 0, 30, 30}, {15, 15, 5, 5}, {2, 3, 5, 5}},
        {{0, 0, 20, 20}, {-4, 25, 0, 0}, {0, 0, 30, 30}, {4, 0, 16, 5}, {0, 25, 16, 5}},
        {{0, 0, 20, 20}, {0, 0, 0, 0}, {10, 12, 5, 3}, {10, 12, 5, 3}, {10, 12, 5, 3}},
        {{0, 0, 20, 20}, {40, 40, 0, 0}, {0, 0, 30, 30}, {0, 0, 0, 0}, {40, 40, 0, 0}},
        {{0, 0, 20, 20}, {INT_MAX - 3, INT_MIN + 2, 0, 0}, {0, 0, 30, 30}, {0, 0, 0, 0},
         {INT_MAX - 3, INT_MIN + 2, 0, 0}},
        {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0, 0, 0}, {0, 0, 30, 30}, {0, 0, 0, 0},
         {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.srcrect.x << "," << c.srcrect.y << " -> "
                                        << c.dstrect.x << "," << c.dstrect.y);
        NUV_SetClipRect(dst.get(), &c.clip);
        Recorder::install(src.get(), dst.get());
        // The blit writes the clipped rectangle back through this pointer, so it gets a copy of
        // the case's value.
        NUV_Rect d = c.dstrect;
        ASSERT_EQ(NUV_UpperBlit(src.get(), &c.srcrect, dst.get(), &d), 0);
        // Being clipped away completely is a success: the blit returns 0, never calls the lower
        // level and reports a zero size to the caller.
        if (c.want_dst.w == 0) {
            EXPECT_EQ(Recorder::calls, 0);
            EXPECT_EQ(d.w, 0);
            EXPECT_EQ(d.h, 0);
            continue;
        }
        ASSERT_EQ(Recorder::calls, 1);
        EXPECT_TRUE(same(Recorder::src, c.want_src));
        EXPECT_TRUE(same(Recorder::dst, c.want_dst));
        EXPECT_TRUE(same(d, c.want_dst));
    }
    EXPECT_EQ(NUV_UpperBlit(nullptr, nullptr, dst.get(), nullptr), -1);
    EXPECT_STREQ(NUV_GetError(), "Parameter 'NUV_UpperBlit(): src/dst' is invalid");
    // Locking just one of the two surfaces is enough for the blit to be refused.
    NUV_LockSurface(dst.get());
    EXPECT_EQ(NUV_UpperBlit(src.get(), nullptr, dst.get(), nullptr), -1);
    EXPECT_STREQ(NUV_GetError(), "Surfaces must not be locked during blit");
    NUV_UnlockSurface(dst.get());
}

TEST(BlitClipTest, ScaledBlitClipsInFloatingPoint) {
    SurfacePtr src = make(10, 10, NUV_PIXELFORMAT_RGB888);
    SurfacePtr dst = make(40, 40, NUV_PIXELFORMAT_RGB888);
    // Colour modulation makes the source not plain, so the scaled blit goes
    // through the (recorded) lower level instead of the stretcher.
    NUV_SetSurfaceColorMod(src.get(), 1, 2, 3);
    struct Case {
        NUV_Rect srcrect, dstrect, clip, want_src, want_dst;
    };
    // Clipping on one side is carried over by the scale. In the second case the scale is 2, so 2
    // missing source columns move the destination by 4. In the last it is 4, so the clip from 8 to
    // 16 selects source pixels 2 and 3.
    const Case cases[] = {
        {{0, 0, 10, 10}, {0, 0, 20, 20}, {0, 0, 40, 40}, {0, 0, 10, 10}, {0, 0, 20, 20}},
        {{-2, 0, 10, 10}, {0, 0, 20, 20}, {0, 0, 40, 40}, {0, 0, 8, 10}, {4, 0, 16, 20}},
        {{0, 0, 10, 10}, {-10, 30, 20, 20}, {0, 0, 40, 40}, {5, 0, 5, 5}, {0, 30, 10, 10}},
        {{0, 0, 10, 10}, {0, 0, 40, 40}, {8, 8, 8, 8}, {2, 2, 2, 2}, {8, 8, 8, 8}},
    };
    for (const Case& c : cases) {
        NUV_SetClipRect(dst.get(), &c.clip);
        // Already scaled once, so the mapping stays valid for the recorder.
        src->map->info.flags |= BLIT_NEAREST;
        Recorder::install(src.get(), dst.get());
        NUV_Rect d = c.dstrect;
        ASSERT_EQ(NUV_UpperBlitScaled(src.get(), &c.srcrect, dst.get(), &d), 0);
        ASSERT_EQ(Recorder::calls, 1);
        EXPECT_TRUE(same(Recorder::src, c.want_src))
            << Recorder::src.x << "," << Recorder::src.y << " " << Recorder::src.w << "x"
            << Recorder::src.h;
        EXPECT_TRUE(same(d, c.want_dst)) << d.x << "," << d.y << " " << d.w << "x" << d.h;
        // The scaled blit must leave the flag set; the plain blit that follows has to clear it.
        EXPECT_TRUE(src->map->info.flags & BLIT_NEAREST);
        // An unscaled blit turns the scaled flag off again.
        NUV_UpperBlit(src.get(), nullptr, dst.get(), nullptr);
        EXPECT_FALSE(src->map->info.flags & BLIT_NEAREST);
    }
    SurfacePtr huge = make(70000, 1, NUV_PIXELFORMAT_RGB888);
    // Resets the clip to the whole surface. The last case left it at 8 to 16, which would exclude
    // the 4 by 4 rectangle at the origin.
    NUV_SetClipRect(dst.get(), nullptr);
    NUV_Rect big_src{0, 0, 70000, 1}, d{0, 0, 4, 4};
    EXPECT_EQ(NUV_UpperBlitScaled(huge.get(), &big_src, dst.get(), &d), -1);
    EXPECT_STREQ(NUV_GetError(), "Size too large for scaling");
}

TEST(BlitClipTest, CallerSurfacesWithoutPixelsAreRefused) {
    // Creating a surface around a null pointer succeeds; the refusal comes only when a blit,
    // conversion or stretch needs the pixels.
    SurfacePtr none(
        NUV_CreateRGBSurfaceWithFormatFrom(nullptr, 8, 8, 32, 32, NUV_PIXELFORMAT_ARGB8888));
    SurfacePtr real = make(8, 8);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(NUV_UpperBlit(none.get(), nullptr, real.get(), nullptr), -1);
    EXPECT_STREQ(NUV_GetError(), "Surface has no pixels");
    // The same check applies to the destination, so both argument orders are tried.
    EXPECT_EQ(NUV_UpperBlit(real.get(), nullptr, none.get(), nullptr), -1);
    EXPECT_EQ(NUV_ConvertSurfaceFormat(none.get(), NUV_PIXELFORMAT_RGB565, 0), nullptr);
    EXPECT_EQ(NUV_SoftStretch(none.get(), nullptr, real.get(), nullptr), -1);
}

TEST(BlitClipTest, FreeingADestinationDetachesMappings) {
    SurfacePtr src = make(4, 4, NUV_PIXELFORMAT_RGB888);
    // A raw pointer because the test frees this surface itself; a SurfacePtr would free it a
    // second time.
    NUV_Surface* dst = NUV_CreateRGBSurfaceWithFormat(0, 4, 4, 0, NUV_PIXELFORMAT_RGB888);
    // The mapping is linked by hand in both directions, from source to destination and into the
    // destination's list, so no blit has to run.
    src->map->dst = dst;
    ASSERT_EQ(nuv::list_add(blit_targets(dst), src->map), 0);
    NUV_FreeSurface(dst);
    // Otherwise the source, which lives on, would keep a pointer to freed memory.
    EXPECT_EQ(src->map->dst, nullptr);
}

}  // namespace
