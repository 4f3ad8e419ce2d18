/* Video: drivers, displays and their modes, and windows.
   Every call here is meant for the thread that started video. A call made
   before video is started fails with "Video subsystem has not been
   initialized"; a window that is not alive fails with "Invalid window".
   Failing calls return -1, null, 0 or nothing as their type allows. */
#ifndef NUV_video_h_
#define NUV_video_h_

#include "NUV_stdinc.h"
#include "NUV_pixels.h"
#include "NUV_rect.h"
#include "NUV_surface.h"

NUV_BEGIN_C_DECLS

typedef struct NUV_DisplayMode {
    uint32_t format; /* pixel-format code */
    int w;
    int h;
    int refresh_rate; /* Hz, 0 when unknown */
    void *driverdata;
} NUV_DisplayMode;

#ifndef NUV_WINDOW_TYPE_DECLARED
#define NUV_WINDOW_TYPE_DECLARED
typedef struct NUV_Window NUV_Window;
#endif

typedef enum NUV_WindowFlags {
    NUV_WINDOW_FULLSCREEN = 0x00000001,
    NUV_WINDOW_OPENGL = 0x00000002,
    NUV_WINDOW_SHOWN = 0x00000004,
    NUV_WINDOW_HIDDEN = 0x00000008,
    NUV_WINDOW_BORDERLESS = 0x00000010,
    NUV_WINDOW_RESIZABLE = 0x00000020,
    NUV_WINDOW_MINIMIZED = 0x00000040,
    NUV_WINDOW_MAXIMIZED = 0x00000080,
    NUV_WINDOW_MOUSE_GRABBED = 0x00000100,
    NUV_WINDOW_INPUT_FOCUS = 0x00000200,
    NUV_WINDOW_MOUSE_FOCUS = 0x00000400,
    NUV_WINDOW_FULLSCREEN_DESKTOP = (NUV_WINDOW_FULLSCREEN | 0x00001000),
    NUV_WINDOW_FOREIGN = 0x00000800,
    NUV_WINDOW_ALLOW_HIGHDPI = 0x00002000,
    NUV_WINDOW_MOUSE_CAPTURE = 0x00004000,
    NUV_WINDOW_ALWAYS_ON_TOP = 0x00008000,
    NUV_WINDOW_SKIP_TASKBAR = 0x00010000,
    NUV_WINDOW_UTILITY = 0x00020000,
    NUV_WINDOW_TOOLTIP = 0x00040000,
    NUV_WINDOW_POPUP_MENU = 0x00080000,
    NUV_WINDOW_KEYBOARD_GRABBED = 0x00100000,
    NUV_WINDOW_VULKAN = 0x10000000,
    NUV_WINDOW_METAL = 0x20000000,
    NUV_WINDOW_INPUT_GRABBED = NUV_WINDOW_MOUSE_GRABBED
} NUV_WindowFlags;

/* Position values: undefined or centred, on display n (low 16 bits). */
#define NUV_WINDOWPOS_UNDEFINED_MASK 0x1FFF0000u
#define NUV_WINDOWPOS_UNDEFINED_DISPLAY(X) (NUV_WINDOWPOS_UNDEFINED_MASK | (X))
#define NUV_WINDOWPOS_UNDEFINED NUV_WINDOWPOS_UNDEFINED_DISPLAY(0)
#define NUV_WINDOWPOS_ISUNDEFINED(X) (((X)&0xFFFF0000) == NUV_WINDOWPOS_UNDEFINED_MASK)
#define NUV_WINDOWPOS_CENTERED_MASK 0x2FFF0000u
#define NUV_WINDOWPOS_CENTERED_DISPLAY(X) (NUV_WINDOWPOS_CENTERED_MASK | (X))
#define NUV_WINDOWPOS_CENTERED NUV_WINDOWPOS_CENTERED_DISPLAY(0)
#define NUV_WINDOWPOS_ISCENTERED(X) (((X)&0xFFFF0000) == NUV_WINDOWPOS_CENTERED_MASK)

typedef enum NUV_DisplayOrientation {
    NUV_ORIENTATION_UNKNOWN,
    NUV_ORIENTATION_LANDSCAPE,
    NUV_ORIENTATION_LANDSCAPE_FLIPPED,
    NUV_ORIENTATION_PORTRAIT,
    NUV_ORIENTATION_PORTRAIT_FLIPPED
} NUV_DisplayOrientation;

typedef enum NUV_FlashOperation {
    NUV_FLASH_CANCEL,
    NUV_FLASH_BRIEFLY,
    NUV_FLASH_UNTIL_FOCUSED
} NUV_FlashOperation;

