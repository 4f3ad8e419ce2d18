// The optional libsamplerate path: the library is looked up by name at
// audio start-up only when "NUV_AUDIO_RESAMPLING_MODE" asks for it, so the
// library never becomes a link-time dependency.
#include <dlfcn.h>

#include <cctype>
#include <cstring>

#include "NUV_hints.h"
#include "NUV_log.h"
#include "audio/audio_internal.h"
#include "audio/convert.h"
#include "internal.h"

namespace nuv::audio {

// The library's published interface, declared here because its header is
// not a build dependency.
struct SrcData {
    const float* data_in;
    float* data_out;
    long input_frames, output_frames;
    long input_frames_used, output_frames_gen;
    int end_of_input;
    double src_ratio;
};

namespace {

struct Library {
    void* handle = nullptr;
    bool available = false;
    int converter = 0;
    SrcState* (*src_new)(int, int, int*) = nullptr;
    int (*src_process)(SrcState*, SrcData*) = nullptr;
    int (*src_reset)(SrcState*) = nullptr;
    SrcState* (*src_delete)(SrcState*) = nullptr;
    const char* (*src_strerror)(int) = nullptr;
    int (*src_simple)(SrcData*, int, int) = nullptr;
};
Library lib;

bool equals_nocase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) {
            return false;
        }
    }
    return *a == *b;
}

// The converter type the hint selects, or -1 to load nothing.
int converter_from_hint(const char* hint) {
    if (!hint || !*hint || hint[0] == '0' || equals_nocase(hint, "default")) return -1;
    if (hint[0] == '1' || equals_nocase(hint, "fast")) return 2;    // SRC_SINC_FASTEST
    if (hint[0] == '2' || equals_nocase(hint, "medium")) return 1;  // SRC_SINC_MEDIUM_QUALITY
    if (hint[0] == '3' || equals_nocase(hint, "best")) return 0;    // SRC_SINC_BEST_QUALITY
    if (hint[0] == '4' || equals_nocase(hint, "linear")) return 4;  // SRC_LINEAR
    return -1;
}

void* open_library() {
    if (void* h = dlopen("libsamplerate_armeabi-v7a.so", RTLD_NOW | RTLD_LOCAL)) return h;
#if !defined(__ANDROID__)
    // Desktop Linux installs the library under its soname.
    return dlopen("libsamplerate.so.0", RTLD_NOW | RTLD_LOCAL);
#else
    return nullptr;
#endif
}

template <class F>
bool lookup(void* handle, const char* name, F& fn) {
    fn = reinterpret_cast<F>(dlsym(handle, name));
    return fn != nullptr;
}

}  // namespace

void load_resampler_library() {
    unload_resampler_library();
    const int converter = converter_from_hint(NUV_GetHint("NUV_AUDIO_RESAMPLING_MODE"));
    if (converter < 0) return;
    void* handle = open_library();
    if (!handle) {
        NUV_ClearError();
        return;
    }
    Library l;
    l.handle = handle;
    if (!lookup(handle, "src_new", l.src_new) || !lookup(handle, "src_process", l.src_process) ||
        !lookup(handle, "src_reset", l.src_reset) || !lookup(handle, "src_delete", l.src_delete) ||
        !lookup(handle, "src_strerror", l.src_strerror) ||
        !lookup(handle, "src_simple", l.src_simple)) {
        dlclose(handle);
        return;
    }
    l.converter = converter;
    l.available = true;
    lib = l;
}

void unload_resampler_library() {
    if (lib.handle) dlclose(lib.handle);
    lib = Library{};
}

bool resampler_library_available() { return lib.available; }
int resampler_library_converter() { return lib.converter; }

long library_resample_simple(const float* in, long in_frames, float* out, long out_frames,
                             double ratio, int channels) {
    SrcData data{in, out, in_frames, out_frames, 0, 0, 0, ratio};
    const int rc = lib.src_simple(&data, lib.converter, channels);
    if (rc != 0) {
        NUV_Log("src_simple() failed: %s", lib.src_strerror(rc));
        return -1;
    }
    return data.output_frames_gen;
}

SrcState* library_state_new(int channels) {
    int err = 0;
    SrcState* state = lib.src_new(lib.converter, channels, &err);
    if (!state) set_error("src_new() failed: %s", lib.src_strerror(err));
    return state;
}

long library_state_process(SrcState* state, const float* in, long in_frames, float* out,
                           long out_frames, double ratio) {
    SrcData data{in, out, in_frames, out_frames, 0, 0, 0, ratio};
    const int rc = lib.src_process(state, &data);
    if (rc != 0) {
        set_error("src_process() failed: %s", lib.src_strerror(rc));
        return -1;
    }
    return data.output_frames_gen;
}

// A stream may outlive the library (freed after NUV_AudioQuit): its state
// is then leaked rather than handed to an unloaded function.
void library_state_reset(SrcState* state) {
    if (lib.src_reset) lib.src_reset(state);
}
void library_state_delete(SrcState* state) {
    if (lib.src_delete) lib.src_delete(state);
}

}  // namespace nuv::audio
