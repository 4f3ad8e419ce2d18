// Bad input: dead or foreign handles, absurd sizes, non-finite coordinates
// and negative counts fail with their documented errors or do nothing.
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "fixture.h"

namespace {

// Makes bad calls on purpose and compares both the result and the text NUV_GetError gives
// afterwards. Several tests keep their calls as lambdas in a table and run them in one loop, so a
// failure names its row by index, name or size. Where a refused draw must also leave no trace, the
// test flushes and then looks at what the recorder saw. The fixture gives each test a fresh
// renderer and checks at the end that no texture is left alive, so whatever a test creates must be
// gone by then, by hand or along with its renderer.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

class ErrorsTest : public RecorderTest {};

// Several rows pass other bad arguments besides the renderer, such as null pixels with a pitch of
// 0 for NUV_RenderReadPixels. The expected text still names the renderer, so that check has to
// stay ahead of the other argument checks in each call.
TEST_F(ErrorsTest, NullRendererIsRejectedByEveryCall) {
    NUV_Rect rect = {0, 0, 1, 1};
    NUV_Point point = {0, 0};
    // Only its address is used, to give the getter non-null outputs; a refused call has no need to
    // write it.
    uint8_t r;
    const std::function<int()> calls[] = {
        [] { return NUV_RenderClear(nullptr); },
        [] { return NUV_RenderDrawPoint(nullptr, 0, 0); },
        [&] { return NUV_RenderDrawPoints(nullptr, &point, 1); },
        [] { return NUV_RenderDrawLine(nullptr, 0, 0, 1, 1); },
        [&] { return NUV_RenderDrawRect(nullptr, &rect); },
        [&] { return NUV_RenderFillRect(nullptr, &rect); },
        [&] { return NUV_RenderFillRects(nullptr, &rect, 1); },
        [] { return NUV_RenderCopy(nullptr, nullptr, nullptr, nullptr); },
        [] { return NUV_RenderFlush(nullptr); },
        [] { return NUV_SetRenderDrawColor(nullptr, 1, 2, 3, 4); },
        [&] { return NUV_GetRenderDrawColor(nullptr, &r, &r, &r, &r); },
        [] { return NUV_SetRenderDrawBlendMode(nullptr, NUV_BLENDMODE_BLEND); },
        [&] { return NUV_RenderSetViewport(nullptr, &rect); },
        [&] { return NUV_RenderSetClipRect(nullptr, &rect); },
        [] { return NUV_RenderSetScale(nullptr, 1.0f, 1.0f); },
        [] { return NUV_RenderSetLogicalSize(nullptr, 10, 10); },
        [] { return NUV_SetRenderTarget(nullptr, nullptr); },
        [] { return NUV_GetRendererOutputSize(nullptr, nullptr, nullptr); },
        [] { return NUV_RenderSetVSync(nullptr, 1); },
        [] { return NUV_RenderReadPixels(nullptr, nullptr, 0, nullptr, 0); },
        [] { return NUV_RenderGeometryRaw(nullptr, nullptr, nullptr, 0, nullptr, 0, nullptr, 0,
                                          3, nullptr, 0, 0); },
    };
    for (size_t i = 0; i < std::size(calls); ++i) {
        // Each row expects the same text, so without this reset the message left by one call would
        // satisfy the check for the next.
        NUV_ClearError();
        EXPECT_EQ(calls[i](), -1) << "call " << i;
        EXPECT_EQ(error(), "Parameter 'renderer' is invalid") << "call " << i;
    }
    // These calls do not return an int status, so they can't sit in the table. For the last three,
    // getting through without a crash is the whole check.
    EXPECT_EQ(NUV_CreateTexture(nullptr, 0, 0, 1, 1), nullptr);
    EXPECT_EQ(NUV_GetRenderTarget(nullptr), nullptr);
    EXPECT_FALSE(NUV_RenderTargetSupported(nullptr));
    NUV_RenderPresent(nullptr);
    NUV_DestroyRenderer(nullptr);
    NUV_RenderGetViewport(nullptr, &rect);
}

TEST_F(ErrorsTest, DeadTexturesAreRejected) {
    // A record whose tag was cleared, as destruction leaves it.
    NUV_Texture dead;
    std::memset(&dead, 0, sizeof(dead));
    // With a real renderer in the record, a refusal has to come from the cleared tag and not from
    // a null renderer pointer.
    dead.renderer = renderer;
    uint8_t a;
    void* pixels;
    int pitch;
    uint32_t px = 0;
    const std::function<int(NUV_Texture*)> calls[] = {
        [](NUV_Texture* t) { return NUV_QueryTexture(t, nullptr, nullptr, nullptr, nullptr); },
        [](NUV_Texture* t) { return NUV_SetTextureColorMod(t, 1, 2, 3); },
        [&](NUV_Texture* t) { return NUV_GetTextureAlphaMod(t, &a); },
        [](NUV_Texture* t) { return NUV_SetTextureBlendMode(t, NUV_BLENDMODE_ADD); },
        [](NUV_Texture* t) { return NUV_SetTextureScaleMode(t, NUV_ScaleModeLinear); },
        [&](NUV_Texture* t) { return NUV_UpdateTexture(t, nullptr, &px, 4); },
        [&](NUV_Texture* t) { return NUV_LockTexture(t, nullptr, &pixels, &pitch); },
        [this](NUV_Texture* t) { return NUV_RenderCopy(renderer, t, nullptr, nullptr); },
        [](NUV_Texture* t) { return NUV_GL_BindTexture(t, nullptr, nullptr); },
    };
    // Runs the table twice, once with a null handle and once with the cleared record; both must
    // give the same result and text. The cast is needed because a braced list in a range-for must
    // have a single element type.
    for (NUV_Texture* t : {static_cast<NUV_Texture*>(nullptr), &dead}) {
        for (size_t i = 0; i < std::size(calls); ++i) {
            NUV_ClearError();
            EXPECT_EQ(calls[i](t), -1) << "call " << i;
            EXPECT_EQ(error(), "Parameter 'texture' is invalid") << "call " << i;
        }
    }
    // Kept out of the table because a null target is a valid request there: it selects the window.
    EXPECT_EQ(NUV_SetRenderTarget(renderer, &dead), -1);
    EXPECT_EQ(error(), "Parameter 'texture' is invalid");
    // The record lives on the stack, so destroying it must stop at the tag check and not try to
    // free it.
    NUV_DestroyTexture(&dead);
    NUV_UnlockTexture(&dead);
    EXPECT_EQ(NUV_GetTextureUserData(&dead), nullptr);
}

TEST_F(ErrorsTest, TexturesOfAnotherRendererAreRefused) {
    // The fixture tears down only its own renderer, so this second one is the test's to destroy.
    NUV_Renderer* other = recorder::make_renderer();
    ASSERT_NE(other, nullptr);
    NUV_Texture* foreign =
        NUV_CreateTexture(other, NUV_PIXELFORMAT_ARGB8888, NUV_TEXTUREACCESS_TARGET, 4, 4);
    ASSERT_NE(foreign, nullptr);
    // Three vertices of two floats each, so the stride passed below is 8 bytes. The colour goes
    // with a stride of 0, which makes all three vertices read the one value.
    const float xy[6] = {0, 0, 1, 0, 0, 1};
    const float uv[6] = {0, 0, 1, 0, 0, 1};
    const NUV_Color color = {255, 255, 255, 255};
    const std::function<int()> calls[] = {
        [&] { return NUV_RenderCopy(renderer, foreign, nullptr, nullptr); },
        [&] { return NUV_RenderCopyEx(renderer, foreign, nullptr, nullptr, 30.0, nullptr,
                                      NUV_FLIP_NONE); },
        [&] { return NUV_SetRenderTarget(renderer, foreign); },
        [&] { return NUV_RenderGeometryRaw(renderer, foreign, xy, 8, &color, 0, uv, 8, 3,
                                           nullptr, 0, 0); },
    };
    for (size_t i = 0; i < std::size(calls); ++i) {
        EXPECT_EQ(calls[i](), -1) << "call " << i;
        EXPECT_EQ(error(), "Texture was not created with this renderer") << "call " << i;
    }
    NUV_RenderFlush(renderer);
    // An empty queue is not handed to the back end, so an empty list shows that not even a colour
    // or viewport command was queued ahead of the refused draws.
    EXPECT_TRUE(recorder::record().flushes.empty()) << "nothing was queued";
    // The test does not destroy the foreign texture itself. It has to go with its renderer here,
    // or the fixture's count of live textures would not be 0 at the end.
    NUV_DestroyRenderer(other);
}

TEST_F(ErrorsTest, TextureSizesAndFormats) {
    recorder::Options options;
    options.max_texture_size = 4096;
    // Replaces the renderer made in SetUp, so that the new one is created with the limit in place.
    make(options);
    struct Case {
        uint32_t format;
        int w, h;
        const char* message;
    };
    // The limit is inclusive: 4097 is the first width refused. A negative size gets the same text
    // as 0, and one side over the limit is enough, as with 10 by INT32_MAX.
    const Case cases[] = {
        {NUV_PIXELFORMAT_ARGB8888, 0, 10, "Texture dimensions can't be 0"},
        {NUV_PIXELFORMAT_ARGB8888, 10, 0, "Texture dimensions can't be 0"},
        {NUV_PIXELFORMAT_ARGB8888, -5, 10, "Texture dimensions can't be 0"},
        {NUV_PIXELFORMAT_ARGB8888, 4097, 10, "Texture dimensions are limited to 4096x4096"},
        {NUV_PIXELFORMAT_ARGB8888, 10, INT32_MAX, "Texture dimensions are limited to 4096x4096"},
        {NUV_PIXELFORMAT_INDEX8, 4, 4, "Palettized textures are not supported"},
        {0x16362000u, 4, 4, "Invalid texture format"}  // packed, 0 bytes a pixel,
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NUV_CreateTexture(renderer, c.format, NUV_TEXTUREACCESS_STATIC, c.w, c.h),
                  nullptr);
        EXPECT_EQ(error(), c.message) << c.w << "x" << c.h;
    }
    // No limit: an enormous texture fails in the back end or for memory,
    // also through the companion and staging path.
    make();
    // Each side fits an int, but 70000 x 70000 is 4,900,000,000 pixels, more than 32 bits can
    // count. A byte size worked out in 32 bits would wrap to a smaller number, and the allocation
    // might then succeed.
    for (uint32_t format : {NUV_PIXELFORMAT_ARGB8888, NUV_PIXELFORMAT_RGB565}) {
        NUV_ClearError();
        EXPECT_EQ(NUV_CreateTexture(renderer, format, NUV_TEXTUREACCESS_STREAMING, 70000, 70000),
                  nullptr);
        // Only some text is required, because the failure may come from different places and word
        // itself differently.
        EXPECT_NE(error(), "");
    }
    // The renderer keeps its textures in a list that starts here. A creation that fails halfway
    // must unlink its record again, including that of a second texture made to support the first.
    EXPECT_EQ(renderer->textures, nullptr) << "half-built textures are taken apart";
}

