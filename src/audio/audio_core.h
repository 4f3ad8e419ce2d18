// State of the device layer shared between its own files (driver choice,
// device lists, open-device table). Back ends use audio_device.h instead.
#ifndef NUV_SRC_AUDIO_AUDIO_CORE_H_
#define NUV_SRC_AUDIO_AUDIO_CORE_H_

#include <atomic>
#include <string>

#include "audio/audio_device.h"

namespace nuv::audio {

struct AudioDeviceItem {
    void* handle;               // null: removed, freed at the next count
    std::string name;           // as shown, "USB (2)" for a second "USB"
    std::string reported_name;  // as the driver gave it
    NUV_AudioSpec spec;
    int dupenum;
    AudioDeviceItem* next;
};

struct AudioDriver {
    const char* name;
    const char* desc;
    AudioDriverImpl impl;
    NUV_mutex* detectionLock;
    bool captureDevicesRemoved;
    bool outputDevicesRemoved;
    int outputDeviceCount;
    int inputDeviceCount;
    AudioDeviceItem* outputDevices;
    AudioDeviceItem* inputDevices;
};

extern AudioDriver current_audio;
extern std::atomic<AudioDevice*> open_devices[kMaxOpenDevices];

inline bool audio_initialized() { return current_audio.name != nullptr; }

// True when the driver kept the default lock operations (mixer_lock).
bool driver_uses_default_lock();

// The open device with this id, or null with "Invalid audio device ID".
AudioDevice* get_audio_device(NUV_AudioDeviceID id);

// The driver's lock operations ("the device lock").
inline void lock_device(AudioDevice* device) { current_audio.impl.LockDevice(device); }
inline void unlock_device(AudioDevice* device) { current_audio.impl.UnlockDevice(device); }

// Driver choice and device lists (audio.cpp).
int audio_init_named(const char* driver_name);
int get_num_audio_drivers();
const char* get_audio_driver(int index);
int get_num_audio_devices(bool iscapture);
const char* get_audio_device_name(int index, bool iscapture);
int get_audio_device_spec(int index, bool iscapture, NUV_AudioSpec* spec);

// Device opening and closing (device.cpp).
NUV_AudioDeviceID open_audio_device(const char* devname, bool iscapture,
                                    const NUV_AudioSpec* desired, NUV_AudioSpec* obtained,
                                    int allowed_changes, int min_slot);
void close_audio_device(AudioDevice* device);

// Device threads and queued audio (device_thread.cpp).
int run_audio_device_thread(void* data);
void drain_queue_callback(void* userdata, uint8_t* stream, int len);
void fill_queue_callback(void* userdata, uint8_t* stream, int len);

}  // namespace nuv::audio

#endif
