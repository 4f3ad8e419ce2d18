/* The 2D renderer: hardware-independent drawing onto a window or a
   software surface. Every drawing call is recorded in the renderer's
   command queue and handed to the back end when the queue is flushed
   (present, an explicit flush, reading pixels, a target switch, a texture
   change under queued draws, and after every call when batching is off).

   Errors: every call checks its renderer and texture; a null or destroyed
   handle sets "Parameter 'renderer' is invalid" (or 'texture') and returns
   -1, null, 0 or nothing by its result type. Thread: a renderer and its
   textures are used from the one thread that drives it. */
#ifndef NUV_render_h_
#define NUV_render_h_

#include "NUV_stdinc.h"
#include "NUV_blendmode.h"
#include "NUV_rect.h"
#include "NUV_surface.h"
#include "NUV_video.h"

NUV_BEGIN_C_DECLS

typedef enum NUV_RendererFlags {
    NUV_RENDERER_SOFTWARE = 0x00000001,
    NUV_RENDERER_ACCELERATED = 0x00000002,
    NUV_RENDERER_PRESENTVSYNC = 0x00000004,
    NUV_RENDERER_TARGETTEXTURE = 0x00000008
} NUV_RendererFlags;

/* 84 bytes on 32-bit ARM; copied out whole. */
typedef struct NUV_RendererInfo {
    const char *name;
    uint32_t flags;
    uint32_t num_texture_formats;
    uint32_t texture_formats[16];
    int max_texture_width;  /* 0: no limit */
    int max_texture_height; /* 0: no limit */
} NUV_RendererInfo;

/* 20 bytes a vertex. */
typedef struct NUV_Vertex {
    NUV_FPoint position;
    NUV_Color color;
    NUV_FPoint tex_coord;
} NUV_Vertex;

typedef enum NUV_TextureAccess {
    NUV_TEXTUREACCESS_STATIC = 0,
    NUV_TEXTUREACCESS_STREAMING = 1,
    NUV_TEXTUREACCESS_TARGET = 2
} NUV_TextureAccess;

typedef enum NUV_TextureModulate {
    NUV_TEXTUREMODULATE_NONE = 0x00000000,
    NUV_TEXTUREMODULATE_COLOR = 0x00000001,
    NUV_TEXTUREMODULATE_ALPHA = 0x00000002
} NUV_TextureModulate;

typedef enum NUV_RendererFlip {
    NUV_FLIP_NONE = 0x00000000,
    NUV_FLIP_HORIZONTAL = 0x00000001,
    NUV_FLIP_VERTICAL = 0x00000002
} NUV_RendererFlip;

typedef enum NUV_BlendFactor {
    NUV_BLENDFACTOR_ZERO = 0x1,
    NUV_BLENDFACTOR_ONE = 0x2,
    NUV_BLENDFACTOR_SRC_COLOR = 0x3,
    NUV_BLENDFACTOR_ONE_MINUS_SRC_COLOR = 0x4,
    NUV_BLENDFACTOR_SRC_ALPHA = 0x5,
    NUV_BLENDFACTOR_ONE_MINUS_SRC_ALPHA = 0x6,
    NUV_BLENDFACTOR_DST_COLOR = 0x7,
    NUV_BLENDFACTOR_ONE_MINUS_DST_COLOR = 0x8,
    NUV_BLENDFACTOR_DST_ALPHA = 0x9,
    NUV_BLENDFACTOR_ONE_MINUS_DST_ALPHA = 0xA
} NUV_BlendFactor;

typedef enum NUV_BlendOperation {
    NUV_BLENDOPERATION_ADD = 0x1,
    NUV_BLENDOPERATION_SUBTRACT = 0x2,
    NUV_BLENDOPERATION_REV_SUBTRACT = 0x3,
    NUV_BLENDOPERATION_MINIMUM = 0x4,
    NUV_BLENDOPERATION_MAXIMUM = 0x5
} NUV_BlendOperation;

struct NUV_Renderer;
typedef struct NUV_Renderer NUV_Renderer;
struct NUV_Texture;
typedef struct NUV_Texture NUV_Texture;

/* Drivers and renderers. NUV_CreateRenderer: index -1 picks the first
   driver (or the one named by "NUV_RENDER_DRIVER") that has every flag;
   a window holds at most one renderer. */