// Uses the float entry points, since integer coordinates can't hold a NaN or an infinity. Each row
// spoils one value and expects the error to name the parameter that carries it.
TEST_F(ErrorsTest, NonFiniteCoordinatesAreRefusedBeforeQueuing) {
    NUV_Texture* texture =
        NUV_CreateTexture(renderer, NUV_PIXELFORMAT_ARGB8888, NUV_TEXTUREACCESS_STATIC, 4, 4);
    ASSERT_NE(texture, nullptr);
    const NUV_FRect bad_rect = {0, kNaN, 10, 10};
    const NUV_FRect inf_rect = {0, 0, kInf, 10};
    const NUV_FPoint bad_center = {kInf, 0};
    const float xy[6] = {0, 0, kNaN, 0, 0, 1};
    const float good_xy[6] = {0, 0, 1, 0, 0, 1};
    // NaN compares false with everything, so a test written as "below 0 or above 1" would let it
    // through. The expected text places it at 1/3, which is vertex 1, counted from 0, out of 3.
    const float bad_uv[6] = {0, 0, kNaN, 0, 0, 1};
    const NUV_Color color = {255, 255, 255, 255};
    struct Case {
        const char* name;
        std::function<int()> call;
        const char* message;
    };
    // The last row is finite but still refused, as a scale of 0 is invalid too. Its scaleX is
    // good, so the error must name scaleY.
    const Case cases[] = {
        {"point", [&] { return NUV_RenderDrawPointF(renderer, kNaN, 1); },
         "Parameter 'points' is invalid"},
        {"line", [&] { return NUV_RenderDrawLineF(renderer, 0, 0, kInf, 1); },
         "Parameter 'points' is invalid"},
        {"rect", [&] { return NUV_RenderDrawRectF(renderer, &inf_rect); },
         "Parameter 'rect' is invalid"},
        {"fill", [&] { return NUV_RenderFillRectF(renderer, &bad_rect); },
         "Parameter 'rects' is invalid"},
        {"copy", [&] { return NUV_RenderCopyF(renderer, texture, nullptr, &bad_rect); },
         "Parameter 'dstrect' is invalid"},
        {"copy ex angle",
         [&] { return NUV_RenderCopyExF(renderer, texture, nullptr, nullptr, double(kNaN),
                                        nullptr, NUV_FLIP_NONE); },
         "Parameter 'angle' is invalid"},
        {"copy ex centre",
         [&] { return NUV_RenderCopyExF(renderer, texture, nullptr, nullptr, 10.0, &bad_center,
                                        NUV_FLIP_NONE); },
         "Parameter 'center' is invalid"},
        {"geometry xy",
         [&] { return NUV_RenderGeometryRaw(renderer, nullptr, xy, 8, &color, 0, nullptr, 0, 3,
                                            nullptr, 0, 0); },
         "Parameter 'xy' is invalid"},
        {"geometry uv",
         [&] { return NUV_RenderGeometryRaw(renderer, texture, good_xy, 8, &color, 0, bad_uv, 8,
                                            3, nullptr, 0, 0); },
         "Values of 'uv' out of bounds nan 0.000000 at 1/3"},
        {"scale", [&] { return NUV_RenderSetScale(renderer, kNaN, 1.0f); },
         "Parameter 'scaleX' is invalid"},
        {"zero scale", [&] { return NUV_RenderSetScale(renderer, 1.0f, 0.0f); },
         "Parameter 'scaleY' is invalid"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), -1) << c.name;
        EXPECT_EQ(error(), c.message) << c.name;
    }
    NUV_RenderFlush(renderer);
    for (const recorder::Seen& s : recorder::all_seen()) {
        // State commands are allowed here, draws are not. The comparison relies on the enum order:
        // a draw kind numbered at or below RENDERCMD_SET_DRAW_COLOR would slip past it.
        EXPECT_TRUE(s.kind <= RENDERCMD_SET_DRAW_COLOR) << "a draw was queued: " << s.kind;
    }
    NUV_DestroyTexture(texture);
}