typedef enum NUV_HitTestResult {
    NUV_HITTEST_NORMAL,
    NUV_HITTEST_DRAGGABLE,
    NUV_HITTEST_RESIZE_TOPLEFT,
    NUV_HITTEST_RESIZE_TOP,
    NUV_HITTEST_RESIZE_TOPRIGHT,
    NUV_HITTEST_RESIZE_RIGHT,
    NUV_HITTEST_RESIZE_BOTTOMRIGHT,
    NUV_HITTEST_RESIZE_BOTTOM,
    NUV_HITTEST_RESIZE_BOTTOMLEFT,
    NUV_HITTEST_RESIZE_LEFT
} NUV_HitTestResult;

/* Runs on the thread that delivers the platform's pointer input. */
typedef NUV_HitTestResult (*NUV_HitTest)(NUV_Window *win, const NUV_Point *area, void *data);

/* GL contexts are opaque handles of the GL layer. */
typedef void *NUV_GLContext;

typedef enum NUV_YUV_CONVERSION_MODE {
    NUV_YUV_CONVERSION_JPEG,      /* full range */
    NUV_YUV_CONVERSION_BT601,     /* the default */
    NUV_YUV_CONVERSION_BT709,
    NUV_YUV_CONVERSION_AUTOMATIC  /* BT601 up to 576 lines, BT709 above */
} NUV_YUV_CONVERSION_MODE;

/* Drivers and start-up. */
NUV_DECLSPEC int NUV_GetNumVideoDrivers(void);
NUV_DECLSPEC const char *NUV_GetVideoDriver(int index);
/* driver_name: a comma-separated list tried in order, or null for the
   hint "NUV_VIDEODRIVER" and then every driver. */
NUV_DECLSPEC int NUV_VideoInit(const char *driver_name);
NUV_DECLSPEC void NUV_VideoQuit(void);
NUV_DECLSPEC const char *NUV_GetCurrentVideoDriver(void);

/* Displays. Index errors: "displayIndex must be in the range 0 - %d". */
NUV_DECLSPEC int NUV_GetNumVideoDisplays(void);
NUV_DECLSPEC const char *NUV_GetDisplayName(int displayIndex);
NUV_DECLSPEC int NUV_GetDisplayBounds(int displayIndex, NUV_Rect *rect);
NUV_DECLSPEC int NUV_GetDisplayUsableBounds(int displayIndex, NUV_Rect *rect);
NUV_DECLSPEC int NUV_GetDisplayDPI(int displayIndex, float *ddpi, float *hdpi, float *vdpi);
NUV_DECLSPEC NUV_DisplayOrientation NUV_GetDisplayOrientation(int displayIndex);
NUV_DECLSPEC int NUV_GetNumDisplayModes(int displayIndex);
NUV_DECLSPEC int NUV_GetDisplayMode(int displayIndex, int modeIndex, NUV_DisplayMode *mode);
NUV_DECLSPEC int NUV_GetDesktopDisplayMode(int displayIndex, NUV_DisplayMode *mode);
NUV_DECLSPEC int NUV_GetCurrentDisplayMode(int displayIndex, NUV_DisplayMode *mode);
NUV_DECLSPEC NUV_DisplayMode *NUV_GetClosestDisplayMode(int displayIndex,
                                                        const NUV_DisplayMode *mode,
                                                        NUV_DisplayMode *closest);
NUV_DECLSPEC int NUV_GetPointDisplayIndex(const NUV_Point *point);
NUV_DECLSPEC int NUV_GetRectDisplayIndex(const NUV_Rect *rect);
NUV_DECLSPEC int NUV_GetWindowDisplayIndex(NUV_Window *window);
NUV_DECLSPEC int NUV_SetWindowDisplayMode(NUV_Window *window, const NUV_DisplayMode *mode);
NUV_DECLSPEC int NUV_GetWindowDisplayMode(NUV_Window *window, NUV_DisplayMode *mode);
NUV_DECLSPEC void *NUV_GetWindowICCProfile(NUV_Window *window, size_t *size);
NUV_DECLSPEC uint32_t NUV_GetWindowPixelFormat(NUV_Window *window);

/* Screen saver (suspended while video runs unless
   "NUV_VIDEO_ALLOW_SCREENSAVER" is true). */
NUV_DECLSPEC NUV_bool NUV_IsScreenSaverEnabled(void);
NUV_DECLSPEC void NUV_EnableScreenSaver(void);
NUV_DECLSPEC void NUV_DisableScreenSaver(void);

