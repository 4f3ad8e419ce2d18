// The video device record that a driver fills in, the display and window
// records shared by the core and the drivers, and the core operations that
// drivers and the other subsystems call. Nothing outside src/video, the
// event code and the renderer includes this.
#ifndef NUV_SRC_VIDEO_VIDEO_INTERNAL_H_
#define NUV_SRC_VIDEO_VIDEO_INTERNAL_H_

#include <cstdint>

#include "NUV_events.h"
#include "NUV_mutex.h"
#include "NUV_syswm.h"
#include "NUV_thread.h"
#include "NUV_video.h"

struct VideoDevice;
struct VideoDisplay;

// Driver state behind a shaped window; no driver of this build makes one.
struct WindowShaper {
    NUV_Window* window;
    uint32_t userx, usery;
    NUV_WindowShapeMode mode;
    bool hasshape;
    void* driverdata;
};

struct ShapeDriver {
    WindowShaper* (*CreateShaper)(NUV_Window* window);
    int (*SetWindowShape)(WindowShaper* shaper, NUV_Surface* shape, NUV_WindowShapeMode* mode);
    int (*ResizeWindowShape)(NUV_Window* window);
};

// One named pointer on a window; newest first.
struct WindowUserData {
    char* name;
    void* data;
    WindowUserData* next;
};

struct NUV_Window {
    const void* magic;
    uint32_t id;
    char* title;
    NUV_Surface* icon;
    int x, y;
    int w, h;
    int min_w, min_h;
    int max_w, max_h;
    uint32_t flags;
    uint32_t last_fullscreen_flags;
    int display_index;
    NUV_Rect windowed;
    NUV_DisplayMode fullscreen_mode;
    float opacity;
    float brightness;
    uint16_t* gamma;        // 3 x 256 entries, or null
    uint16_t* saved_gamma;  // the ramp before the first change, or null
    NUV_Surface* surface;
    bool surface_valid;
    bool is_hiding;
    bool is_destroying;
    bool is_dropping;
    NUV_Rect mouse_rect;
    WindowShaper* shaper;
    NUV_HitTest hit_test;
    void* hit_test_data;
    WindowUserData* data;
    void* driverdata;
    NUV_Window* prev;
    NUV_Window* next;
};

struct VideoDisplay {
    char* name;
    int max_display_modes;
    int num_display_modes;
    NUV_DisplayMode* display_modes;
    NUV_DisplayMode desktop_mode;
    NUV_DisplayMode current_mode;
    int32_t orientation;
    NUV_Window* fullscreen_window;
    VideoDevice* device;
    void* driverdata;
};

// Filled by NUV_GL_ResetAttributes; read when GL windows and contexts are
// made.
struct GLConfig {
    int red_size, green_size, blue_size, alpha_size;
    int depth_size, buffer_size, stencil_size;
    int double_buffer;
    int accum_red_size, accum_green_size, accum_blue_size, accum_alpha_size;
    int stereo;
    int multisamplebuffers, multisamplesamples;
    int floatbuffers;
    int accelerated;
    int major_version, minor_version;
    int flags;
    int profile_mask;
    int share_with_current_context;
    int release_behavior;
    int reset_notification;
    int framebuffer_srgb_capable;
    int no_error;
    int retained_backing;
    int driver_loaded;  // load count of the GL library
    char driver_path[256];
    void* dll_handle;
};

constexpr uint32_t kQuirkDisableDisplayModeSwitching = 0x1;
constexpr uint32_t kQuirkDisableUnsetFullscreenOnMinimize = 0x2;

// The driver's operations first, then the state every driver shares.
// Unsupported operations stay null.
struct VideoDevice {
    const char* name;

    int (*VideoInit)(VideoDevice* _this);
    void (*VideoQuit)(VideoDevice* _this);
    void (*ResetTouch)(VideoDevice* _this);
    void (*RefreshDisplays)(VideoDevice* _this);
    int (*GetDisplayBounds)(VideoDevice* _this, VideoDisplay* display, NUV_Rect* rect);
    int (*GetDisplayUsableBounds)(VideoDevice* _this, VideoDisplay* display, NUV_Rect* rect);
    int (*GetDisplayDPI)(VideoDevice* _this, VideoDisplay* display, float* ddpi, float* hdpi,
                         float* vdpi);
    void (*GetDisplayModes)(VideoDevice* _this, VideoDisplay* display);
    int (*SetDisplayMode)(VideoDevice* _this, VideoDisplay* display, NUV_DisplayMode* mode);

