/* The head-less demo: a small animated scene drawn with the software
   renderer on the offscreen video driver, every presented frame written as
   a BMP file.

   Usage: demo [FRAMES [OUTPUT_DIR [ASSET_DIR]]]
   Defaults: 60 frames into ./nuv-demo-frames, the sprite from the assets
   folder the demo was built with.

   The scene: a background drawn once into a render target, alpha-blended
   sprites loaded from a BMP file, rotated and flipped copies, lines, points,
   filled rectangles in several blend modes, colour-interpolated and textured
   triangles, all at a logical size of 320 x 180 scaled up to the window. */
#define _GNU_SOURCE /* realpath, M_PI */
#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "NUV.h"
#include "NUV_main.h"

#ifndef NUV_DEMO_ASSET_DIR
#define NUV_DEMO_ASSET_DIR "assets"
#endif

enum { kWindowW = 640, kWindowH = 360, kLogicalW = 320, kLogicalH = 180, kSprites = 48 };

typedef struct Demo {
    NUV_Window *window;     /* null when drawing into a plain surface */
    NUV_Surface *surface;   /* the plain surface, when there is no window */
    NUV_Renderer *renderer;
    NUV_Texture *sprite;
    NUV_Texture *background;
    int sprite_w, sprite_h;
} Demo;

static int fail(const char *what) {
    fprintf(stderr, "demo: %s: %s\n", what, NUV_GetError());
    return 1;
}

/* The offscreen driver gives a window whose presented frames it writes to
   the current directory; without it the demo draws into a surface and
   writes the frames itself under the same names. */
static int open_output(Demo *demo, const char **how) {
    NUV_setenv("NUV_VIDEO_OFFSCREEN_SAVE_FRAMES", "1", 1);
    NUV_SetHint("NUV_VIDEODRIVER", "offscreen");
    if (NUV_Init(NUV_INIT_VIDEO) == 0) {
        demo->window = NUV_CreateWindow("NUV demo", NUV_WINDOWPOS_UNDEFINED,
                                        NUV_WINDOWPOS_UNDEFINED, kWindowW, kWindowH, 0);
        if (demo->window) {
            demo->renderer = NUV_CreateRenderer(demo->window, -1, NUV_RENDERER_SOFTWARE);
            if (demo->renderer) {
                *how = "offscreen video driver";
                return 0;
            }
            NUV_DestroyWindow(demo->window);
            demo->window = NULL;
        }
    }
    demo->surface = NUV_CreateRGBSurfaceWithFormat(0, kWindowW, kWindowH, 0,
                                                   NUV_PIXELFORMAT_RGB888);
    if (!demo->surface) return fail("creating the frame surface");
    demo->renderer = NUV_CreateSoftwareRenderer(demo->surface);
    if (!demo->renderer) return fail("creating the software renderer");
    *how = "surface renderer";
    return 0;
}

static int load_sprite(Demo *demo, const char *asset_dir) {
    char path[1100];
    snprintf(path, sizeof path, "%s/sprite.bmp", asset_dir);
    NUV_Surface *image = NUV_LoadBMP(path);
    if (!image) return fail(path);
    demo->sprite = NUV_CreateTextureFromSurface(demo->renderer, image);
    demo->sprite_w = image->w;
    demo->sprite_h = image->h;
    NUV_FreeSurface(image);
    if (!demo->sprite) return fail("creating the sprite texture");
    NUV_SetTextureBlendMode(demo->sprite, NUV_BLENDMODE_BLEND);
    return 0;
}

/* Drawn once into a render target: a vertical gradient of lines, a grid of
   points and a few translucent bands. */
static int draw_background(Demo *demo) {
    NUV_Renderer *r = demo->renderer;
    demo->background = NUV_CreateTexture(r, NUV_PIXELFORMAT_ARGB8888, NUV_TEXTUREACCESS_TARGET,
                                         kLogicalW, kLogicalH);
    if (!demo->background) return fail("creating the background target");
    if (NUV_SetRenderTarget(r, demo->background) < 0) return fail("selecting the target");
    for (int y = 0; y < kLogicalH; ++y) {
        NUV_SetRenderDrawColor(r, (uint8_t)(10 + y / 4), (uint8_t)(20 + y / 3),
                               (uint8_t)(60 + y / 2), 255);
        NUV_RenderDrawLine(r, 0, y, kLogicalW - 1, y);
    }
    NUV_SetRenderDrawColor(r, 120, 140, 200, 255);
    for (int y = 10; y < kLogicalH; y += 20)
        for (int x = 10; x < kLogicalW; x += 20) NUV_RenderDrawPoint(r, x, y);
    NUV_SetRenderDrawBlendMode(r, NUV_BLENDMODE_BLEND);
    NUV_SetRenderDrawColor(r, 255, 255, 255, 24);
    const NUV_Rect bands[] = {{0, 40, kLogicalW, 12}, {0, 120, kLogicalW, 6}};
    NUV_RenderFillRects(r, bands, 2);
    NUV_SetRenderDrawBlendMode(r, NUV_BLENDMODE_NONE);
    if (NUV_SetRenderTarget(r, NULL) < 0) return fail("restoring the target");
    NUV_SetTextureBlendMode(demo->background, NUV_BLENDMODE_NONE);
    return 0;
}

