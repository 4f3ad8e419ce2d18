// What the files of the software back end share: the renderer data, the
// vertex-buffer records the queue operations write and the queue runner
// reads, and the rotation and triangle routines.
#ifndef NUV_SRC_RENDER_SOFTWARE_SW_INTERNAL_H_
#define NUV_SRC_RENDER_SOFTWARE_SW_INTERNAL_H_

#include <cmath>
#include <cstdint>
#include <cstring>

#include "NUV_render.h"
#include "render/render_internal.h"

namespace nuv::render::sw {

struct RenderData {
    NUV_Surface* surface;  // the current target
    NUV_Surface* window;   // the window's framebuffer surface, cached
};

// Records follow each other without alignment; they are copied in and out.
struct PointRecord {
    int32_t x, y;
};
struct CopyRecord {
    NUV_Rect src;
    NUV_Rect dst;
};
struct CopyExRecord {
    NUV_Rect src;
    NUV_Rect dst;  // not scaled
    double angle;
    NUV_FPoint center;
    int32_t flip;
    float scale_x, scale_y;
};
// Destination points carry one fractional bit.
struct GeometryTexRecord {
    NUV_Point src;
    NUV_Point dst;
    NUV_Color color;
};
struct GeometryRecord {
    NUV_Point dst;
    NUV_Color color;
};
static_assert(sizeof(PointRecord) == 8 && sizeof(CopyRecord) == 32);
static_assert(sizeof(GeometryTexRecord) == 20 && sizeof(GeometryRecord) == 12);

template <class T>
inline T read_record(const void* base, size_t offset) {
    T v;
    std::memcpy(&v, static_cast<const uint8_t*>(base) + offset, sizeof v);
    return v;
}

// Truncation that stays defined for NaN and values beyond int: NaN is 0,
// the rest saturate.
inline int trunc_to_int(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(v);
}

NUV_Surface* current_surface(NUV_Renderer* renderer);

int run_command_queue(NUV_Renderer* renderer, RenderCommand* cmd, void* vertices,
                      size_t vertsize);

// Rotated and flipped copy of a texture onto the target; 0 or -1. The
// destination is scaled by the record's scale, then moved by the viewport
// origin (already in output pixels).
int render_copy_ex(NUV_Surface* target, NUV_Texture* texture, const CopyExRecord& copy,
                   NUV_Point viewport_origin);

// The output rectangle of a rotation about center, and the cosine and
// negated sine to rotate with (exact for quarter turns).
void compute_rotated_size(int w, int h, double angle, double center_x, double center_y,
                          NUV_Rect* out, double* cangle, double* sangle);
// Rotates a 32-bit surface with alpha or an 8-bit surface with a colour
// key into a new surface of the output size; null when it cannot.
NUV_Surface* rotate_surface(NUV_Surface* src, double angle, bool smooth, bool flip_h,
                            bool flip_v, const NUV_Rect* out, double cangle, double sangle,
                            double center_x, double center_y);

// Triangles with one fractional bit on the destination points.
int fill_triangle(NUV_Surface* dst, const GeometryRecord v[3], NUV_BlendMode blend);
int blit_triangle(NUV_Surface* src, const GeometryTexRecord v[3], NUV_Surface* dst,
                  NUV_ScaleMode scale_mode);

}  // namespace nuv::render::sw

#endif