    int (*CreateWindow)(VideoDevice* _this, NUV_Window* window);
    int (*CreateWindowFrom)(VideoDevice* _this, NUV_Window* window, const void* data);
    void (*SetWindowTitle)(VideoDevice* _this, NUV_Window* window);
    void (*SetWindowIcon)(VideoDevice* _this, NUV_Window* window, NUV_Surface* icon);
    void (*SetWindowPosition)(VideoDevice* _this, NUV_Window* window);
    void (*SetWindowSize)(VideoDevice* _this, NUV_Window* window);
    void (*SetWindowMinimumSize)(VideoDevice* _this, NUV_Window* window);
    void (*SetWindowMaximumSize)(VideoDevice* _this, NUV_Window* window);
    int (*GetWindowBordersSize)(VideoDevice* _this, NUV_Window* window, int* top, int* left,
                                int* bottom, int* right);
    void (*GetWindowSizeInPixels)(VideoDevice* _this, NUV_Window* window, int* w, int* h);
    int (*SetWindowOpacity)(VideoDevice* _this, NUV_Window* window, float opacity);
    int (*SetWindowModalFor)(VideoDevice* _this, NUV_Window* modal_window,
                             NUV_Window* parent_window);
    int (*SetWindowInputFocus)(VideoDevice* _this, NUV_Window* window);
    void (*ShowWindow)(VideoDevice* _this, NUV_Window* window);
    void (*HideWindow)(VideoDevice* _this, NUV_Window* window);
    void (*RaiseWindow)(VideoDevice* _this, NUV_Window* window);
    void (*MaximizeWindow)(VideoDevice* _this, NUV_Window* window);
    void (*MinimizeWindow)(VideoDevice* _this, NUV_Window* window);
    void (*RestoreWindow)(VideoDevice* _this, NUV_Window* window);
    void (*SetWindowBordered)(VideoDevice* _this, NUV_Window* window, bool bordered);
    void (*SetWindowResizable)(VideoDevice* _this, NUV_Window* window, bool resizable);
    void (*SetWindowAlwaysOnTop)(VideoDevice* _this, NUV_Window* window, bool on_top);
    void (*SetWindowFullscreen)(VideoDevice* _this, NUV_Window* window, VideoDisplay* display,
                                bool fullscreen);
    int (*SetWindowGammaRamp)(VideoDevice* _this, NUV_Window* window, const uint16_t* ramp);
    int (*GetWindowGammaRamp)(VideoDevice* _this, NUV_Window* window, uint16_t* ramp);
    void* (*GetWindowICCProfile)(VideoDevice* _this, NUV_Window* window, size_t* size);
    int (*GetWindowDisplayIndex)(VideoDevice* _this, NUV_Window* window);
    void (*SetWindowMouseRect)(VideoDevice* _this, NUV_Window* window);
    void (*SetWindowMouseGrab)(VideoDevice* _this, NUV_Window* window, bool grabbed);
    void (*SetWindowKeyboardGrab)(VideoDevice* _this, NUV_Window* window, bool grabbed);
    void (*DestroyWindow)(VideoDevice* _this, NUV_Window* window);
    int (*CreateWindowFramebuffer)(VideoDevice* _this, NUV_Window* window, uint32_t* format,
                                   void** pixels, int* pitch);
    int (*UpdateWindowFramebuffer)(VideoDevice* _this, NUV_Window* window, const NUV_Rect* rects,
                                   int numrects);
    void (*DestroyWindowFramebuffer)(VideoDevice* _this, NUV_Window* window);
    void (*OnWindowEnter)(VideoDevice* _this, NUV_Window* window);
    int (*FlashWindow)(VideoDevice* _this, NUV_Window* window, NUV_FlashOperation operation);

    ShapeDriver shape_driver;

    bool (*GetWindowWMInfo)(VideoDevice* _this, NUV_Window* window, NUV_SysWMinfo* info);