NUV_DECLSPEC int NUV_GetNumRenderDrivers(void);
NUV_DECLSPEC int NUV_GetRenderDriverInfo(int index, NUV_RendererInfo *info);
NUV_DECLSPEC int NUV_CreateWindowAndRenderer(int width, int height, uint32_t window_flags,
                                             NUV_Window **window, NUV_Renderer **renderer);
NUV_DECLSPEC NUV_Renderer *NUV_CreateRenderer(NUV_Window *window, int index, uint32_t flags);
NUV_DECLSPEC NUV_Renderer *NUV_CreateSoftwareRenderer(NUV_Surface *surface);
NUV_DECLSPEC NUV_Renderer *NUV_GetRenderer(NUV_Window *window);
NUV_DECLSPEC NUV_Window *NUV_RenderGetWindow(NUV_Renderer *renderer);
NUV_DECLSPEC int NUV_GetRendererInfo(NUV_Renderer *renderer, NUV_RendererInfo *info);
NUV_DECLSPEC int NUV_GetRendererOutputSize(NUV_Renderer *renderer, int *w, int *h);

/* Textures. */
NUV_DECLSPEC NUV_Texture *NUV_CreateTexture(NUV_Renderer *renderer, uint32_t format, int access,
                                            int w, int h);
NUV_DECLSPEC NUV_Texture *NUV_CreateTextureFromSurface(NUV_Renderer *renderer,
                                                       NUV_Surface *surface);
NUV_DECLSPEC int NUV_QueryTexture(NUV_Texture *texture, uint32_t *format, int *access, int *w,
                                  int *h);
NUV_DECLSPEC int NUV_SetTextureColorMod(NUV_Texture *texture, uint8_t r, uint8_t g, uint8_t b);
NUV_DECLSPEC int NUV_GetTextureColorMod(NUV_Texture *texture, uint8_t *r, uint8_t *g,
                                        uint8_t *b);
NUV_DECLSPEC int NUV_SetTextureAlphaMod(NUV_Texture *texture, uint8_t alpha);
NUV_DECLSPEC int NUV_GetTextureAlphaMod(NUV_Texture *texture, uint8_t *alpha);
NUV_DECLSPEC int NUV_SetTextureBlendMode(NUV_Texture *texture, NUV_BlendMode blendMode);
NUV_DECLSPEC int NUV_GetTextureBlendMode(NUV_Texture *texture, NUV_BlendMode *blendMode);
NUV_DECLSPEC int NUV_SetTextureScaleMode(NUV_Texture *texture, NUV_ScaleMode scaleMode);
NUV_DECLSPEC int NUV_GetTextureScaleMode(NUV_Texture *texture, NUV_ScaleMode *scaleMode);
NUV_DECLSPEC int NUV_SetTextureUserData(NUV_Texture *texture, void *userdata);
NUV_DECLSPEC void *NUV_GetTextureUserData(NUV_Texture *texture);
NUV_DECLSPEC int NUV_UpdateTexture(NUV_Texture *texture, const NUV_Rect *rect,
                                   const void *pixels, int pitch);
NUV_DECLSPEC int NUV_UpdateYUVTexture(NUV_Texture *texture, const NUV_Rect *rect,
                                      const uint8_t *Yplane, int Ypitch, const uint8_t *Uplane,
                                      int Upitch, const uint8_t *Vplane, int Vpitch);
NUV_DECLSPEC int NUV_UpdateNVTexture(NUV_Texture *texture, const NUV_Rect *rect,
                                     const uint8_t *Yplane, int Ypitch, const uint8_t *UVplane,
                                     int UVpitch);
NUV_DECLSPEC int NUV_LockTexture(NUV_Texture *texture, const NUV_Rect *rect, void **pixels,
                                 int *pitch);
NUV_DECLSPEC int NUV_LockTextureToSurface(NUV_Texture *texture, const NUV_Rect *rect,
                                          NUV_Surface **surface);
NUV_DECLSPEC void NUV_UnlockTexture(NUV_Texture *texture);
NUV_DECLSPEC void NUV_DestroyTexture(NUV_Texture *texture);
NUV_DECLSPEC int NUV_GL_BindTexture(NUV_Texture *texture, float *texw, float *texh);
NUV_DECLSPEC int NUV_GL_UnbindTexture(NUV_Texture *texture);