static void draw_frame(Demo *demo, int frame) {
    NUV_Renderer *r = demo->renderer;
    const double t = frame / 30.0;
    NUV_RenderCopy(r, demo->background, NULL, NULL);

    /* Translucent panels and an additive glow. */
    NUV_SetRenderDrawBlendMode(r, NUV_BLENDMODE_BLEND);
    NUV_SetRenderDrawColor(r, 0, 0, 0, 110);
    const NUV_Rect panel = {8, 8, 104, 40};
    NUV_RenderFillRect(r, &panel);
    NUV_SetRenderDrawBlendMode(r, NUV_BLENDMODE_ADD);
    NUV_SetRenderDrawColor(r, 90, 30, 0, 255);
    const NUV_Rect glow = {(int)(150 + 60 * sin(t)), 140, 40, 30};
    NUV_RenderFillRect(r, &glow);
    NUV_SetRenderDrawBlendMode(r, NUV_BLENDMODE_MOD);
    NUV_SetRenderDrawColor(r, 160, 255, 200, 255);
    const NUV_Rect tint = {220, 10, 90, 60};
    NUV_RenderFillRect(r, &tint);

    /* A star of lines and a ring of points. */
    NUV_SetRenderDrawBlendMode(r, NUV_BLENDMODE_BLEND);
    NUV_SetRenderDrawColor(r, 255, 230, 120, 200);
    for (int i = 0; i < 12; ++i) {
        const double a = t * 0.8 + i * M_PI / 6;
        NUV_RenderDrawLineF(r, 60, 28, (float)(60 + 18 * cos(a)), (float)(28 + 18 * sin(a)));
    }
    NUV_SetRenderDrawBlendMode(r, NUV_BLENDMODE_NONE);
    NUV_SetRenderDrawColor(r, 255, 255, 255, 255);
    NUV_FPoint ring[36];
    for (int i = 0; i < 36; ++i) {
        const double a = -t + i * M_PI / 18;
        ring[i].x = (float)(265 + 24 * cos(a));
        ring[i].y = (float)(40 + 24 * sin(a));
    }
    NUV_RenderDrawPointsF(r, ring, 36);

    /* Alpha-blended sprites on Lissajous paths, some of them scaled. */
    for (int i = 0; i < kSprites; ++i) {
        const double p = t * (0.5 + 0.02 * i) + i;
        const int size = i % 3 == 0 ? 24 : 16;
        const NUV_Rect at = {(int)(160 + 140 * sin(p * 1.3)) - size / 2,
                             (int)(95 + 70 * sin(p * 0.9 + i)) - size / 2, size, size};
        NUV_SetTextureAlphaMod(demo->sprite, (uint8_t)(140 + (i * 23) % 116));
        NUV_RenderCopy(r, demo->sprite, NULL, &at);
    }
    NUV_SetTextureAlphaMod(demo->sprite, 255);

    /* Rotated and flipped copies. */
    const NUV_RendererFlip flips[4] = {NUV_FLIP_NONE, NUV_FLIP_HORIZONTAL, NUV_FLIP_VERTICAL,
                                       NUV_FLIP_HORIZONTAL | NUV_FLIP_VERTICAL};
    for (int i = 0; i < 4; ++i) {
        const NUV_Rect at = {130 + i * 36, 12, 32, 32};
        const double angle = i % 2 ? frame * 6.0 : 90.0 * (frame / 15 + i);
        NUV_RenderCopyEx(r, demo->sprite, NULL, &at, angle, NULL, flips[i]);
    }

    /* A spinning colour triangle and a textured diamond. */
    NUV_Vertex tri[3];
    for (int i = 0; i < 3; ++i) {
        const double a = t + i * 2 * M_PI / 3;
        tri[i].position.x = (float)(50 + 30 * cos(a));
        tri[i].position.y = (float)(135 + 30 * sin(a));
        tri[i].tex_coord.x = tri[i].tex_coord.y = 0;
    }
    tri[0].color = (NUV_Color){255, 60, 60, 255};
    tri[1].color = (NUV_Color){60, 255, 60, 255};
    tri[2].color = (NUV_Color){60, 60, 255, 255};
    NUV_RenderGeometry(r, NULL, tri, 3, NULL, 0);
    const NUV_Color white = {255, 255, 255, 255};
    const float dx = (float)(20 * cos(t)), dy = (float)(20 * sin(t));
    const NUV_Vertex diamond[4] = {{{280 + dx, 140 + dy}, white, {0, 0}},
                                   {{280 - dy, 140 + dx}, white, {1, 0}},
                                   {{280 - dx, 140 - dy}, white, {1, 1}},
                                   {{280 + dy, 140 - dx}, white, {0, 1}}};
    const int quad[6] = {0, 1, 2, 0, 2, 3};
    NUV_RenderGeometry(r, demo->sprite, diamond, 4, quad, 6);
}

