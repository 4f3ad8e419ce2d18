// Points, lines and filled rectangles drawn straight into a surface,
// clipped to its clip rectangle. The Draw forms store a pixel value already
// in the surface's format; the Blend forms combine an RGBA colour with each
// destination pixel by blend mode. Used by the software renderer.
#ifndef NUV_SRC_RENDER_SOFTWARE_DRAW_H_
#define NUV_SRC_RENDER_SOFTWARE_DRAW_H_

#include <cstdint>

#include "NUV_blendmode.h"
#include "NUV_rect.h"
#include "NUV_surface.h"

int NUV_DrawPoint(NUV_Surface* dst, int x, int y, uint32_t color);
int NUV_DrawPoints(NUV_Surface* dst, const NUV_Point* points, int count, uint32_t color);
int NUV_DrawLine(NUV_Surface* dst, int x1, int y1, int x2, int y2, uint32_t color);
int NUV_DrawLines(NUV_Surface* dst, const NUV_Point* points, int count, uint32_t color);

int NUV_BlendPoint(NUV_Surface* dst, int x, int y, NUV_BlendMode mode, uint8_t r, uint8_t g,
                   uint8_t b, uint8_t a);
int NUV_BlendPoints(NUV_Surface* dst, const NUV_Point* points, int count, NUV_BlendMode mode,
                    uint8_t r, uint8_t g, uint8_t b, uint8_t a);
int NUV_BlendLine(NUV_Surface* dst, int x1, int y1, int x2, int y2, NUV_BlendMode mode,
                  uint8_t r, uint8_t g, uint8_t b, uint8_t a);
int NUV_BlendLines(NUV_Surface* dst, const NUV_Point* points, int count, NUV_BlendMode mode,
                   uint8_t r, uint8_t g, uint8_t b, uint8_t a);
// A null rect fills the whole clip rectangle.
int NUV_BlendFillRect(NUV_Surface* dst, const NUV_Rect* rect, NUV_BlendMode mode, uint8_t r,
                      uint8_t g, uint8_t b, uint8_t a);
int NUV_BlendFillRects(NUV_Surface* dst, const NUV_Rect* rects, int count, NUV_BlendMode mode,
                       uint8_t r, uint8_t g, uint8_t b, uint8_t a);

#endif