/* Process-wide; any thread. */
NUV_DECLSPEC void NUV_SetYUVConversionMode(NUV_YUV_CONVERSION_MODE mode);
NUV_DECLSPEC NUV_YUV_CONVERSION_MODE NUV_GetYUVConversionMode(void);
NUV_DECLSPEC NUV_YUV_CONVERSION_MODE NUV_GetYUVConversionModeForResolution(int width,
                                                                           int height);

/* Windows. Creation starts video when it is not running. */
NUV_DECLSPEC NUV_Window *NUV_CreateWindow(const char *title, int x, int y, int w, int h,
                                          uint32_t flags);
NUV_DECLSPEC NUV_Window *NUV_CreateWindowFrom(const void *data);
NUV_DECLSPEC void NUV_DestroyWindow(NUV_Window *window);
NUV_DECLSPEC uint32_t NUV_GetWindowID(NUV_Window *window);
NUV_DECLSPEC NUV_Window *NUV_GetWindowFromID(uint32_t id);
NUV_DECLSPEC uint32_t NUV_GetWindowFlags(NUV_Window *window);
NUV_DECLSPEC void NUV_SetWindowTitle(NUV_Window *window, const char *title);
NUV_DECLSPEC const char *NUV_GetWindowTitle(NUV_Window *window);
NUV_DECLSPEC void NUV_SetWindowIcon(NUV_Window *window, NUV_Surface *icon);
/* Returns the value the name held before; a null value removes it. */
NUV_DECLSPEC void *NUV_SetWindowData(NUV_Window *window, const char *name, void *userdata);
NUV_DECLSPEC void *NUV_GetWindowData(NUV_Window *window, const char *name);
NUV_DECLSPEC void NUV_SetWindowPosition(NUV_Window *window, int x, int y);
NUV_DECLSPEC void NUV_GetWindowPosition(NUV_Window *window, int *x, int *y);
NUV_DECLSPEC void NUV_SetWindowSize(NUV_Window *window, int w, int h);
NUV_DECLSPEC void NUV_GetWindowSize(NUV_Window *window, int *w, int *h);
NUV_DECLSPEC int NUV_GetWindowBordersSize(NUV_Window *window, int *top, int *left, int *bottom,
                                          int *right);
NUV_DECLSPEC void NUV_GetWindowSizeInPixels(NUV_Window *window, int *w, int *h);
NUV_DECLSPEC void NUV_SetWindowMinimumSize(NUV_Window *window, int min_w, int min_h);
NUV_DECLSPEC void NUV_GetWindowMinimumSize(NUV_Window *window, int *w, int *h);
NUV_DECLSPEC void NUV_SetWindowMaximumSize(NUV_Window *window, int max_w, int max_h);
NUV_DECLSPEC void NUV_GetWindowMaximumSize(NUV_Window *window, int *w, int *h);
NUV_DECLSPEC void NUV_SetWindowBordered(NUV_Window *window, NUV_bool bordered);
NUV_DECLSPEC void NUV_SetWindowResizable(NUV_Window *window, NUV_bool resizable);
NUV_DECLSPEC void NUV_SetWindowAlwaysOnTop(NUV_Window *window, NUV_bool on_top);
NUV_DECLSPEC void NUV_ShowWindow(NUV_Window *window);
NUV_DECLSPEC void NUV_HideWindow(NUV_Window *window);
NUV_DECLSPEC void NUV_RaiseWindow(NUV_Window *window);
NUV_DECLSPEC void NUV_MaximizeWindow(NUV_Window *window);
NUV_DECLSPEC void NUV_MinimizeWindow(NUV_Window *window);
NUV_DECLSPEC void NUV_RestoreWindow(NUV_Window *window);
/* flags: 0, NUV_WINDOW_FULLSCREEN or NUV_WINDOW_FULLSCREEN_DESKTOP. */
NUV_DECLSPEC int NUV_SetWindowFullscreen(NUV_Window *window, uint32_t flags);

/* The window surface belongs to the window: NUV_FreeSurface ignores it. */
NUV_DECLSPEC NUV_bool NUV_HasWindowSurface(NUV_Window *window);
NUV_DECLSPEC NUV_Surface *NUV_GetWindowSurface(NUV_Window *window);
NUV_DECLSPEC int NUV_UpdateWindowSurface(NUV_Window *window);
NUV_DECLSPEC int NUV_UpdateWindowSurfaceRects(NUV_Window *window, const NUV_Rect *rects,
                                              int numrects);
NUV_DECLSPEC int NUV_DestroyWindowSurface(NUV_Window *window);

