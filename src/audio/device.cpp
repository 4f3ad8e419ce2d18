// Opening and closing devices. Opening runs under detectionLock so that a
// driver reporting devices from its own thread never sees a half-filled
// slot table.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "audio/audio_core.h"
#include "audio/audio_internal.h"
#include "internal.h"

namespace nuv::audio {

namespace {

constexpr int kDefaultFreq = 22050;
constexpr uint8_t kDefaultChannels = 2;
constexpr uint8_t kMaxChannels = 8;
// The largest power of two a 16-bit sample count can hold.
constexpr uint32_t kMaxPow2Samples = 32768;
constexpr size_t kQueuePacketBytes = 8192;
constexpr size_t kQueuedDeviceStackBytes = 64 * 1024;

// The environment, read directly rather than through hints: these settings
// are meant for the person running the program, not the program.
const char* env(const char* name) { return NUV_getenv(name); }

// An absent variable and one that does not start with a number both read as 0, which the callers
// treat as not set.
int env_int(const char* name) {
    const char* value = env(name);
    return value ? std::atoi(value) : 0;
}

NUV_AudioFormat format_from_text(const char* text) {
    struct Name {
        const char* text;
        NUV_AudioFormat format;
    };
    static constexpr Name kNames[] = {
        {"U8", NUV_AUDIO_U8},         {"S8", NUV_AUDIO_S8},
        {"U16LSB", NUV_AUDIO_U16LSB}, {"S16LSB", NUV_AUDIO_S16LSB},
        {"U16MSB", NUV_AUDIO_U16MSB}, {"S16MSB", NUV_AUDIO_S16MSB},
        {"U16SYS", NUV_AUDIO_U16SYS}, {"U16", NUV_AUDIO_U16},
        {"S16SYS", NUV_AUDIO_S16SYS}, {"S16", NUV_AUDIO_S16},
        {"S32LSB", NUV_AUDIO_S32LSB}, {"S32MSB", NUV_AUDIO_S32MSB},
        {"S32SYS", NUV_AUDIO_S32SYS}, {"S32", NUV_AUDIO_S32},
        {"F32LSB", NUV_AUDIO_F32LSB}, {"F32MSB", NUV_AUDIO_F32MSB},
        {"F32SYS", NUV_AUDIO_F32SYS}, {"F32", NUV_AUDIO_F32},
    };
    // The match is exact and case-sensitive. Null or unknown text falls through to S16LSB, so a
    // misspelt setting changes the format instead of failing the open.
    if (text) {
        for (const Name& name : kNames) {
            if (std::strcmp(text, name.text) == 0) {
                return name.format;
            }
        }
    }
    return NUV_AUDIO_S16LSB;
}

// Rounds up, except that the result stops at kMaxPow2Samples: 1000 gives 1024, 1024 stays, 40000
// gives 32768. Zero gives 1, so the result is never 0. The cap is what lets callers narrow the
// result to 16 bits.
uint32_t next_power_of_two(uint64_t value) {
    uint64_t pow2 = 1;
    while (pow2 < value && pow2 < kMaxPow2Samples) {
        pow2 <<= 1;
    }
    return static_cast<uint32_t>(pow2);
}

// About 46 ms of audio, as a power of two.
uint16_t default_samples(int freq) {
    // The division comes first and drops the remainder: 22050 gives 22 * 46 = 1012 and so 1024,
    // and 44100 gives 2024 and so 2048. A rate below 1000 gives 0, which rounds to a single
    // sample.
    return static_cast<uint16_t>(next_power_of_two(uint64_t(freq / 1000) * 46));
}

// Fills each zero field of the desired spec from the environment, then from a built-in default.
// Values the application set are kept, and those it got wrong are refused rather than replaced.
// The callback and userdata come along with the first copy, which finish_device relies on.
int prepare_obtained_spec(const NUV_AudioSpec& desired, NUV_AudioSpec& obtained) {
    obtained = desired;
    if (obtained.freq < 0) {
        return invalid_param("desired->freq");
    }
    if (obtained.freq == 0) {
        obtained.freq = env_int("NUV_AUDIO_FREQUENCY");
        if (obtained.freq <= 0) {
            obtained.freq = kDefaultFreq;
        }
    }
    if (obtained.format == 0) {
        obtained.format = format_from_text(env("NUV_AUDIO_FORMAT"));
    }
    if (obtained.channels == 0) {
        // The mask keeps the low byte: 256 becomes 0 and takes the default, while -1 becomes 255
        // and is refused by the limit below.
        obtained.channels = static_cast<uint8_t>(env_int("NUV_AUDIO_CHANNELS") & 0xFF);
        if (obtained.channels == 0) {
            obtained.channels = kDefaultChannels;
        }
    }
    // Checked after the environment has been read, so the limit holds for both sources.
    if (obtained.channels > kMaxChannels) {
        return NUV_SetError("Unsupported number of audio channels.");
    }
    // Must follow the freq step, because the default length is derived from the final rate.
    if (obtained.samples == 0) {
        obtained.samples = static_cast<uint16_t>(env_int("NUV_AUDIO_SAMPLES") & 0xFFFF);
        if (obtained.samples == 0) {
            obtained.samples = default_samples(obtained.freq);
        }
    }
    calculate_audio_spec(obtained);
    return 0;
}

// Resolves the device name into the driver's handle. On success *devname is
// what the driver gets (null for a driver with only a default device).
int resolve_device_name(const char** devname, bool iscapture, void** handle) {
    const AudioDriverImpl& impl = current_audio.impl;
    const bool only_default =
        iscapture ? impl.OnlyHasDefaultCaptureDevice : impl.OnlyHasDefaultOutputDevice;
    if (only_default) {
        const char* default_name = iscapture ? kDefaultCaptureName : kDefaultOutputName;
        if (*devname && std::strcmp(*devname, default_name) != 0) {
            return NUV_SetError("No such device");
        }
        // Such a driver can have one device open per direction. open_audio_device holds
        // detectionLock from this scan until the slot is stored, so two opens cannot both find the
        // direction free.
        for (auto& slot : open_devices) {
            AudioDevice* device = slot.load();
            if (device && device->iscapture == iscapture) {
                return NUV_SetError("Audio device already open");
            }
        }
        *devname = nullptr;
        return 0;
    }
    // With no name, *handle stays null and the choice is left to the driver.
    if (!*devname) {
        return 0;
    }
    AudioDeviceItem* item = iscapture ? current_audio.inputDevices : current_audio.outputDevices;
    for (; item; item = item->next) {
        if (item->handle && item->name == *devname) {
            *handle = item->handle;
            return 0;
        }
    }
    // An unlisted name is passed on with a null handle, which is how the driver tells it from a
    // detected device; the disk driver then takes the name as a file name.
    if (!impl.AllowsArbitraryDeviceNames) {
        return NUV_SetError("No such device.");
    }
    return 0;
}

// The slot is only found here, not reserved. It stays free until open_audio_device stores the
// device because every open holds detectionLock for its whole length.
int find_free_slot(int min_slot) {
    for (int slot = min_slot; slot < kMaxOpenDevices; ++slot) {
        if (!open_devices[slot].load()) {
            return slot;
        }
    }
    return NUV_SetError("Too many open audio devices");
}

// Accepts the driver's differences where allowed; true when the rest needs
// a conversion stream.
bool negotiate(NUV_AudioSpec& obtained, const NUV_AudioSpec& device_spec, int allowed) {
    // Starts from what the application wants and compares it with what the driver opened. If the
    // device runs at 48000 and 44100 was wanted, the allow bit turns obtained.freq into 48000;
    // without the bit it stays 44100 and a stream converts. When the result is false, all four
    // fields equal the device's, so both sides use buffers of one size.
    bool needs_stream = false;
    auto accept = [&](auto& wanted, auto have, int bit) {
        if (wanted != have) {
            if (allowed & bit) {
                wanted = have;
            } else {
                needs_stream = true;
            }
        }
    };
    accept(obtained.freq, device_spec.freq, NUV_AUDIO_ALLOW_FREQUENCY_CHANGE);
    accept(obtained.format, device_spec.format, NUV_AUDIO_ALLOW_FORMAT_CHANGE);
    accept(obtained.channels, device_spec.channels, NUV_AUDIO_ALLOW_CHANNELS_CHANGE);
    accept(obtained.samples, device_spec.samples, NUV_AUDIO_ALLOW_SAMPLES_CHANGE);
    // An accepted change alters the buffer size, which finish_device reads next.
    calculate_audio_spec(obtained);
    return needs_stream;
}

int start_device_thread(AudioDevice* device, bool queued) {
    char name[32];
    std::snprintf(name, sizeof(name), "NUVAudio%c%u", device->iscapture ? 'C' : 'P',
                  static_cast<unsigned>(device->id));
    // Without an application callback the thread runs just the queue callbacks, so a small fixed
    // stack is enough. An application callback may need far more, so no size is asked for.
    const size_t stack = queued ? kQueuedDeviceStackBytes : 0;
    device->thread = NUV_CreateThreadWithStackSize(run_audio_device_thread, name, stack, device);
    if (!device->thread) {
        return NUV_SetError("Couldn't create audio thread");
    }
    return 0;
}

// Steps after the driver opened the device: conversion, queue, buffers.
int finish_device(AudioDevice* device, const NUV_AudioSpec& desired, NUV_AudioSpec& obtained,
                  int allowed_changes) {
    // On failure this returns with whatever it has made so far still attached to the device; the
    // caller's close_audio_device releases it.
    const bool needs_stream = negotiate(obtained, device->spec, allowed_changes);
    device->callbackspec = obtained;
    if (needs_stream) {
        // Data flows from the device to the callback for capture and the other way for playback,
        // so the two specs swap places.
        device->stream = device->iscapture
                             ? new_device_stream(device->spec, device->callbackspec)
                             : new_device_stream(device->callbackspec, device->spec);
        if (!device->stream) {
            return -1;
        }
    }
    // Only the private callbackspec gets the queue callback; the application's obtained spec keeps
    // its null one. With 4096-byte buffers the slack is 8192, which is one spare packet.
    if (!desired.callback) {
        device->buffer_queue = NewDataQueue(kQueuePacketBytes, size_t{obtained.size} * 2);
        if (!device->buffer_queue) {
            return NUV_SetError("Couldn't create audio buffer queue");
        }
        device->callbackspec.callback =
            device->iscapture ? fill_queue_callback : drain_queue_callback;
        device->callbackspec.userdata = device;
    }
    // With a stream the work buffer serves both sides in turn, holding a callback buffer at one
    // moment and a device buffer at another, so it takes the larger size.
    uint32_t work_len = device->stream ? device->callbackspec.size : 0;
    if (device->spec.size > work_len) {
        work_len = device->spec.size;
    }
    device->work_buffer_len = work_len;
    // Asks for at least one byte, since an allocation of zero may return null and would look like
    // a failure.
    device->work_buffer = static_cast<uint8_t*>(NUV_malloc(work_len ? work_len : 1));
    if (!device->work_buffer) {
        return out_of_memory();
    }
    return 0;
}

}  // namespace

NUV_AudioStream* new_device_stream(const NUV_AudioSpec& from, const NUV_AudioSpec& to) {
    return NUV_NewAudioStream(from.format, from.channels, from.freq, to.format, to.channels,
                              to.freq);
}

NUV_AudioDeviceID open_audio_device(const char* devname, bool iscapture,
                                    const NUV_AudioSpec* desired, NUV_AudioSpec* obtained,
                                    int allowed_changes, int min_slot) {
    if (!audio_initialized()) {
        NUV_SetError("Audio subsystem is not initialized");
        return 0;
    }
    if (iscapture && !current_audio.impl.HasCaptureSupport) {
        NUV_SetError("No capture support");
        return 0;
    }
    if (!desired) {
        invalid_param("desired");
        return 0;
    }
    MutexLock detection(current_audio.detectionLock);
    // The id is the slot plus one, which leaves 0 free to report failure.
    const int slot = find_free_slot(min_slot);
    if (slot < 0) {
        return 0;
    }
    NUV_AudioSpec private_obtained;
    NUV_AudioSpec& result = obtained ? *obtained : private_obtained;
    const NUV_AudioSpec desired_copy = *desired;  // obtained may alias desired
    if (prepare_obtained_spec(desired_copy, result) < 0) {
        return 0;
    }
    // The name from the environment goes through the same lookup as one passed in, so an unknown
    // one can fail the open.
    if (!devname) {
        devname = env("NUV_AUDIO_DEVICE_NAME");
    }
    void* handle = nullptr;
    if (resolve_device_name(&devname, iscapture, &handle) < 0) {
        return 0;
    }

    // From here every failure goes through close_audio_device, which tests thread and hidden
    // before using them and so can take down a device at any stage.
    AudioDevice* device = new (std::nothrow) AudioDevice();
    if (!device) {
        out_of_memory();
        return 0;
    }
    device->id = static_cast<uint32_t>(slot + 1);
    device->spec = result;
    device->iscapture = iscapture;
    device->handle = handle;
    // A new device starts paused: playback gets silence and captured audio is dropped until the
    // application resumes it.
    device->paused.store(1);
    device->enabled.store(1);
    if (driver_uses_default_lock()) {
        device->mixer_lock = NUV_CreateMutex();
        if (!device->mixer_lock) {
            // Closing comes first so that the lock message is the last error set.
            close_audio_device(device);
            NUV_SetError("Couldn't create mixer lock");
            return 0;
        }
    }
    // Only the device's own spec is rounded. A wanted length of 1000 opens the driver with 1024,
    // and negotiate then sees the difference and either accepts 1024 or adds a stream.
    if (!current_audio.impl.SupportsNonPow2Samples && device->spec.samples) {
        device->spec.samples = static_cast<uint16_t>(next_power_of_two(device->spec.samples));
    }
    calculate_audio_spec(device->spec);

    // A driver that fails before setting hidden gets no CloseDevice call; one that has set it must
    // cope with closing a half-opened device.
    if (current_audio.impl.OpenDevice(device, devname) < 0) {
        close_audio_device(device);
        return 0;
    }
    // The driver may have changed the spec while opening, so the derived fields are worked out
    // again before any buffer is sized from them.
    calculate_audio_spec(device->spec);
    if (finish_device(device, desired_copy, result, allowed_changes) < 0) {
        close_audio_device(device);
        return 0;
    }
    // Stored before the thread starts, so a running device thread is always listed. If the thread
    // cannot be created, closing empties the slot again.
    open_devices[slot].store(device);
    if (!current_audio.impl.ProvidesOwnCallbackThread &&
        start_device_thread(device, desired_copy.callback == nullptr) < 0) {
        close_audio_device(device);
        return 0;
    }
    return device->id;
}

// Waits for the device's thread, so it must not be called from that thread, which includes the
// application's callback.
void close_audio_device(AudioDevice* device) {
    lock_device(device);
    device->paused.store(1);
    device->shutdown.store(1);
    device->enabled.store(0);
    // The lock has to be released before the wait: the thread may be blocked on it in run_callback
    // and could then never reach its shutdown test.
    unlock_device(device);
    if (device->thread) {
        // The loops use the stream, the work buffer and the queue until they return, so the wait
        // comes before those are released.
        NUV_WaitThread(device->thread, nullptr);
    }
    NUV_DestroyMutex(device->mixer_lock);
    NUV_free(device->work_buffer);
    NUV_FreeAudioStream(device->stream);
    // A device whose open failed early has an id but was never stored. The exchange empties the
    // slot only if it holds this very device.
    AudioDevice* expected = device;
    if (device->id >= 1 && device->id <= static_cast<uint32_t>(kMaxOpenDevices)) {
        open_devices[device->id - 1].compare_exchange_strong(expected, nullptr);
    }
    if (device->hidden) {
        current_audio.impl.CloseDevice(device);
    }
    FreeDataQueue(device->buffer_queue);
    delete device;
}

}  // namespace nuv::audio
