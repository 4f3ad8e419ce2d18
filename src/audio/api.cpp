// The exported device-layer functions: argument checks, then the core.
#include "NUV_audio.h"
#include "audio/audio_core.h"
#include "internal.h"
#include "subsystems.h"

using namespace nuv;
using namespace nuv::audio;

namespace {

constexpr size_t kQueueSlackBytes = 16384;  // two packets stay spare

// Queue mode has no flag of its own. It is recognised by the address of the core's own callback in
// callbackspec, so a device with an application callback fails both this test and the capture one.
bool is_queued_playback(const AudioDevice* device) {
    return device->callbackspec.callback == drain_queue_callback;
}
bool is_queued_capture(const AudioDevice* device) {
    return device->callbackspec.callback == fill_queue_callback;
}

}  // namespace

extern "C" {

NUV_DECLSPEC int NUV_GetNumAudioDrivers(void) { return get_num_audio_drivers(); }

NUV_DECLSPEC const char* NUV_GetAudioDriver(int index) { return get_audio_driver(index); }

NUV_DECLSPEC int NUV_AudioInit(const char* driver_name) {
    return guarded(-1, [&] { return audio_init_named(driver_name); });
}

NUV_DECLSPEC void NUV_AudioQuit(void) {
    guarded_void([] { audio_quit(); });
}

NUV_DECLSPEC const char* NUV_GetCurrentAudioDriver(void) { return current_audio.name; }

NUV_DECLSPEC int NUV_GetNumAudioDevices(int iscapture) {
    return get_num_audio_devices(iscapture != 0);
}

NUV_DECLSPEC const char* NUV_GetAudioDeviceName(int index, int iscapture) {
    return get_audio_device_name(index, iscapture != 0);
}

NUV_DECLSPEC int NUV_GetAudioDeviceSpec(int index, int iscapture, NUV_AudioSpec* spec) {
    return get_audio_device_spec(index, iscapture != 0, spec);
}

NUV_DECLSPEC int NUV_GetDefaultAudioInfo(char** name, NUV_AudioSpec* spec, int iscapture) {
    if (!spec) {
        return invalid_param("spec");
    }
    // Before start-up the operation table is all null, so this check has to come before any use of
    // impl.
    if (!audio_initialized()) {
        return NUV_SetError("Audio subsystem is not initialized");
    }
    // This is the one operation that fill_default_operations leaves null when a driver lacks it,
    // so it needs its own test before the call.
    if (!current_audio.impl.GetDefaultAudioInfo) {
        return unsupported();
    }
    return current_audio.impl.GetDefaultAudioInfo(name, spec, iscapture);
}

NUV_DECLSPEC NUV_AudioDeviceID NUV_OpenAudioDevice(const char* device, int iscapture,
                                                   const NUV_AudioSpec* desired,
                                                   NUV_AudioSpec* obtained,
                                                   int allowed_changes) {
    return guarded(NUV_AudioDeviceID{0}, [&] {
        // The final 1 is the lowest slot that may be used. Slot 0 is kept for NUV_OpenAudio, and
        // since an id is slot + 1, ids from here start at 2.
        return open_audio_device(device, iscapture != 0, desired, obtained, allowed_changes, 1);
    });
}

NUV_DECLSPEC int NUV_OpenAudio(NUV_AudioSpec* desired, NUV_AudioSpec* obtained) {
    return guarded(-1, [&] {
        // The legacy call starts the audio layer itself if needed, choosing the driver by the hint
        // or the built-in order.
        if (!audio_initialized() && audio_init() < 0) {
            return -1;
        }
        if (open_devices[0].load()) {
            return NUV_SetError("Audio device is already opened");
        }
        NUV_AudioDeviceID id;
        if (obtained) {
            // A caller who passes obtained can see what changed, so any deviation from desired is
            // accepted.
            id = open_audio_device(nullptr, false, desired, obtained, NUV_AUDIO_ALLOW_ANY_CHANGE, 0);
        } else {
            // Without obtained the caller could not learn of a change, so none is allowed. Only
            // the computed size and silence are written back into desired.
            NUV_AudioSpec private_obtained;
            id = open_audio_device(nullptr, false, desired, &private_obtained, 0, 0);
            if (id) {
                desired->size = private_obtained.size;
                desired->silence = private_obtained.silence;
            }
        }
        if (id == 0) {
            return -1;
        }
        // Only slot 0 can hold the legacy device; anything else is our bug.
        return id == 1 ? 0 : NUV_SetError("Internal error");
    });
}

// Returns STOPPED for an unknown id, with the error set by the lookup, and also for a device that
// was disconnected. The enabled flag is tested before paused, so a paused device that disappears
// reads as stopped.
NUV_DECLSPEC NUV_AudioStatus NUV_GetAudioDeviceStatus(NUV_AudioDeviceID dev) {
    AudioDevice* device = get_audio_device(dev);
    if (!device || !device->enabled.load()) {
        return NUV_AUDIO_STOPPED;
    }
    return device->paused.load() ? NUV_AUDIO_PAUSED : NUV_AUDIO_PLAYING;
}

// The legacy functions pass id 1 because the legacy device lives in slot 0.
NUV_DECLSPEC NUV_AudioStatus NUV_GetAudioStatus(void) { return NUV_GetAudioDeviceStatus(1); }

NUV_DECLSPEC void NUV_PauseAudioDevice(NUV_AudioDeviceID dev, int pause_on) {
    if (AudioDevice* device = get_audio_device(dev)) {
        // paused is atomic, but it is stored under the device lock so that, with the default lock
        // operations, the call waits for a callback already running on the device thread.
        lock_device(device);
        device->paused.store(pause_on ? 1 : 0);
        unlock_device(device);
    }
}

NUV_DECLSPEC void NUV_PauseAudio(int pause_on) { NUV_PauseAudioDevice(1, pause_on); }

NUV_DECLSPEC void NUV_LockAudioDevice(NUV_AudioDeviceID dev) {
    if (AudioDevice* device = get_audio_device(dev)) {
        lock_device(device);
    }
}

NUV_DECLSPEC void NUV_UnlockAudioDevice(NUV_AudioDeviceID dev) {
    if (AudioDevice* device = get_audio_device(dev)) {
        unlock_device(device);
    }
}

NUV_DECLSPEC void NUV_LockAudio(void) { NUV_LockAudioDevice(1); }
NUV_DECLSPEC void NUV_UnlockAudio(void) { NUV_UnlockAudioDevice(1); }

NUV_DECLSPEC void NUV_CloseAudioDevice(NUV_AudioDeviceID dev) {
    if (AudioDevice* device = get_audio_device(dev)) {
        guarded_void([&] { close_audio_device(device); });
    }
}

NUV_DECLSPEC void NUV_CloseAudio(void) { NUV_CloseAudioDevice(1); }

// Queues bytes for a playback device opened without a callback. The device checks come before the
// length check, so a zero length on a capture device is still an error, while on a valid device it
// succeeds even with null data.
NUV_DECLSPEC int NUV_QueueAudio(NUV_AudioDeviceID dev, const void* data, uint32_t len) {
    AudioDevice* device = get_audio_device(dev);
    if (!device) {
        return -1;
    }
    if (device->iscapture) {
        return NUV_SetError("This is a capture device, queueing not allowed");
    }
    if (!is_queued_playback(device)) {
        return NUV_SetError("Audio device has a callback, queueing not allowed");
    }
    if (len == 0) {
        return 0;
    }
    if (!data) {
        return invalid_param("data");
    }
    // The drain callback works on the same queue, so access goes through the device lock. The
    // result is kept in rc so that a failed write still reaches the unlock.
    lock_device(device);
    const int rc = WriteToDataQueue(device->buffer_queue, data, len);
    unlock_device(device);
    return rc;
}

// Returns a byte count, so it has no separate failure value: a playback device, one with an
// application callback or a zero length simply yields 0.
NUV_DECLSPEC uint32_t NUV_DequeueAudio(NUV_AudioDeviceID dev, void* data, uint32_t len) {
    AudioDevice* device = get_audio_device(dev);
    if (!device || len == 0 || !device->iscapture || !is_queued_capture(device)) {
        return 0;
    }
    if (!data) {
        invalid_param("data");
        return 0;
    }
    lock_device(device);
    const size_t got = ReadFromDataQueue(device->buffer_queue, data, len);
    unlock_device(device);
    return static_cast<uint32_t>(got);
}

NUV_DECLSPEC uint32_t NUV_GetQueuedAudioSize(NUV_AudioDeviceID dev) {
    AudioDevice* device = get_audio_device(dev);
    if (!device || !(is_queued_playback(device) || is_queued_capture(device))) {
        return 0;
    }
    lock_device(device);
    const size_t queued = CountDataQueue(device->buffer_queue);
    unlock_device(device);
    return static_cast<uint32_t>(queued);
}

NUV_DECLSPEC void NUV_ClearQueuedAudio(NUV_AudioDeviceID dev) {
    AudioDevice* device = get_audio_device(dev);
    // Testing the queue itself covers both directions and also skips devices with an application
    // callback, whose buffer_queue is null.
    if (!device || !device->buffer_queue) {
        return;
    }
    lock_device(device);
    ClearDataQueue(device->buffer_queue, kQueueSlackBytes);
    unlock_device(device);
}

}  // extern "C"
