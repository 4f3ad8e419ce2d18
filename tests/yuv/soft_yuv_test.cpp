// Software YUV textures: layout, every update path against a per-sample
// model, locks, and the copy into RGB.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NUV_error.h"
#include "NUV_pixels.h"
#include "NUV_surface.h"
#include "render/render_internal.h"
#include "render/software/yuv_sw.h"
#include "yuv/yuv_reference.h"

namespace nuv::test {
namespace {

// Tests the SoftYUV functions directly, with no renderer between. A typical test creates a
// texture, fills its buffer, applies an update and compares a copy of the buffer with an expected
// image; copies to RGB are checked against NUV_ConvertPixels instead. The expected image starts as
// a snapshot of the texture, so it has to be taken before the update and the actual one after it.
// Textures are held by a unique_ptr that destroys them at the end of their scope, also when an
// assertion leaves the test early.
struct TextureDeleter {
    void operator()(NUV_SoftYUVTexture* t) const { SoftYUV_Destroy(t); }
};
using Texture = std::unique_ptr<NUV_SoftYUVTexture, TextureDeleter>;

// The texture's buffer seen through the caller-pitch layout model: with a
// first-plane pitch equal to the texture's the two layouts coincide.
RefYuvImage view(const NUV_SoftYUVTexture& t) {
    RefYuvImage img(t.format, t.w, t.h, t.pitches[0]);
    // A copy, not a window: later writes to the texture do not show in an image taken earlier. The
    // length follows from the layout, for example 9 + 4 + 4 = 17 bytes for a 3 x 3 YV12 texture.
    std::copy(t.pixels, t.pixels + img.bytes.size(), img.bytes.begin());
    return img;
}

void randomize(NUV_SoftYUVTexture& t, std::mt19937& rng) {
    // Built only for its byte count. The random background makes a stray write outside an updated
    // rectangle visible in the comparison.
    RefYuvImage img(t.format, t.w, t.h, t.pitches[0]);
    for (size_t i = 0; i < img.bytes.size(); ++i) t.pixels[i] = uint8_t(rng());
}

TEST(SoftYuv, LayoutOfEachFamily) {
    // Plane offsets are in bytes from the start of the buffer; -1 means the offset is not checked.
    struct Case {
        uint32_t format;
        int w, h;
        int pitches[3];
        ptrdiff_t plane1, plane2;
    };
    // Chroma sizes round up. YV12 at 3 x 3 has luma pitch 3 and chroma pitch (3 + 1) / 2 = 2, so
    // its planes start at 0, 3 * 3 = 9 and 9 + 2 * 2 = 13. NV21 at width 5 holds three pairs,
    // hence pitch 6. YUY2 at width 3 needs two groups of 4 bytes, hence 8.
    const Case cases[] = {
        {NUV_PIXELFORMAT_YV12, 3, 3, {3, 2, 2}, 9, 13},
        {NUV_PIXELFORMAT_IYUV, 4, 2, {4, 2, 2}, 8, 10},
        {NUV_PIXELFORMAT_NV12, 3, 3, {3, 4, 0}, 9, -1},
        {NUV_PIXELFORMAT_NV21, 5, 1, {5, 6, 0}, 5, -1},
        {NUV_PIXELFORMAT_YUY2, 3, 3, {8, 0, 0}, -1, -1},
        {NUV_PIXELFORMAT_UYVY, 1, 2, {4, 0, 0}, -1, -1},
    };
    for (const Case& c : cases) {
        Texture t(SoftYUV_Create(c.format, c.w, c.h));
        ASSERT_TRUE(t) << NUV_GetError();
        for (int i = 0; i < 3; ++i) EXPECT_EQ(t->pitches[i], c.pitches[i]) << NUV_GetPixelFormatName(c.format);
        EXPECT_EQ(t->planes[0], t->pixels);
        if (c.plane1 >= 0) {
            EXPECT_EQ(t->planes[1] - t->pixels, c.plane1);
        }
        if (c.plane2 >= 0) {
            EXPECT_EQ(t->planes[2] - t->pixels, c.plane2);
        }
        void* pixels = nullptr;
        int pitch = 0;
        EXPECT_EQ(SoftYUV_QueryPixels(t.get(), &pixels, &pitch), 0);
        EXPECT_EQ(pixels, t->pixels);
        EXPECT_EQ(pitch, c.pitches[0]);
    }
    // The whole buffer is writable: 17 bytes for 3 x 3 YV12, 24 for 3 x 3 YUY2
    // (AddressSanitizer would catch a short allocation here).
    Texture yv12(SoftYUV_Create(NUV_PIXELFORMAT_YV12, 3, 3));
    // 9 luma bytes and two chroma planes of 2 x 2; the YUY2 buffer below is three rows of 8.
    std::fill(yv12->pixels, yv12->pixels + 17, 1);
    Texture yuy2(SoftYUV_Create(NUV_PIXELFORMAT_YUY2, 3, 3));
    std::fill(yuy2->pixels, yuy2->pixels + 24, 1);
}

TEST(SoftYuv, CreationFailures) {
    EXPECT_EQ(SoftYUV_Create(NUV_PIXELFORMAT_ARGB8888, 4, 4), nullptr);
    EXPECT_STREQ(NUV_GetError(), "Unsupported YUV format");
    EXPECT_EQ(SoftYUV_Create(NUV_PIXELFORMAT_EXTERNAL_OES, 4, 4), nullptr);
    EXPECT_STREQ(NUV_GetError(), "Unsupported YUV format");
    struct Size {
        uint32_t format;
        int w, h;
    };
    // Negative sides are reported like sizes that are too large. 65536 x 65536 is 2^32 luma bytes,
    // which a 32-bit product would wrap to 0, and 40000 x 40000 YUY2 takes 3.2 billion bytes,
    // above the int limit. 70000 x 1 NV21 would take only 140,000 bytes and must still be refused.
    // Rounding 0x7FFFFFFF up to a whole pair would overflow an int.
    const Size too_big[] = {{NUV_PIXELFORMAT_NV12, -1, 4},      {NUV_PIXELFORMAT_YUY2, 4, -1},
                            {NUV_PIXELFORMAT_IYUV, 65536, 65536}, {NUV_PIXELFORMAT_YUY2, 40000, 40000},
                            {NUV_PIXELFORMAT_NV21, 70000, 1},     {NUV_PIXELFORMAT_UYVY, 0x7FFFFFFF, 1}};
    for (const Size& s : too_big) {
        // Without this, the message left by the previous round would satisfy the check.
        NUV_ClearError();
        EXPECT_EQ(SoftYUV_Create(s.format, s.w, s.h), nullptr) << s.w << "x" << s.h;
        EXPECT_STREQ(NUV_GetError(), "Out of memory");
    }
    // Destroying null must be harmless. The deleter never tests this, since unique_ptr does not
    // call it for a null pointer.
    SoftYUV_Destroy(nullptr);
}

TEST(SoftYuv, Locks) {
    Texture nv12(SoftYUV_Create(NUV_PIXELFORMAT_NV12, 6, 4));
    void* pixels = nullptr;
    int pitch = 0;
    // The second rectangle spells out the whole texture and must be accepted just as a null one
    // is.
    const NUV_Rect part{0, 0, 4, 4}, all{0, 0, 6, 4};
    EXPECT_EQ(SoftYUV_Lock(nv12.get(), &part, &pixels, &pitch), -1);
    EXPECT_STREQ(NUV_GetError(), "YV12, IYUV, NV12, NV21 textures only support full surface locks");
    EXPECT_EQ(SoftYUV_Lock(nv12.get(), nullptr, &pixels, &pitch), 0);
    EXPECT_EQ(pixels, nv12->planes[0]);
    EXPECT_EQ(pitch, 6);
    // Reset so that the pointer from the lock before cannot make the next check pass.
    pixels = nullptr;
    EXPECT_EQ(SoftYUV_Lock(nv12.get(), &all, &pixels, &pitch), 0);
    EXPECT_EQ(pixels, nv12->planes[0]);
    SoftYUV_Unlock(nv12.get());

    Texture yuy2(SoftYUV_Create(NUV_PIXELFORMAT_YUY2, 6, 4));
    const NUV_Rect at21{2, 1, 2, 2}, at31{3, 1, 2, 2};
    EXPECT_EQ(SoftYUV_Lock(yuy2.get(), &at21, &pixels, &pitch), 0);
    // One row down is one pitch of 12 bytes, and x = 2 is the second pair, 4 bytes in.
    EXPECT_EQ(pixels, yuy2->planes[0] + yuy2->pitches[0] + 4);
    EXPECT_EQ(pitch, 12);
    // An odd x starts at the pair that holds it.
    EXPECT_EQ(SoftYUV_Lock(yuy2.get(), &at31, &pixels, &pitch), 0);
    EXPECT_EQ(pixels, yuy2->planes[0] + yuy2->pitches[0] + 4);
    EXPECT_EQ(SoftYUV_Lock(yuy2.get(), nullptr, &pixels, &pitch), 0);
    EXPECT_EQ(pixels, yuy2->planes[0]);
}

// Selects the function that update_and_model calls: SoftYUV_Update with one buffer in the
// texture's own format, SoftYUV_UpdatePlanar with three planes, or SoftYUV_UpdateNVPlanar with
// luma and interleaved chroma.
enum class Path { kOwnLayout, kPlanar, kNvPlanar };

// The path has to suit the format, because update_and_model expects the update to succeed.
struct UpdateCase {
    uint32_t format;
    Path path;
};

// Applies one update through the given path and returns what the model
// says the texture must hold afterwards.
RefYuvImage update_and_model(NUV_SoftYUVTexture& t, Path path, const NUV_Rect& r, int pad,
                             std::mt19937& rng) {
    // Taken before the update, so all bytes outside the rectangle are expected to keep their old
    // values.
    RefYuvImage want = view(t);
    if (path == Path::kOwnLayout) {
        // The smallest pitch for the row plus padding: a width of 3 gives 8 bytes when packed and
        // 3 otherwise.
        const int pitch = (ref_packed(t.format) ? (r.w + 1) / 2 * 4 : r.w) + pad;
        RefYuvImage src(t.format, r.w, r.h, pitch);
        src.fill_random(rng);
        EXPECT_EQ(SoftYUV_Update(&t, &r, src.bytes.data(), pitch), 0) << NUV_GetError();
        for (int j = 0; j < r.h; ++j) {
            for (int i = 0; i < r.w; ++i) {
                // Pixels sharing a chroma sample write it repeatedly with the same value. This
                // mapping needs even r.x and r.y: with r.x = 3, source pixels 0 and 1 share one
                // sample but would land in two different target blocks.
                want.bytes[want.y_at(r.x + i, r.y + j)] = src.Y(i, j);
                want.bytes[want.u_at(r.x + i, r.y + j)] = src.U(i, j);
                want.bytes[want.v_at(r.x + i, r.y + j)] = src.V(i, j);
            }
            // Whole pairs are copied, the unused Y slot of an odd last pixel too.
            if (ref_packed(t.format) && (r.w & 1)) {
                want.bytes[want.y_at(r.x + r.w - 1, r.y + j) + 2] =
                    src.bytes[src.y_at(r.w - 1, j) + 2];
            }
        }
        return want;
    }
    // Chroma rows are padded too. Width 5 with pad 2 gives a luma pitch of 7, a planar chroma
    // pitch of 5 and an interleaved one of 10.
    const int yp = r.w + pad, cp = (r.w + 1) / 2 + pad;
    std::vector<uint8_t> y(size_t(yp) * r.h), u(size_t(cp) * ((r.h + 1) / 2)),
        v(u.size()), uv(size_t(2 * cp) * ((r.h + 1) / 2));
    // The padding is random as well, so copying it into the texture by mistake would be noticed.
    for (auto* plane : {&y, &u, &v, &uv})
        for (auto& b : *plane) b = uint8_t(rng());
    if (path == Path::kPlanar) {
        EXPECT_EQ(SoftYUV_UpdatePlanar(&t, &r, y.data(), yp, u.data(), cp, v.data(), cp), 0);
    } else {
        EXPECT_EQ(SoftYUV_UpdateNVPlanar(&t, &r, y.data(), yp, uv.data(), 2 * cp), 0);
    }
    const bool nv21 = t.format == NUV_PIXELFORMAT_NV21;
    for (int j = 0; j < r.h; ++j) {
        for (int i = 0; i < r.w; ++i) {
            // With cp = 4, pixel (5, 3) lies in chroma row 1, column 2: index 4 + 2 = 6 in a
            // separate plane and byte 8 + 4 = 12 in the interleaved one.
            const size_t c = size_t(j / 2) * cp + i / 2;
            const size_t pair = size_t(j / 2) * 2 * cp + size_t(i / 2) * 2;
            want.bytes[want.y_at(r.x + i, r.y + j)] = y[size_t(j) * yp + i];
            // NV12 pairs hold U first and NV21 pairs V first. Separate planes are picked by name;
            // u_at and v_at find where the format stores them.
            want.bytes[want.u_at(r.x + i, r.y + j)] =
                path == Path::kPlanar ? u[c] : uv[pair + (nv21 ? 1 : 0)];
            want.bytes[want.v_at(r.x + i, r.y + j)] =
                path == Path::kPlanar ? v[c] : uv[pair + (nv21 ? 0 : 1)];
        }
    }
    return want;
}

// Random rectangles at even coordinates; odd sizes only where they end at
// the texture's edge, so that blocks and pairs are whole.
TEST(SoftYuv, UpdatesAtEvenCoordinatesMatchModel) {
    const UpdateCase cases[] = {
        {NUV_PIXELFORMAT_YV12, Path::kOwnLayout}, {NUV_PIXELFORMAT_IYUV, Path::kOwnLayout},
        {NUV_PIXELFORMAT_NV12, Path::kOwnLayout}, {NUV_PIXELFORMAT_NV21, Path::kOwnLayout},
        {NUV_PIXELFORMAT_YUY2, Path::kOwnLayout}, {NUV_PIXELFORMAT_UYVY, Path::kOwnLayout},
        {NUV_PIXELFORMAT_YVYU, Path::kOwnLayout}, {NUV_PIXELFORMAT_YV12, Path::kPlanar},
        {NUV_PIXELFORMAT_IYUV, Path::kPlanar},    {NUV_PIXELFORMAT_NV12, Path::kNvPlanar},
        {NUV_PIXELFORMAT_NV21, Path::kNvPlanar}};
    std::mt19937 rng(77);
    for (const UpdateCase& c : cases) {
        for (int iter = 0; iter < 40; ++iter) {
            // Widths run from 1 to 12 and heights from 1 to 9, so odd and single-pixel sizes
            // occur.
            const int W = 1 + int(rng() % 12), H = 1 + int(rng() % 9);
            Texture t(SoftYUV_Create(c.format, W, H));
            ASSERT_TRUE(t);
            randomize(*t, rng);
            NUV_Rect r;
            // Any even column inside the texture: width 5 gives 0, 2 or 4.
            r.x = int(rng() % ((W + 1) / 2)) * 2;
            r.y = int(rng() % ((H + 1) / 2)) * 2;
            r.w = int(rng() % (W - r.x + 1));
            r.h = int(rng() % (H - r.y + 1));
            // A rectangle that stops short of the edge is cut to an even size, so width 3 in a
            // texture 5 wide becomes 2, while width 5 stays. A width of 1 may become 0 and is
            // skipped below.
            if (r.x + r.w < W) r.w &= ~1;
            if (r.y + r.h < H) r.h &= ~1;
            if (iter == 0) r = NUV_Rect{0, 0, W, H};  // the whole-texture path
            if (r.w == 0 || r.h == 0) continue;
            // Every third round, the first included, has tightly packed rows; the others add 0 to
            // 4 bytes.
            const int pad = iter % 3 == 0 ? 0 : int(rng() % 5);
            const RefYuvImage want = update_and_model(*t, c.path, r, pad, rng);
            // The whole buffer is compared, not just the rectangle.
            ASSERT_EQ(view(*t).bytes, want.bytes)
                << NUV_GetPixelFormatName(c.format) << " path " << int(c.path) << " iteration "
                << iter << " (seed 77): " << W << "x" << H << " rect " << r.x << "," << r.y << " "
                << r.w << "x" << r.h << " pad " << pad;
        }
    }
}

// At odd coordinates the Y samples land exactly, chroma goes to the block
// holding (x, y) and packed data to the pair holding x; nothing is written
// past the texture's rows or buffer.
TEST(SoftYuv, UpdatesAtOddCoordinatesStayInside) {
    std::mt19937 rng(3);
    Texture iyuv(SoftYUV_Create(NUV_PIXELFORMAT_IYUV, 5, 5));
    // 25 luma bytes and two chroma planes of 3 x 3.
    std::fill(iyuv->pixels, iyuv->pixels + 25 + 18, 0);
    const uint8_t y[4] = {1, 2, 3, 4}, u[1] = {50}, v[1] = {60};
    const NUV_Rect corner{3, 3, 2, 2};
    ASSERT_EQ(SoftYUV_UpdatePlanar(iyuv.get(), &corner, y, 2, u, 1, v, 1), 0);
    RefYuvImage img = view(*iyuv);
    EXPECT_EQ(img.Y(3, 3), 1);
    EXPECT_EQ(img.Y(4, 4), 4);
    EXPECT_EQ(img.U(3, 3), 50);  // block (1, 1)
    EXPECT_EQ(img.U(4, 4), 0);   // block (2, 2) untouched
    // Pixel (2, 2) shares block (1, 1) with (3, 3), so it shows the new V although it lies outside
    // the rectangle.
    EXPECT_EQ(img.V(2, 2), 60);

    Texture nv12(SoftYUV_Create(NUV_PIXELFORMAT_NV12, 5, 3));
    std::fill(nv12->pixels, nv12->pixels + 15 + 12, 0);
    const uint8_t y2[4] = {9, 9, 9, 9}, uv[4] = {70, 80, 71, 81};
    // Two rows need (2 + 1) / 2 = 1 chroma row, so only the pair 70, 80 is used, and the chroma
    // row of pixel (4, 2) stays 0.
    const NUV_Rect edge{4, 1, 1, 2};  // rightmost column, odd y
    ASSERT_EQ(SoftYUV_UpdateNVPlanar(nv12.get(), &edge, y2, 1, uv, 2), 0);
    img = view(*nv12);
    EXPECT_EQ(img.Y(4, 1), 9);
    EXPECT_EQ(img.Y(4, 2), 9);
    EXPECT_EQ(img.U(4, 0), 70);  // chroma row y / 2 = 0, pair 2
    EXPECT_EQ(img.V(4, 0), 80);
    EXPECT_EQ(img.U(4, 2), 0);

    Texture yuy2(SoftYUV_Create(NUV_PIXELFORMAT_YUY2, 5, 2));
    std::fill(yuy2->pixels, yuy2->pixels + 24, 0);
    const uint8_t packed[8] = {11, 12, 13, 14, 21, 22, 23, 24};
    const NUV_Rect odd{3, 1, 2, 1};
    ASSERT_EQ(SoftYUV_Update(yuy2.get(), &odd, packed, 8), 0);
    img = view(*yuy2);
    EXPECT_EQ(img.Y(2, 1), 11);  // the pair holding x = 3 starts at pixel 2
    EXPECT_EQ(img.Y(3, 1), 13);
    EXPECT_EQ(img.U(3, 1), 12);
    EXPECT_EQ(img.Y(4, 1), 0);   // one source pair fits; the rest is cut
    // The same at the right edge of an odd-width row: one pair, no overflow.
    const NUV_Rect last{4, 0, 1, 2};
    // With pitch 4 each row takes one group of four bytes: 11 to 14 for row 0 and 21 to 24 for row
    // 1. The target group is the last 4 of the 12 bytes in a row.
    ASSERT_EQ(SoftYUV_Update(yuy2.get(), &last, packed, 4), 0);
    EXPECT_EQ(view(*yuy2).Y(4, 1), 21);
}

TEST(SoftYuv, BadUpdatesAreRefused) {
    Texture t(SoftYUV_Create(NUV_PIXELFORMAT_YV12, 4, 4));
    Texture p(SoftYUV_Create(NUV_PIXELFORMAT_YUY2, 4, 4));
    const uint8_t data[64] = {};
    // The second rectangle would reach column and row 6 of a 4 x 4 texture.
    const NUV_Rect r{0, 0, 4, 4}, outside{2, 2, 4, 4};
    EXPECT_EQ(SoftYUV_Update(t.get(), &r, nullptr, 4), -1);
    // Each pitch is one byte below the minimum: 4 for luma and 8 for packed rows.
    EXPECT_EQ(SoftYUV_Update(t.get(), &r, data, 3), -1);
    EXPECT_EQ(SoftYUV_Update(p.get(), &r, data, 7), -1);
    EXPECT_EQ(SoftYUV_Update(t.get(), &outside, data, 4), -1);
    EXPECT_EQ(SoftYUV_UpdatePlanar(t.get(), &r, data, 4, nullptr, 2, data, 2), -1);
    EXPECT_EQ(SoftYUV_UpdatePlanar(t.get(), &r, data, 4, data, 1, data, 2), -1);
    // This call and the next use a texture of the wrong family for the function.
    EXPECT_EQ(SoftYUV_UpdatePlanar(p.get(), &r, data, 4, data, 2, data, 2), -1);
    EXPECT_EQ(SoftYUV_UpdateNVPlanar(t.get(), &r, data, 4, data, 4), -1);
    // A null texture must be refused before the other pointers, some of them null here, are used.
    EXPECT_EQ(SoftYUV_Update(nullptr, &r, data, 4), -1);
    EXPECT_EQ(SoftYUV_Lock(nullptr, &r, nullptr, nullptr), -1);
    EXPECT_EQ(SoftYUV_CopyToRGB(nullptr, &r, NUV_PIXELFORMAT_ARGB8888, 4, 4, nullptr, 16), -1);
}

TEST(SoftYuv, IyuvAndYv12HoldUDifferentlyButLookTheSame) {
    std::mt19937 rng(12);
    const int w = 10, h = 6;
    std::vector<uint8_t> y(w * h), u(5 * 3), v(5 * 3);
    for (auto* plane : {&y, &u, &v})
        for (auto& b : *plane) b = uint8_t(rng());
    Texture iyuv(SoftYUV_Create(NUV_PIXELFORMAT_IYUV, w, h));
    Texture yv12(SoftYUV_Create(NUV_PIXELFORMAT_YV12, w, h));
    const NUV_Rect all{0, 0, w, h};
    for (NUV_SoftYUVTexture* t : {iyuv.get(), yv12.get()}) {
        ASSERT_EQ(SoftYUV_UpdatePlanar(t, &all, y.data(), w, u.data(), 5, v.data(), 5), 0);
    }
    // The chroma pitch equals the plane width of 5, so the 15 bytes lie together and can be
    // compared in one go.
    EXPECT_TRUE(std::equal(u.begin(), u.end(), iyuv->planes[1]));
    EXPECT_TRUE(std::equal(u.begin(), u.end(), yv12->planes[2]));
    std::vector<uint32_t> a(w * h), b(w * h);
    ASSERT_EQ(SoftYUV_CopyToRGB(iyuv.get(), &all, NUV_PIXELFORMAT_ARGB8888, w, h, a.data(), w * 4), 0);
    ASSERT_EQ(SoftYUV_CopyToRGB(yv12.get(), &all, NUV_PIXELFORMAT_ARGB8888, w, h, b.data(), w * 4), 0);
    EXPECT_EQ(a, b);
}

// The direct copy is the converter's picture; a crop through the
// intermediate is the matching window of it, for each target in turn.
TEST(SoftYuv, CopyToRgbDirectAndCropped) {
    std::mt19937 rng(5);
    const int w = 12, h = 8;
    Texture t(SoftYUV_Create(NUV_PIXELFORMAT_NV21, w, h));
    randomize(*t, rng);
    // One texture serves both targets in turn, so nothing kept from the first copy may show in the
    // second.
    for (uint32_t target : {NUV_PIXELFORMAT_ARGB8888, NUV_PIXELFORMAT_ABGR8888}) {
        std::vector<uint32_t> full(w * h), want(w * h);
        // Only the first plane is passed; the converter finds the chroma behind it, which relies
        // on the planes lying together in the buffer.
        ASSERT_EQ(NUV_ConvertPixels(w, h, t->format, t->planes[0], t->pitches[0], target,
                                    want.data(), w * 4),
                  0);
        const NUV_Rect all{0, 0, w, h};
        ASSERT_EQ(SoftYUV_CopyToRGB(t.get(), &all, target, w, h, full.data(), w * 4), 0);
        EXPECT_EQ(full, want);
        const NUV_Rect crop{2, 4, 6, 3};
        std::vector<uint32_t> out(8 * 3, 0xDEADBEEF);  // pitch wider than the row
        ASSERT_EQ(SoftYUV_CopyToRGB(t.get(), &crop, target, 6, 3, out.data(), 32), 0)
            << NUV_GetError();
        for (int j = 0; j < 3; ++j) {
            // The crop starts at column 2, row 4, so its pixel (0, 1) is want[5 * 12 + 2], index
            // 62.
            for (int i = 0; i < 6; ++i) ASSERT_EQ(out[j * 8 + i], want[(4 + j) * w + 2 + i]);
            EXPECT_EQ(out[j * 8 + 6], 0xDEADBEEF);
        }
        // A scaled copy fills the whole output.
        std::vector<uint32_t> big(24 * 16, 0);
        ASSERT_EQ(SoftYUV_CopyToRGB(t.get(), &all, target, 24, 16, big.data(), 96), 0);
        // Only opposite corners are compared, so the test does not depend on how the pixels
        // between them are scaled.
        EXPECT_EQ(big[0], want[0]);
        EXPECT_EQ(big.back(), want.back());
    }
}

}  // namespace
}  // namespace nuv::test
