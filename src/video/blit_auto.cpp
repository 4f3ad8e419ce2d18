// The generated family: fixed-layout instances of the slow blitter for the
// common 32-bit pairs, searched after the hand-written families.
#include "video/blit_slow.h"

namespace nuv::video {
namespace {

using Rgb888 = FixedLayout<16, 8, 0, -1>;
using Bgr888 = FixedLayout<0, 8, 16, -1>;
using Argb8888 = FixedLayout<16, 8, 0, 24>;
using Rgba8888 = FixedLayout<24, 16, 8, 0>;
using Abgr8888 = FixedLayout<0, 8, 16, 24>;
using Bgra8888 = FixedLayout<8, 16, 24, 0>;

// One row of the search table. flags is the full set of operations the blitter can serve, not an
// exact match, and cpu_features lists what it requires, zero meaning nothing. A null blitter marks
// the end.
struct GeneratedEntry {
    uint32_t src_format;
    uint32_t dst_format;
    uint32_t flags;
    uint32_t cpu_features;
    RowBlitter blitter;
};

constexpr uint32_t kScale = 0x200, kBlend = 0xF0, kModulate = 0x3;
// Each set without kScale comes before the same set with it, so the first-match search gives an
// unscaled blend or modulate request the unscaled instance.
constexpr uint32_t kFlagSets[7] = {kScale,          kBlend,          kBlend | kScale, kModulate,
                                   kModulate | kScale, kModulate | kBlend,
                                   kModulate | kBlend | kScale};

template <class S, class D>
constexpr RowBlitter pick(uint32_t flags) {
    // Only kScale changes the instance. Sets that differ in blending or modulation share the same
    // function.
    return (flags & kScale) ? slow_blit<S, D, false, true> : slow_blit<S, D, false, false>;
}

template <class S, class D>
constexpr void add_pair(GeneratedEntry*& out, uint32_t src, uint32_t dst) {
    for (uint32_t flags : kFlagSets) *out++ = {src, dst, flags, 0, pick<S, D>(flags)};
}

template <class S>
constexpr void add_source(GeneratedEntry*& out, uint32_t src) {
    add_pair<S, Rgb888>(out, src, NUV_PIXELFORMAT_RGB888);
    add_pair<S, Bgr888>(out, src, NUV_PIXELFORMAT_BGR888);
    add_pair<S, Argb8888>(out, src, NUV_PIXELFORMAT_ARGB8888);
}

struct GeneratedTable {
    // Six sources times three destinations times seven flag sets make 126 rows, plus the
    // terminator. Adding a format or flag set means raising this size, since add_pair writes
    // without a bounds check.
    GeneratedEntry entries[127] = {};
    GeneratedTable() {
        GeneratedEntry* out = entries;
        add_source<Rgb888>(out, NUV_PIXELFORMAT_RGB888);
        add_source<Bgr888>(out, NUV_PIXELFORMAT_BGR888);
        add_source<Argb8888>(out, NUV_PIXELFORMAT_ARGB8888);
        add_source<Rgba8888>(out, NUV_PIXELFORMAT_RGBA8888);
        add_source<Abgr8888>(out, NUV_PIXELFORMAT_ABGR8888);
        add_source<Bgra8888>(out, NUV_PIXELFORMAT_BGRA8888);
        // entries[126] stays all zero and ends the table.
    }
};

const GeneratedTable& generated_table() {
    static const GeneratedTable table;
    return table;
}

}  // namespace

RowBlitter choose_generated_blitter(uint32_t src_format, uint32_t dst_format, uint32_t flags,
                                    uint32_t cpu_features) {
    // Bits outside this mask do not affect the search. 0x100 passes the mask but is in none of the
    // seven sets, so a request with it gets null.
    const uint32_t wanted = flags & 0x3F3;
    for (const GeneratedEntry* e = generated_table().entries; e->blitter; ++e) {
        if (e->src_format != src_format || e->dst_format != dst_format) continue;
        // The row must cover every wanted bit. A request of 0x10 skips the kScale row, as 0x10 &
        // 0x200 is 0, and stops at kBlend.
        if ((wanted & e->flags) != wanted) continue;
        if ((e->cpu_features & cpu_features) != e->cpu_features) continue;
        return e->blitter;
    }
    return nullptr;
}

// Takes both layouts at run time, so it needs no table row for its format pair.
void blit_slow(BlitParams* info) { slow_blit<RuntimeLayout, RuntimeLayout, true, true>(info); }

}  // namespace nuv::video