// A count too small to draw anything is a success that does nothing, so these calls return 0 and
// not -1. A null array with a positive count is an error.
TEST_F(ErrorsTest, NegativeAndTooSmallCountsDrawNothing) {
    const NUV_Point points[2] = {{0, 0}, {1, 1}};
    const NUV_Rect rects[1] = {{0, 0, 2, 2}};
    const NUV_Vertex vertices[3] = {};
    EXPECT_EQ(NUV_RenderDrawPoints(renderer, points, -5), 0);
    EXPECT_EQ(NUV_RenderDrawPoints(renderer, points, 0), 0);
    // A line needs two points, so a single one is treated like an empty list.
    EXPECT_EQ(NUV_RenderDrawLines(renderer, points, 1), 0);
    // Subtracting 1 from INT32_MIN overflows, so the count has to be compared before any
    // arithmetic such as points minus one.
    EXPECT_EQ(NUV_RenderDrawLines(renderer, points, INT32_MIN), 0);
    EXPECT_EQ(NUV_RenderDrawRects(renderer, rects, -1), 0);
    EXPECT_EQ(NUV_RenderFillRects(renderer, rects, -3), 0);
    // -3 is a multiple of 3, so a check for whole triangles alone would not catch it; the sign has
    // to be tested as well.
    EXPECT_EQ(NUV_RenderGeometry(renderer, nullptr, vertices, -3, nullptr, 0), 0);
    const int indices[3] = {0, 1, 2};
    // A negative index count must not fall back to drawing the three vertices without indices,
    // which is what a null index array with a count of 0 asks for.
    EXPECT_EQ(NUV_RenderGeometry(renderer, nullptr, vertices, 3, indices, -3), 0);
    NUV_RenderFlush(renderer);
    EXPECT_TRUE(recorder::record().flushes.empty());
    // Null arrays name the call.
    EXPECT_EQ(NUV_RenderDrawPoints(renderer, nullptr, 3), -1);
    EXPECT_EQ(error(), "Parameter 'NUV_RenderDrawPoints(): points' is invalid");
    EXPECT_EQ(NUV_RenderFillRectsF(renderer, nullptr, 3), -1);
    EXPECT_EQ(error(), "Parameter 'NUV_RenderFillRectsF(): rects' is invalid");
    EXPECT_EQ(NUV_RenderGeometry(renderer, nullptr, nullptr, 3, nullptr, 0), -1);
    // Here the text holds just the parameter name, without the function prefix that the two calls
    // above put before it.
    EXPECT_EQ(error(), "Parameter 'vertices' is invalid");
}