    int (*GL_LoadLibrary)(VideoDevice* _this, const char* path);
    void* (*GL_GetProcAddress)(VideoDevice* _this, const char* proc);
    void (*GL_UnloadLibrary)(VideoDevice* _this);
    NUV_GLContext (*GL_CreateContext)(VideoDevice* _this, NUV_Window* window);
    int (*GL_MakeCurrent)(VideoDevice* _this, NUV_Window* window, NUV_GLContext context);
    void (*GL_GetDrawableSize)(VideoDevice* _this, NUV_Window* window, int* w, int* h);
    int (*GL_SetSwapInterval)(VideoDevice* _this, int interval);
    int (*GL_GetSwapInterval)(VideoDevice* _this);
    int (*GL_SwapWindow)(VideoDevice* _this, NUV_Window* window);
    void (*GL_DeleteContext)(VideoDevice* _this, NUV_GLContext context);
    void (*GL_DefaultProfileConfig)(VideoDevice* _this, int* mask, int* major, int* minor);

    int (*Vulkan_LoadLibrary)(VideoDevice* _this, const char* path);
    void (*Vulkan_UnloadLibrary)(VideoDevice* _this);
    bool (*Vulkan_GetInstanceExtensions)(VideoDevice* _this, NUV_Window* window,
                                         unsigned* count, const char** names);
    bool (*Vulkan_CreateSurface)(VideoDevice* _this, NUV_Window* window, void* instance,
                                 void* surface);
    void (*Vulkan_GetDrawableSize)(VideoDevice* _this, NUV_Window* window, int* w, int* h);

    void* (*Metal_CreateView)(VideoDevice* _this, NUV_Window* window);
    void (*Metal_DestroyView)(VideoDevice* _this, void* view);
    void* (*Metal_GetLayer)(VideoDevice* _this, void* view);
    void (*Metal_GetDrawableSize)(VideoDevice* _this, NUV_Window* window, int* w, int* h);

    int (*WaitEventTimeout)(VideoDevice* _this, int timeout_ms);
    void (*SendWakeupEvent)(VideoDevice* _this, NUV_Window* window);
    void (*PumpEvents)(VideoDevice* _this);
    int (*SuspendScreenSaver)(VideoDevice* _this);

    void (*StartTextInput)(VideoDevice* _this);
    void (*StopTextInput)(VideoDevice* _this);
    void (*SetTextInputRect)(VideoDevice* _this, const NUV_Rect* rect);
    void (*ClearComposition)(VideoDevice* _this);
    bool (*IsTextInputShown)(VideoDevice* _this);
    bool (*HasScreenKeyboardSupport)(VideoDevice* _this);
    void (*ShowScreenKeyboard)(VideoDevice* _this, NUV_Window* window);
    void (*HideScreenKeyboard)(VideoDevice* _this, NUV_Window* window);
    bool (*IsScreenKeyboardShown)(VideoDevice* _this, NUV_Window* window);

    int (*SetClipboardText)(VideoDevice* _this, const char* text);
    char* (*GetClipboardText)(VideoDevice* _this);
    bool (*HasClipboardText)(VideoDevice* _this);
    int (*SetPrimarySelectionText)(VideoDevice* _this, const char* text);
    char* (*GetPrimarySelectionText)(VideoDevice* _this);
    bool (*HasPrimarySelectionText)(VideoDevice* _this);

    // The message-box record is declared by the message-box code.
    int (*ShowMessageBox)(VideoDevice* _this, const void* messageboxdata, int* buttonid);

    int (*SetWindowHitTest)(NUV_Window* window, bool enabled);
    void (*AcceptDragAndDrop)(NUV_Window* window, bool accept);

    // Shared data.
    NUV_threadID thread;
    bool checked_texture_framebuffer;
    bool is_dummy;
    bool suspend_screensaver;
    NUV_Window* wakeup_window;
    NUV_mutex* wakeup_lock;
    int num_displays;
    VideoDisplay* displays;
    NUV_Window* windows;
    NUV_Window* grabbed_window;
    uint8_t window_magic;
    uint32_t next_object_id;
    char* clipboard_text;
    char* primary_selection_text;
    bool setting_display_mode;
    uint32_t quirk_flags;

