// Arbitrary triangle geometry. On the software renderer pairs of triangles
// that form axis-aligned rectangles are drawn as copies or fills instead,
// because its blitters are far faster than its triangle rasterizer.
#include <cstring>

#include "render/render_frontend.h"

namespace nuv::render {

namespace {

// Checks a triangle list and turns it into queued draw commands. The arguments are bundled into
// one GeometryInput, which holds only pointers into the caller's arrays, and every vertex is read
// through the accessors below so that strides and index sizes are handled in one place. After
// validation, most renderers get the whole list as one geometry command. The software renderer is
// walked triangle by triangle with one triangle held back, until it either pairs with its
// successor into a rectangle or is queued alone.
struct GeometryInput {
    NUV_Texture* texture;
    const float* xy;
    int xy_stride;
    const NUV_Color* color;
    int color_stride;
    const float* uv;
    int uv_stride;
    int num_vertices;
    const void* indices;
    int num_indices;
    int size_indices;
};

// Strides are in bytes, hence the detour through char: vertex 3 with a stride of 20 starts 60
// bytes in. Widening k before the multiplication keeps large arrays from overflowing int.
const float* xy_at(const GeometryInput& in, int k) {
    return reinterpret_cast<const float*>(reinterpret_cast<const char*>(in.xy) +
                                          static_cast<ptrdiff_t>(k) * in.xy_stride);
}
const float* uv_at(const GeometryInput& in, int k) {
    return reinterpret_cast<const float*>(reinterpret_cast<const char*>(in.uv) +
                                          static_cast<ptrdiff_t>(k) * in.uv_stride);
}
// Copied out bytewise because an arbitrary byte stride need not leave the colour aligned.
NUV_Color color_at(const GeometryInput& in, int k) {
    NUV_Color c;
    std::memcpy(&c, reinterpret_cast<const char*>(in.color) +
                        static_cast<ptrdiff_t>(k) * in.color_stride,
                sizeof(c));
    return c;
}
// The value depends on the machine's byte order, so it is good only for testing two colours for
// equality.
uint32_t packed_color(const GeometryInput& in, int k) {
    const NUV_Color c = color_at(in, k);
    uint32_t v;
    std::memcpy(&v, &c, sizeof(v));
    return v;
}

// Without indices render_geometry sets size_indices to 0, and the default case then makes corner i
// simply vertex i. Four-byte indices are read as signed, so huge unsigned values turn negative and
// are rejected by validate.
int index_at(const GeometryInput& in, int i) {
    switch (in.size_indices) {
        case 1: return static_cast<const uint8_t*>(in.indices)[i];
        case 2: return static_cast<const uint16_t*>(in.indices)[i];
        case 4: return static_cast<const int32_t*>(in.indices)[i];
        default: return i;
    }
}

// Compares exactly, without a tolerance. Texture coordinates count only when there is a texture,
// since uv may be null otherwise.
bool same_vertex(const GeometryInput& in, int a, int b) {
    const float* pa = xy_at(in, a);
    const float* pb = xy_at(in, b);
    if (pa[0] != pb[0] || pa[1] != pb[1]) return false;
    if (in.texture) {
        const float* ua = uv_at(in, a);
        const float* ub = uv_at(in, b);
        if (ua[0] != ub[0] || ua[1] != ub[1]) return false;
    }
    return packed_color(in, a) == packed_color(in, b);
}

// Runs before anything is queued, so bad input never leaves half a draw behind. Every vertex is
// checked, even one that no index refers to.
int validate(NUV_Renderer* renderer, const GeometryInput& in, int count) {
    for (int k = 0; k < in.num_vertices; ++k) {
        const float* p = xy_at(in, k);
        if (!finite2(p[0], p[1])) return invalid_param("xy");
        if (in.texture) {
            const float* t = uv_at(in, k);
            // Written so that NaN fails too.
            if (!(t[0] >= 0.0f && t[0] <= 1.0f && t[1] >= 0.0f && t[1] <= 1.0f)) {
                return NUV_SetError("Values of 'uv' out of bounds %f %f at %d/%d",
                                    static_cast<double>(t[0]), static_cast<double>(t[1]), k,
                                    in.num_vertices);
            }
        }
    }
    // Unindexed input needs no range check: count equals num_vertices there and index_at returns i
    // itself.
    if (in.indices) {
        for (int i = 0; i < count; ++i) {
            const int j = index_at(in, i);
            if (j < 0 || j >= in.num_vertices) {
                return NUV_SetError("Values of 'indices' out of bounds");
            }
        }
    }
    (void)renderer;
    return 0;
}

int queue_all(NUV_Renderer* renderer, const GeometryInput& in) {
    return QueueCmdGeometry(renderer, in.texture, in.xy, in.xy_stride, in.color,
                            in.color_stride, in.uv, in.uv_stride, in.num_vertices, in.indices,
                            in.num_indices, in.size_indices, renderer->scale.x,
                            renderer->scale.y);
}

// Queues one triangle against the full vertex array. The three corners are already resolved to
// ints, which is why the index size is 4 whatever the caller's was.
int queue_triangle(NUV_Renderer* renderer, const GeometryInput& in, const int tri[3]) {
    const int rc =
        QueueCmdGeometry(renderer, in.texture, in.xy, in.xy_stride, in.color, in.color_stride,
                         in.uv, in.uv_stride, in.num_vertices, tri, 3, 4, renderer->scale.x,
                         renderer->scale.y);
    return rc < 0 ? rc : FlushIfNotBatching(renderer);
}

// A is the top-left corner of the triangle and B the bottom-right, when
// the triangle is half of an axis-aligned rectangle.
int corner(const GeometryInput& in, const int tri[3], bool top_left) {
    const float* p0 = xy_at(in, tri[0]);
    const float* p1 = xy_at(in, tri[1]);
    const float* p2 = xy_at(in, tri[2]);
    // Orders two points on both axes at once; points such as (10,0) and (0,10) are unordered in
    // either direction.
    const auto before = [top_left](const float* a, const float* b) {
        return top_left ? (a[0] <= b[0] && a[1] <= b[1]) : (a[0] >= b[0] && a[1] >= b[1]);
    };
    int candidate = -1;
    const float* cp = nullptr;
    if (before(p0, p1)) {
        candidate = tri[0];
        cp = p0;
    } else if (before(p1, p0)) {
        candidate = tri[1];
        cp = p1;
    }
    if (candidate >= 0 && before(cp, p2)) return candidate;
    // The third corner is the fallback and may be no real extreme, so the caller has to test the
    // result. For (0,0), (10,0), (10,10) the top-left search returns the first corner; the
    // bottom-right search tries (10,0), finds it not below (10,10), and ends here with the correct
    // corner.
    return tri[2];
}

// True when p is one of the other two corners of the rectangle spanned by a and b. The equality is
// exact, so a slightly rotated quad stays a pair of triangles.
bool at_corner(const float* p, const float* a, const float* b) {
    return (p[0] == a[0] && p[1] == b[1]) || (p[0] == b[0] && p[1] == a[1]);
}

// Expects a as top-left and b as bottom-right. One vertex is enough for the colour because
// geometry_as_rects has found all the corners equal.
void draw_rectangle(NUV_Renderer* renderer, const GeometryInput& in, int a, int b, int first) {
    const float* pa = xy_at(in, a);
    const float* pb = xy_at(in, b);
    NUV_FRect dst = {pa[0], pa[1], pb[0] - pa[0], pb[1] - pa[1]};
    const NUV_Color c = color_at(in, first);
    if (in.texture) {
        NUV_Texture* texture = in.texture;
        const float* ua = uv_at(in, a);
        const float* ub = uv_at(in, b);
        NUV_Rect src;
        // Texture coordinates become texels: with a width of 64, u from 0.25 to 0.75 gives x 16
        // and w 48 - 16 = 32. A mirrored u gives a negative w.
        src.x = to_int(texture->w * ua[0]);
        src.y = to_int(texture->h * ua[1]);
        src.w = to_int(texture->w * ub[0] - src.x);
        src.h = to_int(texture->h * ub[1] - src.y);
        if (src.w == 0 || src.h == 0) return;
        NUV_SetTextureAlphaMod(texture, c.a);
        NUV_SetTextureColorMod(texture, c.r, c.g, c.b);
        if (src.w > 0 && src.h > 0) {
            NUV_RenderCopyF(renderer, texture, &src, &dst);
            return;
        }
        int flip = NUV_FLIP_NONE;
        if (src.w < 0) {
            // The size is negated first, so that subtracting it moves the origin to the lower
            // edge: x 48 with w -32 becomes x 16 with w 32, flipped.
            src.w = -src.w;
            src.x -= src.w;
            flip |= NUV_FLIP_HORIZONTAL;
        }
        if (src.h < 0) {
            src.h = -src.h;
            src.y -= src.h;
            flip |= NUV_FLIP_VERTICAL;
        }
        NUV_RenderCopyExF(renderer, texture, &src, &dst, 0.0, nullptr,
                          static_cast<NUV_RendererFlip>(flip));
    } else if (dst.w != 0.0f && dst.h != 0.0f) {
        NUV_SetRenderDrawBlendMode(renderer, NUV_BLENDMODE_BLEND);
        NUV_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
        NUV_RenderFillRectF(renderer, &dst);
    }
}

// While have_prev is set, prev holds a triangle that is not drawn yet. It is always dealt with
// before cur takes its place, which keeps the drawing order. A triangle that fails to queue does
// not stop the loop; it only turns the result into -1.
int geometry_as_rects(NUV_Renderer* renderer, const GeometryInput& in, int count) {
    const NUV_BlendMode saved_blend = renderer->blend_mode;
    const NUV_Color saved_color = renderer->color;
    int rc = 0;
    int prev[3] = {-1, -1, -1};
    bool have_prev = false;
    for (int i = 0; i + 2 < count; i += 3) {
        int cur[3] = {index_at(in, i), index_at(in, i + 1), index_at(in, i + 2)};
        // Unindexed corners all have different numbers, so equal vertices are renamed to the
        // previous triangle's. If 3 equals 0 and 4 equals 2, then {3,4,5} after {0,1,2} becomes
        // {0,2,5}, and two shared corners can be counted.
        if (!in.indices && have_prev) {
            for (int& k : cur) {
                for (int p : prev) {
                    if (same_vertex(in, k, p)) {
                        k = p;
                        break;
                    }
                }
            }
        }
        if (!have_prev) {
            std::memcpy(prev, cur, sizeof(prev));
            have_prev = true;
            continue;
        }
        int shared = 0;
        for (int p : prev) shared += (p == cur[0] || p == cur[1] || p == cur[2]) ? 1 : 0;
        bool is_rect = false;
        int a = -1, b = -1;
        if (shared == 2) {
            a = corner(in, cur, true);
            b = corner(in, cur, false);
            int c = -1, c2 = -1;
            for (int k : cur) {
                if (k != a && k != b) c = k;
            }
            for (int k : prev) {
                if (k != a && k != b) {
                    c2 = k;
                    break;
                }
            }
            // A degenerate triangle such as {0,0,1} leaves c at -1 and falls back to plain
            // triangles.
            if (a != b && c >= 0 && c2 >= 0) {
                const float* pa = xy_at(in, a);
                const float* pb = xy_at(in, b);
                const uint32_t ca = packed_color(in, a);
                // A fill or copy has a single colour, so differing corner colours need real
                // triangles.
                is_rect = at_corner(xy_at(in, c), pa, pb) && at_corner(xy_at(in, c2), pa, pb) &&
                          ca == packed_color(in, b) && ca == packed_color(in, c) &&
                          ca == packed_color(in, c2);
            }
        }
        if (is_rect) {
            draw_rectangle(renderer, in, a, b, cur[0]);
            // Both triangles are used up, so the next one starts a new pair.
            have_prev = false;
        } else {
            // The held triangle found no partner; the current one is held instead and may pair
            // with the next.
            if (queue_triangle(renderer, in, prev) < 0) rc = -1;
            std::memcpy(prev, cur, sizeof(prev));
        }
    }
    // A triangle left over at the end, such as the third of three, still has to be drawn.
    if (have_prev && queue_triangle(renderer, in, prev) < 0) rc = -1;
    // Commands already queued carry their own copies of colour and blend mode, so restoring the
    // fields does not affect them.
    renderer->blend_mode = saved_blend;
    renderer->color = saved_color;
    return rc;
}

// Takes the input by value because it replaces the texture and the index size.
int render_geometry(NUV_Renderer* renderer, GeometryInput in) {
    if (!renderer->QueueGeometry) return nuv::unsupported();
    if (in.texture) {
        if (!is_texture(in.texture)) return invalid_param("texture");
        if (in.texture->renderer != renderer) {
            return NUV_SetError("Texture was not created with this renderer");
        }
    }
    if (!in.xy) return invalid_param("xy");
    if (!in.color) return invalid_param("color");
    if (in.texture && !in.uv) return invalid_param("uv");
    const int count = in.indices ? in.num_indices : in.num_vertices;
    if (count % 3 != 0) return invalid_param(in.indices ? "num_indices" : "num_vertices");
    if (in.indices) {
        if (in.size_indices != 1 && in.size_indices != 2 && in.size_indices != 4) {
            return invalid_param("size_indices");
        }
    } else {
        in.size_indices = 0;
    }
    // Too few vertices or a hidden renderer count as success, and the vertex data is then not
    // examined.
    if (count < 3 || in.num_vertices < 3 || renderer->hidden) return 0;
    if (validate(renderer, in, count) < 0) return -1;
    if (in.texture) {
        // The swap comes before the stamp, so that the generation lands on the texture the command
        // will really use.
        if (in.texture->native) in.texture = in.texture->native;
        in.texture->last_command_generation = renderer->render_command_generation;
    }
    if (renderer->info.flags & NUV_RENDERER_SOFTWARE) {
        return geometry_as_rects(renderer, in, count);
    }
    const int rc = queue_all(renderer, in);
    return rc < 0 ? rc : FlushIfNotBatching(renderer);
}

}  // namespace

}  // namespace nuv::render