TEST_F(ErrorsTest, GeometryChecksCountsIndicesAndUv) {
    NUV_Texture* texture =
        NUV_CreateTexture(renderer, NUV_PIXELFORMAT_ARGB8888, NUV_TEXTUREACCESS_STATIC, 4, 4);
    NUV_Vertex v[4] = {};
    v[1].position = {1, 0};
    v[2].position = {0, 1};
    // Only vertex 3 has a coordinate outside 0 to 1, so the uv row has to reach the last vertex to
    // find it and reports it at 3/4.
    v[3].tex_coord = {1.5f, 0.25f};
    // Two triangles that between them use all four vertices. The first five entries serve as the
    // count that is not a multiple of 3.
    const int six[6] = {0, 1, 2, 0, 2, 3};
    // With four vertices the valid indices are 0 to 3, so 4 is the first one past the end.
    const int out_of_range[3] = {0, 1, 4};
    const int negative[3] = {0, -1, 2};
    struct Case {
        const char* name;
        std::function<int()> call;
        const char* message;
    };
    // The raw calls pass the fields of NUV_Vertex as separate pointers. Each has a stride of 20
    // bytes: 8 for the position, 4 for the colour and 8 for the texture coordinate. Rows with a
    // null texture use the same vertices, and the bad coordinate in vertex 3 plays no part in the
    // error they expect.
    const Case cases[] = {
        {"4 vertices", [&] { return NUV_RenderGeometry(renderer, nullptr, v, 4, nullptr, 0); },
         "Parameter 'num_vertices' is invalid"},
        {"5 indices", [&] { return NUV_RenderGeometry(renderer, nullptr, v, 4, six, 5); },
         "Parameter 'num_indices' is invalid"},
        {"index size 3",
         [&] { return NUV_RenderGeometryRaw(renderer, nullptr, &v[0].position.x, 20, &v[0].color,
                                            20, nullptr, 0, 4, six, 6, 3); },
         "Parameter 'size_indices' is invalid"},
        {"index past the end",
         [&] { return NUV_RenderGeometry(renderer, nullptr, v, 4, out_of_range, 3); },
         "Values of 'indices' out of bounds"},
        {"negative index", [&] { return NUV_RenderGeometry(renderer, nullptr, v, 4, negative, 3); },
         "Values of 'indices' out of bounds"},
        {"uv above 1", [&] { return NUV_RenderGeometry(renderer, texture, v, 4, six, 6); },
         "Values of 'uv' out of bounds 1.500000 0.250000 at 3/4"},
        {"texture without uv",
         [&] { return NUV_RenderGeometryRaw(renderer, texture, &v[0].position.x, 20, &v[0].color,
                                            20, nullptr, 0, 3, nullptr, 0, 0); },
         "Parameter 'uv' is invalid"},
        {"no colour",
         [&] { return NUV_RenderGeometryRaw(renderer, nullptr, &v[0].position.x, 20, nullptr, 0,
                                            nullptr, 0, 3, nullptr, 0, 0); },
         "Parameter 'color' is invalid"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), -1) << c.name;
        EXPECT_EQ(error(), c.message) << c.name;
    }
    NUV_DestroyTexture(texture);
}