/* Targets, viewport, clipping, scale and logical size. Rectangles given
   to the viewport and clip calls are in logical units. */
NUV_DECLSPEC NUV_bool NUV_RenderTargetSupported(NUV_Renderer *renderer);
NUV_DECLSPEC int NUV_SetRenderTarget(NUV_Renderer *renderer, NUV_Texture *texture);
NUV_DECLSPEC NUV_Texture *NUV_GetRenderTarget(NUV_Renderer *renderer);
NUV_DECLSPEC int NUV_RenderSetLogicalSize(NUV_Renderer *renderer, int w, int h);
NUV_DECLSPEC void NUV_RenderGetLogicalSize(NUV_Renderer *renderer, int *w, int *h);
NUV_DECLSPEC int NUV_RenderSetIntegerScale(NUV_Renderer *renderer, NUV_bool enable);
NUV_DECLSPEC NUV_bool NUV_RenderGetIntegerScale(NUV_Renderer *renderer);
NUV_DECLSPEC int NUV_RenderSetViewport(NUV_Renderer *renderer, const NUV_Rect *rect);
NUV_DECLSPEC void NUV_RenderGetViewport(NUV_Renderer *renderer, NUV_Rect *rect);
NUV_DECLSPEC int NUV_RenderSetClipRect(NUV_Renderer *renderer, const NUV_Rect *rect);
NUV_DECLSPEC void NUV_RenderGetClipRect(NUV_Renderer *renderer, NUV_Rect *rect);
NUV_DECLSPEC NUV_bool NUV_RenderIsClipEnabled(NUV_Renderer *renderer);
NUV_DECLSPEC int NUV_RenderSetScale(NUV_Renderer *renderer, float scaleX, float scaleY);
NUV_DECLSPEC void NUV_RenderGetScale(NUV_Renderer *renderer, float *scaleX, float *scaleY);
NUV_DECLSPEC void NUV_RenderWindowToLogical(NUV_Renderer *renderer, int windowX, int windowY,
                                            float *logicalX, float *logicalY);
NUV_DECLSPEC void NUV_RenderLogicalToWindow(NUV_Renderer *renderer, float logicalX,
                                            float logicalY, int *windowX, int *windowY);
NUV_DECLSPEC int NUV_SetRenderDrawColor(NUV_Renderer *renderer, uint8_t r, uint8_t g, uint8_t b,
                                        uint8_t a);
NUV_DECLSPEC int NUV_GetRenderDrawColor(NUV_Renderer *renderer, uint8_t *r, uint8_t *g,
                                        uint8_t *b, uint8_t *a);
NUV_DECLSPEC int NUV_SetRenderDrawBlendMode(NUV_Renderer *renderer, NUV_BlendMode blendMode);
NUV_DECLSPEC int NUV_GetRenderDrawBlendMode(NUV_Renderer *renderer, NUV_BlendMode *blendMode);

/* A blend mode from its six parts; the five named modes come back under
   their short values. Support depends on the back end. */
NUV_DECLSPEC NUV_BlendMode NUV_ComposeCustomBlendMode(NUV_BlendFactor srcColorFactor,
                                                      NUV_BlendFactor dstColorFactor,
                                                      NUV_BlendOperation colorOperation,
                                                      NUV_BlendFactor srcAlphaFactor,
                                                      NUV_BlendFactor dstAlphaFactor,
                                                      NUV_BlendOperation alphaOperation);

/* Drawing. Coordinates are logical units; counts below the minimum draw
   nothing and succeed; while the window is hidden nothing is queued. */
NUV_DECLSPEC int NUV_RenderClear(NUV_Renderer *renderer);
NUV_DECLSPEC int NUV_RenderDrawPoint(NUV_Renderer *renderer, int x, int y);
NUV_DECLSPEC int NUV_RenderDrawPoints(NUV_Renderer *renderer, const NUV_Point *points,
                                      int count);
NUV_DECLSPEC int NUV_RenderDrawLine(NUV_Renderer *renderer, int x1, int y1, int x2, int y2);
NUV_DECLSPEC int NUV_RenderDrawLines(NUV_Renderer *renderer, const NUV_Point *points,
                                     int count);
