// Stand-ins for the blit mapping until the mapping code lands in blit*.cpp.
// Allocation and invalidation are the real thing (surface creation and
// freeing rely on them); building a mapping reports that no blitter exists.
// Whoever implements one of these deletes it here.
#include "internal.h"
#include "video/surface_internal.h"

namespace nuv::video {

BlitMapping* AllocBlitMapping() {
    auto* map = static_cast<BlitMapping*>(NUV_calloc(1, sizeof(BlitMapping)));
    if (!map) {
        out_of_memory();
        return nullptr;
    }
    map->info.r = map->info.g = map->info.b = map->info.a = 0xFF;
    return map;
}

void InvalidateBlitMapping(BlitMapping* map) {
    if (!map) return;
    if (map->dst) list_remove(blit_targets(map->dst), map);
    map->dst = nullptr;
    map->src_palette_version = 0;
    map->dst_palette_version = 0;
    NUV_free(map->info.table);
    map->info.table = nullptr;
}

void FreeBlitMapping(BlitMapping* map) {
    if (!map) return;
    InvalidateBlitMapping(map);
    NUV_free(map);
}

void InvalidateMappingsTo(NUV_Surface* surface) {
    ListNode* head = *blit_targets(surface);
    *blit_targets(surface) = nullptr;
    for (ListNode* node = head; node; node = node->next) {
        auto* map = static_cast<BlitMapping*>(node->entry);
        // The list is already detached, so only forget the destination.
        map->dst = nullptr;
        InvalidateBlitMapping(map);
    }
    list_clear(&head);
}

int BuildBlitMapping(NUV_Surface* src, NUV_Surface* dst) {
    InvalidateBlitMapping(src->map);
    return NUV_SetError("Blit combination not supported");
}

int ChooseBlitter(NUV_Surface* src) {
    InvalidateBlitMapping(src->map);
    return NUV_SetError("Blit combination not supported");
}

int EncodeSurfaceRLE(NUV_Surface*) { return -1; }

void DecodeSurfaceRLE(NUV_Surface* surface, bool) { surface->flags &= ~NUV_SURFACE_RLE; }

}  // namespace nuv::video