// Locking is strict about its rectangle, while updating accepts one that misses the texture and
// does nothing. The rows change one argument at a time, so the error text shows which check
// answered.
TEST_F(ErrorsTest, LockAndUpdateArguments) {
    NUV_Texture* streaming =
        NUV_CreateTexture(renderer, NUV_PIXELFORMAT_ARGB8888, NUV_TEXTUREACCESS_STREAMING, 8, 8);
    NUV_Texture* fixed =
        NUV_CreateTexture(renderer, NUV_PIXELFORMAT_ARGB8888, NUV_TEXTUREACCESS_STATIC, 8, 8);
    void* pixels;
    int pitch;
    EXPECT_EQ(NUV_LockTexture(fixed, nullptr, &pixels, &pitch), -1);
    EXPECT_EQ(error(), "NUV_LockTexture(): texture must be streaming");
    // The texture is 8x8. The rectangles start left of it, end at 10, have a negative width, and
    // overflow: INT32_MAX + 4 wrapped to 32 bits is negative and would pass a plain "right edge
    // within 8" test.
    for (NUV_Rect outside : {NUV_Rect{-1, 0, 4, 4}, NUV_Rect{6, 6, 4, 4}, NUV_Rect{0, 0, -1, 4},
                             NUV_Rect{INT32_MAX, 0, 4, 4}}) {
        EXPECT_EQ(NUV_LockTexture(streaming, &outside, &pixels, &pitch), -1);
        EXPECT_EQ(error(), "Parameter 'rect' is invalid");
    }
    uint32_t px[64] = {};
    // 32 is the right pitch for a row of eight 4-byte pixels, so only the null pointer can be at
    // fault.
    EXPECT_EQ(NUV_UpdateTexture(fixed, nullptr, nullptr, 32), -1);
    EXPECT_EQ(error(), "Parameter 'pixels' is invalid");
    EXPECT_EQ(NUV_UpdateTexture(fixed, nullptr, px, 0), -1);
    EXPECT_EQ(error(), "Parameter 'pitch' is invalid");
    const NUV_Rect away = {100, 100, 4, 4};
    EXPECT_EQ(NUV_UpdateTexture(fixed, &away, px, 32), 0) << "no overlap: nothing to do";
    // Covers the two refused updates as well as the one without overlap: none of them reached the
    // back end.
    EXPECT_EQ(recorder::count_calls("update"), 0u);
    const uint8_t plane[16] = {};
    // The texture is not a YUV one either, yet the missing plane is reported first. The plane and
    // pitch checks come before the format check, which the next call reaches with all three planes
    // present.
    EXPECT_EQ(NUV_UpdateYUVTexture(fixed, nullptr, plane, 4, plane, 2, nullptr, 2), -1);
    EXPECT_EQ(error(), "Parameter 'Vplane' is invalid");
    EXPECT_EQ(NUV_UpdateYUVTexture(fixed, nullptr, plane, 4, plane, 2, plane, 2), -1);
    EXPECT_EQ(error(), "Texture format must by YV12 or IYUV");
    // The same order holds for the NV call: the pitch of 0 is reported although the format does
    // not fit.
    EXPECT_EQ(NUV_UpdateNVTexture(fixed, nullptr, plane, 4, plane, 0), -1);
    EXPECT_EQ(error(), "Parameter 'UVpitch' is invalid");
    NUV_Surface* surface = nullptr;
    EXPECT_EQ(NUV_LockTextureToSurface(nullptr, nullptr, &surface), -1);
    EXPECT_EQ(NUV_LockTextureToSurface(streaming, nullptr, nullptr), -1);
    // No lock in this test succeeded, so no unlock is owed before the textures are destroyed.
    NUV_DestroyTexture(streaming);
    NUV_DestroyTexture(fixed);
}

}  // namespace
