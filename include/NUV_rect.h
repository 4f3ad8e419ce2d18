/* Points and rectangles in integers and floats. A rectangle is empty when
   its width or height is 0 or less. Thread: any. */
#ifndef NUV_rect_h_
#define NUV_rect_h_

#include "NUV_stdinc.h"

/* Declares integer and float points and rectangles, with a matching set of calls for each that
   test, intersect, join, enclose and clip them. Inputs come in through const pointers and results
   go to storage the caller provides; the line calls are the exception, taking their end points
   through writable pointers. */
NUV_BEGIN_C_DECLS

typedef struct NUV_Point {
    int x;
    int y;
} NUV_Point;

typedef struct NUV_FPoint {
    float x;
    float y;
} NUV_FPoint;

/* Holds a corner and a size, not two corners: the far edge is x + w, so x = 10 and w = 5 end at
   15. That sum must stay within int range. */
typedef struct NUV_Rect {
    int x, y;
    int w, h;
} NUV_Rect;

typedef struct NUV_FRect {
    float x;
    float y;
    float w;
    float h;
} NUV_FRect;

/* Missing arguments set "Parameter '%s' is invalid" and give false. */
NUV_DECLSPEC NUV_bool NUV_HasIntersection(const NUV_Rect *A, const NUV_Rect *B);
NUV_DECLSPEC NUV_bool NUV_IntersectRect(const NUV_Rect *A, const NUV_Rect *B, NUV_Rect *result);
NUV_DECLSPEC void NUV_UnionRect(const NUV_Rect *A, const NUV_Rect *B, NUV_Rect *result);
NUV_DECLSPEC NUV_bool NUV_EnclosePoints(const NUV_Point *points, int count, const NUV_Rect *clip,
                                        NUV_Rect *result);
/* The end points are both input and output, so keep a copy if the unclipped line is still needed. */
NUV_DECLSPEC NUV_bool NUV_IntersectRectAndLine(const NUV_Rect *rect, int *X1, int *Y1, int *X2,
                                               int *Y2);

NUV_DECLSPEC NUV_bool NUV_HasIntersectionF(const NUV_FRect *A, const NUV_FRect *B);
NUV_DECLSPEC NUV_bool NUV_IntersectFRect(const NUV_FRect *A, const NUV_FRect *B,
                                         NUV_FRect *result);
NUV_DECLSPEC void NUV_UnionFRect(const NUV_FRect *A, const NUV_FRect *B, NUV_FRect *result);
NUV_DECLSPEC NUV_bool NUV_EncloseFPoints(const NUV_FPoint *points, int count,
                                         const NUV_FRect *clip, NUV_FRect *result);
NUV_DECLSPEC NUV_bool NUV_IntersectFRectAndLine(const NUV_FRect *rect, float *X1, float *Y1,
                                                float *X2, float *Y2);

NUV_END_C_DECLS

#endif