NUV_DECLSPEC void NUV_SetWindowGrab(NUV_Window *window, NUV_bool grabbed);
NUV_DECLSPEC NUV_bool NUV_GetWindowGrab(NUV_Window *window);
NUV_DECLSPEC void NUV_SetWindowKeyboardGrab(NUV_Window *window, NUV_bool grabbed);
NUV_DECLSPEC NUV_bool NUV_GetWindowKeyboardGrab(NUV_Window *window);
NUV_DECLSPEC void NUV_SetWindowMouseGrab(NUV_Window *window, NUV_bool grabbed);
NUV_DECLSPEC NUV_bool NUV_GetWindowMouseGrab(NUV_Window *window);
NUV_DECLSPEC NUV_Window *NUV_GetGrabbedWindow(void);
/* rect null clears the confinement. */
NUV_DECLSPEC int NUV_SetWindowMouseRect(NUV_Window *window, const NUV_Rect *rect);
NUV_DECLSPEC const NUV_Rect *NUV_GetWindowMouseRect(NUV_Window *window);

NUV_DECLSPEC int NUV_SetWindowBrightness(NUV_Window *window, float brightness);
NUV_DECLSPEC float NUV_GetWindowBrightness(NUV_Window *window);
NUV_DECLSPEC int NUV_SetWindowOpacity(NUV_Window *window, float opacity);
NUV_DECLSPEC int NUV_GetWindowOpacity(NUV_Window *window, float *out_opacity);
NUV_DECLSPEC int NUV_SetWindowModalFor(NUV_Window *modal_window, NUV_Window *parent_window);
NUV_DECLSPEC int NUV_SetWindowInputFocus(NUV_Window *window);
/* Each ramp is 256 entries; a null ramp leaves that channel unchanged. */
NUV_DECLSPEC int NUV_SetWindowGammaRamp(NUV_Window *window, const uint16_t *red,
                                        const uint16_t *green, const uint16_t *blue);
NUV_DECLSPEC int NUV_GetWindowGammaRamp(NUV_Window *window, uint16_t *red, uint16_t *green,
                                        uint16_t *blue);
NUV_DECLSPEC int NUV_SetWindowHitTest(NUV_Window *window, NUV_HitTest callback,
                                      void *callback_data);
NUV_DECLSPEC int NUV_FlashWindow(NUV_Window *window, NUV_FlashOperation operation);

/* Shaped windows. No driver of this build makes shapers, so shaped-window
   creation yields an ordinary hidden window that is not shaped. */
/* How a shape surface becomes the window's outline: opaque where alpha
   is non-zero (default), at or above a cutoff, below a cutoff, or wherever
   the pixel differs from a colour key. */
typedef enum NUV_WindowShapeKind {
    NUV_SHAPEMODE_DEFAULT,
    NUV_SHAPEMODE_BINARIZE_ALPHA,
    NUV_SHAPEMODE_REVERSE_BINARIZE_ALPHA,
    NUV_SHAPEMODE_COLOR_KEY
} NUV_WindowShapeKind;

typedef union NUV_WindowShapeParams {
    uint8_t binarizationCutoff;
    NUV_Color colorKey;
} NUV_WindowShapeParams;

typedef struct NUV_WindowShapeMode {
    NUV_WindowShapeKind mode;
    NUV_WindowShapeParams parameters;
} NUV_WindowShapeMode;

#define NUV_NONSHAPEABLE_WINDOW (-1)
#define NUV_INVALID_SHAPE_ARGUMENT (-2)
#define NUV_WINDOW_LACKS_SHAPE (-3)

NUV_DECLSPEC NUV_Window *NUV_CreateShapedWindow(const char *title, unsigned int x, unsigned int y,
                                                unsigned int w, unsigned int h, uint32_t flags);
NUV_DECLSPEC NUV_bool NUV_IsShapedWindow(const NUV_Window *window);
NUV_DECLSPEC int NUV_SetWindowShape(NUV_Window *window, NUV_Surface *shape,
                                    NUV_WindowShapeMode *shape_mode);
NUV_DECLSPEC int NUV_GetShapedWindowMode(NUV_Window *window, NUV_WindowShapeMode *shape_mode);

/* Application life cycle, called by the platform glue on the thread that
   reports the change. */
NUV_DECLSPEC void NUV_OnApplicationWillTerminate(void);
NUV_DECLSPEC void NUV_OnApplicationDidReceiveMemoryWarning(void);
NUV_DECLSPEC void NUV_OnApplicationWillResignActive(void);
NUV_DECLSPEC void NUV_OnApplicationDidEnterBackground(void);
NUV_DECLSPEC void NUV_OnApplicationWillEnterForeground(void);
NUV_DECLSPEC void NUV_OnApplicationDidBecomeActive(void);

NUV_END_C_DECLS

#endif