/* Relative names are looked up the Android way (internal storage, then
   assets), so the frames get the absolute name of the output folder. */
static int write_surface_frame(Demo *demo, const char *where, int frame) {
    char name[1200];
    snprintf(name, sizeof name, "%s/NUV_window%u-%8.8d.bmp", where, 1u, frame);
    return NUV_SaveBMP(demo->surface, name);
}

static unsigned frame_window_id(const Demo *demo) {
    return demo->window ? NUV_GetWindowID(demo->window) : 1u;
}

static double seconds_since(uint64_t start) {
    return (double)(NUV_GetPerformanceCounter() - start) / (double)NUV_GetPerformanceFrequency();
}

int main(int argc, char *argv[]) {
    const int frames = argc > 1 ? atoi(argv[1]) : 60;
    const char *out_dir = argc > 2 ? argv[2] : "nuv-demo-frames";
    char asset_dir[1024];
    /* The asset folder is resolved before moving into the output folder. */
    if (!realpath(argc > 3 ? argv[3] : NUV_DEMO_ASSET_DIR, asset_dir)) {
        fprintf(stderr, "demo: no asset folder %s\n", argc > 3 ? argv[3] : NUV_DEMO_ASSET_DIR);
        return 1;
    }
    if (frames < 1) {
        fprintf(stderr, "demo: FRAMES must be at least 1\n");
        return 1;
    }
    if (mkdir(out_dir, 0755) < 0 && errno != EEXIST) {
        perror("demo: creating the output folder");
        return 1;
    }
    if (chdir(out_dir) < 0) {
        perror("demo: entering the output folder");
        return 1;
    }
    char where[1024];
    if (!getcwd(where, sizeof where)) snprintf(where, sizeof where, "%s", out_dir);

    Demo demo;
    memset(&demo, 0, sizeof demo);
    const char *how = "";
    int status = open_output(&demo, &how);
    if (status == 0) status = load_sprite(&demo, asset_dir);
    if (status == 0) status = draw_background(&demo);
    if (status == 0 && NUV_RenderSetLogicalSize(demo.renderer, kLogicalW, kLogicalH) < 0) {
        status = fail("setting the logical size");
    }
    double draw_seconds = 0, present_seconds = 0;
    for (int frame = 1; status == 0 && frame <= frames; ++frame) {
        NUV_Event event;
        while (demo.window && NUV_PollEvent(&event)) {
        }
        uint64_t start = NUV_GetPerformanceCounter();
        draw_frame(&demo, frame);
        NUV_RenderFlush(demo.renderer);
        draw_seconds += seconds_since(start);
        start = NUV_GetPerformanceCounter();
        NUV_RenderPresent(demo.renderer);
        if (!demo.window && write_surface_frame(&demo, where, frame) < 0) {
            status = fail("writing a frame");
        }
        present_seconds += seconds_since(start);
    }
    if (status == 0) {
        printf("demo: %d frames of %dx%d (%s) in %s/NUV_window%u-*.bmp; drawing %.0f fps "
               "(%.2f ms a frame), with presenting and writing %.0f fps\n",
               frames, kWindowW, kWindowH, how, where, frame_window_id(&demo), frames / draw_seconds,
               1000.0 * draw_seconds / frames, frames / (draw_seconds + present_seconds));
    }
    fflush(stdout); /* before the Java launcher prints its own line */
    if (demo.renderer) NUV_DestroyRenderer(demo.renderer);
    if (demo.window) NUV_DestroyWindow(demo.window);
    NUV_FreeSurface(demo.surface);
    NUV_Quit();
    return status;
}