    GLConfig gl_config;
    NUV_Window* current_glwin;
    NUV_GLContext current_glctx;
    NUV_TLSID current_glwin_tls;
    NUV_TLSID current_glctx_tls;
    bool gl_allow_no_surface;
    void* egl_data;  // the EGL layer's state record

    struct {
        int loader_loaded;
        char loader_path[256];
        void* loader_handle;
        void* vkGetInstanceProcAddr;
        void* vkEnumerateInstanceExtensionProperties;
    } vulkan_config;

    void* driverdata;
    void (*free)(VideoDevice* _this);
};

// One entry of the driver list. create returns a device or null (with or
// without an error text); the name it is given is the name asked for.
struct VideoBootStrap {
    const char* name;
    const char* desc;
    VideoDevice* (*create)();
};

extern const VideoBootStrap Android_bootstrap;
extern const VideoBootStrap OFFSCREEN_bootstrap;
extern const VideoBootStrap DUMMY_bootstrap;

namespace nuv::video {

// The current device, or null when video is not initialized.
VideoDevice* GetVideoDevice();
// Whether the caller is the thread that started video.
bool OnVideoThread();

// Displays and their modes, for drivers.
int AddVideoDisplay(const VideoDisplay* display, bool send_event);
void DelVideoDisplay(int index);
bool AddDisplayMode(VideoDisplay* display, const NUV_DisplayMode* mode);
void ResetDisplayModes(int display_index);
// Which display holds the window; null when there is none.
VideoDisplay* GetDisplayForWindow(NUV_Window* window);
int GetIndexOfDisplay(const VideoDisplay* display);
// A null mode returns to the desktop mode.
int SetDisplayModeForDisplay(VideoDisplay* display, const NUV_DisplayMode* mode);
NUV_DisplayMode* GetClosestDisplayModeForDisplay(VideoDisplay* display,
                                                 const NUV_DisplayMode* mode,
                                                 NUV_DisplayMode* closest);
// Negative when the mode order puts a before b, positive when after, 0
// for duplicates.
int CompareDisplayModes(const NUV_DisplayMode& a, const NUV_DisplayMode& b);

// Window reactions, shared with the window-event path.
bool IsValidWindow(NUV_Window* window);
int UpdateFullscreenMode(NUV_Window* window, bool fullscreen);
void FinishWindowCreation(NUV_Window* window, uint32_t flags);
int RecreateWindow(NUV_Window* window, uint32_t flags);
void OnWindowShown(NUV_Window* window);
void OnWindowHidden(NUV_Window* window);
void OnWindowResized(NUV_Window* window);
void OnWindowMinimized(NUV_Window* window);
void OnWindowRestored(NUV_Window* window);
void OnWindowEnter(NUV_Window* window);
void OnWindowFocusGained(NUV_Window* window);
void OnWindowFocusLost(NUV_Window* window);
void UpdateWindowGrab(NUV_Window* window);
// The display check after a move or resize.
void CheckWindowDisplayChanged(NUV_Window* window);

// Window events: 1 when an event was queued, else 0.
int SendWindowEvent(NUV_Window* window, uint8_t windowevent, int data1, int data2);

// The window surface emulated with a renderer texture. The renderer
// installs this provider; while it is absent only the driver's own
// framebuffer is used.
struct TextureFramebufferProvider {
    int (*create)(VideoDevice* _this, NUV_Window* window, uint32_t* format, void** pixels,
                  int* pitch);
    int (*update)(VideoDevice* _this, NUV_Window* window, const NUV_Rect* rects, int numrects);
    void (*destroy)(VideoDevice* _this, NUV_Window* window);
};
void set_texture_framebuffer_provider(const TextureFramebufferProvider* provider);

// GL library bookkeeping shared with the GL layer: the load count lives in
// gl_config.driver_loaded.
int gl_load_library(const char* path);
void gl_unload_library();
void gl_reset_attributes();

// Tests put a driver of their own in front of the list; null removes it.
void set_test_bootstrap(const VideoBootStrap* bootstrap);

}  // namespace nuv::video

#endif