NUV_DECLSPEC int NUV_RenderDrawRect(NUV_Renderer *renderer, const NUV_Rect *rect);
NUV_DECLSPEC int NUV_RenderDrawRects(NUV_Renderer *renderer, const NUV_Rect *rects, int count);
NUV_DECLSPEC int NUV_RenderFillRect(NUV_Renderer *renderer, const NUV_Rect *rect);
NUV_DECLSPEC int NUV_RenderFillRects(NUV_Renderer *renderer, const NUV_Rect *rects, int count);
NUV_DECLSPEC int NUV_RenderCopy(NUV_Renderer *renderer, NUV_Texture *texture,
                                const NUV_Rect *srcrect, const NUV_Rect *dstrect);
NUV_DECLSPEC int NUV_RenderCopyEx(NUV_Renderer *renderer, NUV_Texture *texture,
                                  const NUV_Rect *srcrect, const NUV_Rect *dstrect,
                                  const double angle, const NUV_Point *center,
                                  const NUV_RendererFlip flip);
NUV_DECLSPEC int NUV_RenderDrawPointF(NUV_Renderer *renderer, float x, float y);
NUV_DECLSPEC int NUV_RenderDrawPointsF(NUV_Renderer *renderer, const NUV_FPoint *points,
                                       int count);
NUV_DECLSPEC int NUV_RenderDrawLineF(NUV_Renderer *renderer, float x1, float y1, float x2,
                                     float y2);
NUV_DECLSPEC int NUV_RenderDrawLinesF(NUV_Renderer *renderer, const NUV_FPoint *points,
                                      int count);
NUV_DECLSPEC int NUV_RenderDrawRectF(NUV_Renderer *renderer, const NUV_FRect *rect);
NUV_DECLSPEC int NUV_RenderDrawRectsF(NUV_Renderer *renderer, const NUV_FRect *rects,
                                      int count);
NUV_DECLSPEC int NUV_RenderFillRectF(NUV_Renderer *renderer, const NUV_FRect *rect);
NUV_DECLSPEC int NUV_RenderFillRectsF(NUV_Renderer *renderer, const NUV_FRect *rects,
                                      int count);
NUV_DECLSPEC int NUV_RenderCopyF(NUV_Renderer *renderer, NUV_Texture *texture,
                                 const NUV_Rect *srcrect, const NUV_FRect *dstrect);
NUV_DECLSPEC int NUV_RenderCopyExF(NUV_Renderer *renderer, NUV_Texture *texture,
                                   const NUV_Rect *srcrect, const NUV_FRect *dstrect,
                                   const double angle, const NUV_FPoint *center,
                                   const NUV_RendererFlip flip);
NUV_DECLSPEC int NUV_RenderGeometry(NUV_Renderer *renderer, NUV_Texture *texture,
                                    const NUV_Vertex *vertices, int num_vertices,
                                    const int *indices, int num_indices);
NUV_DECLSPEC int NUV_RenderGeometryRaw(NUV_Renderer *renderer, NUV_Texture *texture,
                                       const float *xy, int xy_stride, const NUV_Color *color,
                                       int color_stride, const float *uv, int uv_stride,
                                       int num_vertices, const void *indices, int num_indices,
                                       int size_indices);
/* Reads the current target; rect in output pixels, null for the viewport;
   format 0 is the target's own. */
NUV_DECLSPEC int NUV_RenderReadPixels(NUV_Renderer *renderer, const NUV_Rect *rect,
                                      uint32_t format, void *pixels, int pitch);
NUV_DECLSPEC void NUV_RenderPresent(NUV_Renderer *renderer);
NUV_DECLSPEC void NUV_DestroyRenderer(NUV_Renderer *renderer);
/* Hands the queued commands to the back end now; does not check the
   renderer handle (a null renderer fails with the invalid-parameter error). */
NUV_DECLSPEC int NUV_RenderFlush(NUV_Renderer *renderer);
NUV_DECLSPEC int NUV_RenderSetVSync(NUV_Renderer *renderer, int vsync);
/* No Metal back end exists here: both give null. */
NUV_DECLSPEC void *NUV_RenderGetMetalLayer(NUV_Renderer *renderer);
NUV_DECLSPEC void *NUV_RenderGetMetalCommandEncoder(NUV_Renderer *renderer);

NUV_END_C_DECLS

#endif
