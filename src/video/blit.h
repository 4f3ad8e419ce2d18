// The blitter families behind a surface's blit mapping: how a row blitter is
// chosen for a source/destination pair and the entry points of each family.
// Only the surface and renderer code includes this.
#ifndef NUV_SRC_VIDEO_BLIT_H_
#define NUV_SRC_VIDEO_BLIT_H_

#include <cstdint>

#include "video/surface_internal.h"

namespace nuv::video {

// Family choosers, reading the formats and settings in map->info: null
// when the family has no blitter for the pair.
RowBlitter choose_bitmap_blitter(const BlitMapping* map);
RowBlitter choose_index8_blitter(const BlitMapping* map);
RowBlitter choose_alpha_blitter(const BlitMapping* map);
RowBlitter choose_convert_blitter(const BlitMapping* map);
RowBlitter choose_generated_blitter(uint32_t src_format, uint32_t dst_format, uint32_t flags,
                                    uint32_t cpu_features);

void blit_copy(BlitParams* info);
void blit_slow(BlitParams* info);

// Process-wide CPU feature word of the generated table (computed once from
// compute_cpu_features, which reads NUV_BLIT_CPU_FEATURES first).
uint32_t blit_cpu_features();
uint32_t compute_cpu_features();

// The surface-level blit of an ordinary mapping: runs the row blitter in
// map->data over the two rectangles.
int software_blit(NUV_Surface* src, NUV_Rect* srcrect, NUV_Surface* dst, NUV_Rect* dstrect);

}  // namespace nuv::video

#endif