using namespace nuv::render;

extern "C" {

int NUV_RenderGeometryRaw(NUV_Renderer* renderer, NUV_Texture* texture, const float* xy,
                          int xy_stride, const NUV_Color* color, int color_stride,
                          const float* uv, int uv_stride, int num_vertices, const void* indices,
                          int num_indices, int size_indices) {
    if (!is_renderer(renderer)) return nuv::invalid_param("renderer");
    const GeometryInput in = {texture, xy,           xy_stride,   color,
                              color_stride, uv,      uv_stride,   num_vertices,
                              indices,      num_indices, size_indices};
    return nuv::guarded(-1, [&] { return render_geometry(renderer, in); });
}

// Positions, colours and texture coordinates are interleaved in NUV_Vertex, so all three pointers
// step by its size. The null test must come first because member addresses are formed from
// vertices.
int NUV_RenderGeometry(NUV_Renderer* renderer, NUV_Texture* texture, const NUV_Vertex* vertices,
                       int num_vertices, const int* indices, int num_indices) {
    if (!vertices) return nuv::invalid_param("vertices");
    const int stride = static_cast<int>(sizeof(NUV_Vertex));
    return NUV_RenderGeometryRaw(renderer, texture, &vertices->position.x, stride,
                                 &vertices->color, stride, &vertices->tex_coord.x, stride,
                                 num_vertices, indices, num_indices, 4);
}

}  // extern "C"
