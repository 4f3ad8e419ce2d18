// The device layer's records: one open device, the operation table a back
// end fills, and the calls back ends make into the core. Back ends include
// this header and nothing else from the core of the audio layer.
#ifndef NUV_SRC_AUDIO_AUDIO_DEVICE_H_
#define NUV_SRC_AUDIO_AUDIO_DEVICE_H_

#include <atomic>
#include <cstdint>

#include "NUV_audio.h"
#include "NUV_mutex.h"
#include "NUV_thread.h"
#include "audio/data_queue.h"

namespace nuv::audio {

constexpr int kMaxOpenDevices = 16;
constexpr const char* kDefaultOutputName = "System audio output device";
constexpr const char* kDefaultCaptureName = "System audio capture device";

struct AudioDevice {
    uint32_t id;                  // slot + 1
    NUV_AudioSpec spec;           // what the driver runs
    NUV_AudioSpec callbackspec;   // what the application's callback sees
    NUV_AudioStream* stream;      // between the two; null when they match
    std::atomic<int> shutdown;
    std::atomic<int> enabled;
    std::atomic<int> paused;
    bool iscapture;
    uint8_t* work_buffer;
    uint32_t work_buffer_len;
    NUV_mutex* mixer_lock;        // only with the default lock operations
    NUV_Thread* thread;
    std::atomic<NUV_threadID> threadid;  // 0 until the device thread runs
    DataQueue* buffer_queue;      // queued audio; null with a callback
    void* hidden;                 // driver data, non-null once opened
    void* handle;                 // the driver's handle of the chosen device
};

// Slots in this order; an empty slot gets its default when the driver
// starts.
struct AudioDriverImpl {
    void (*DetectDevices)();
    int (*OpenDevice)(AudioDevice* device, const char* devname);
    void (*ThreadInit)(AudioDevice* device);
    void (*ThreadDeinit)(AudioDevice* device);
    void (*WaitDevice)(AudioDevice* device);
    void (*PlayDevice)(AudioDevice* device);
    uint8_t* (*GetDeviceBuf)(AudioDevice* device);
    int (*CaptureFromDevice)(AudioDevice* device, void* buffer, int buflen);
    void (*FlushCapture)(AudioDevice* device);
    void (*CloseDevice)(AudioDevice* device);
    void (*LockDevice)(AudioDevice* device);
    void (*UnlockDevice)(AudioDevice* device);
    void (*FreeDeviceHandle)(void* handle);
    void (*Deinitialize)();
    int (*GetDefaultAudioInfo)(char** name, NUV_AudioSpec* spec, int iscapture);

    bool ProvidesOwnCallbackThread;
    bool HasCaptureSupport;
    bool OnlyHasDefaultOutputDevice;
    bool OnlyHasDefaultCaptureDevice;
    bool AllowsArbitraryDeviceNames;
    bool SupportsNonPow2Samples;
};

// What each back end exports: its names and the init that fills the table.
struct AudioBootStrap {
    const char* name;
    const char* desc;
    bool (*init)(AudioDriverImpl* impl);  // null: not built into this library
    bool demand_only;                     // tried only when named
};

// Calls from back ends into the core; any thread.
void add_audio_device(bool iscapture, const char* name, const NUV_AudioSpec* spec, void* handle);
void remove_audio_device(bool iscapture, void* handle);
void report_device_disconnected(AudioDevice* device);

// Starts the audio layer on a given driver record; NUV_AudioInit is this
// over the built-in list. Returns 0 or -1 with the error set.
int init_with_driver(const AudioBootStrap& bootstrap);

}  // namespace nuv::audio

#endif
