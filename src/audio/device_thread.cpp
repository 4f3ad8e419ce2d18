// The thread of one open device. The application's callback always runs
// under mixer_lock, so NUV_LockAudioDevice from any other thread keeps it
// out; every period is filled even while paused or disconnected so that
// applications keep their timing.
#include <cstring>

#include "audio/audio_core.h"
#include "audio/audio_internal.h"
#include "audio/audio_timing.h"
#include "core/android/android_bridge.h"
#include "internal.h"

namespace nuv::audio {

namespace {

void run_callback(AudioDevice* device, uint8_t* buffer, int len) {
    MutexLock mixer(device->mixer_lock);
    // Read with the lock held, so a thread that changes paused under the same lock cannot do so in
    // the middle of a callback. Paused capture returns without touching the buffer, and that
    // period's audio is dropped.
    if (device->paused.load()) {
        if (!device->iscapture) {
            std::memset(buffer, device->callbackspec.silence, static_cast<size_t>(len));
        }
        return;
    }
    device->callbackspec.callback(device->callbackspec.userdata, buffer, len);
}

// Moves what the stream has converted to the driver, one device buffer at
// a time.
void play_from_stream(AudioDevice* device, uint32_t period) {
    const AudioDriverImpl& impl = current_audio.impl;
    const int size = static_cast<int>(device->spec.size);
    // Less than a full device buffer stays in the stream for the next period. If 5000 converted
    // bytes are waiting and the device takes 4096, one buffer plays and 904 bytes remain.
    while (NUV_AudioStreamAvailable(device->stream) >= size) {
        uint8_t* device_buf = device->enabled.load() ? impl.GetDeviceBuf(device) : nullptr;
        // The work buffer can be overwritten here because the callback's audio has already been
        // put into the stream. Without a device buffer it is just a place to drain to, and the
        // delay stands in for the driver's wait.
        uint8_t* target = device_buf ? device_buf : device->work_buffer;
        int got = NUV_AudioStreamGet(device->stream, target, size);
        if (got < 0) {
            got = 0;
        }
        if (!device_buf) {
            delay_ms(period);
            continue;
        }
        if (got < size) {
            // This is the device's side of the conversion, so it takes the device's silence value,
            // not the callback's.
            std::memset(target + got, device->spec.silence, static_cast<size_t>(size - got));
        }
        impl.PlayDevice(device);
        impl.WaitDevice(device);
    }
}

void playback_loop(AudioDevice* device) {
    const AudioDriverImpl& impl = current_audio.impl;
    const uint32_t period = period_ms(device->spec.samples, device->spec.freq);
    while (!device->shutdown.load()) {
        const int len = static_cast<int>(device->callbackspec.size);
        uint8_t* buffer = nullptr;
        // Without a stream both sides share one format and size, so the callback writes straight
        // into the driver's buffer. With a stream it must write to the work buffer, in the
        // application's format.
        if (!device->stream && device->enabled.load()) {
            buffer = impl.GetDeviceBuf(device);
        }
        if (!buffer) {
            buffer = device->work_buffer;
        }
        run_callback(device, buffer, len);

        // Three ways to end a period: convert and play, discard at the same pace, or play
        // directly. In the last, WaitDevice sets the pace of the loop.
        if (device->stream) {
            NUV_AudioStreamPut(device->stream, buffer, len);
            play_from_stream(device, period);
        } else if (buffer == device->work_buffer) {
            delay_ms(period);  // nowhere to play it: keep the pace
        } else {
            impl.PlayDevice(device);
            impl.WaitDevice(device);
        }
    }
    delay_ms(2 * period);  // let the last buffers drain
}

// Fills the work buffer with one device buffer of captured audio; silence
// where the device gave nothing.
void capture_device_buffer(AudioDevice* device, uint32_t period) {
    const uint32_t size = device->spec.size;
    uint8_t* buffer = device->work_buffer;
    // A disabled device still yields one buffer of silence per period, so capture callbacks keep
    // arriving.
    if (!device->enabled.load()) {
        delay_ms(period);
        std::memset(buffer, device->spec.silence, size);
        return;
    }
    uint32_t filled = 0;
    // A driver may return less than was asked for, so this repeats until the buffer is full. A
    // result of 0 or less counts as a lost device, and what was already read is kept ahead of the
    // silence.
    while (filled < size) {
        const int got = current_audio.impl.CaptureFromDevice(device, buffer + filled,
                                                              static_cast<int>(size - filled));
        if (got < 1) {
            report_device_disconnected(device);
            std::memset(buffer + filled, device->spec.silence, size - filled);
            return;
        }
        // Counts no more than the space left, so filled never passes size and the unsigned
        // subtraction cannot wrap. With 1096 bytes left, a report of 2000 adds 1096.
        filled += static_cast<uint32_t>(got) < size - filled ? static_cast<uint32_t>(got)
                                                             : size - filled;
    }
}

void deliver_from_stream(AudioDevice* device) {
    const int size = static_cast<int>(device->callbackspec.size);
    NUV_AudioStreamPut(device->stream, device->work_buffer, static_cast<int>(device->spec.size));
    // One device buffer may lead to no callback, one or several: if 4096 converted bytes are
    // waiting and the callback takes 1024, it runs four times. A remainder waits for the next
    // capture. The work buffer is reused for output, which its size allows for.
    while (NUV_AudioStreamAvailable(device->stream) >= size) {
        int got = NUV_AudioStreamGet(device->stream, device->work_buffer, size);
        if (got < 0) {
            got = 0;
        }
        if (got < size) {
            std::memset(device->work_buffer + got, device->callbackspec.silence,
                        static_cast<size_t>(size - got));
        }
        run_callback(device, device->work_buffer, size);
    }
}

void capture_loop(AudioDevice* device) {
    const AudioDriverImpl& impl = current_audio.impl;
    const uint32_t period = period_ms(device->spec.samples, device->spec.freq);
    while (!device->shutdown.load()) {
        // While paused, both the stream and the driver are emptied each period, so that resuming
        // starts with fresh audio instead of what piled up. The delay keeps this branch from
        // spinning.
        if (device->paused.load()) {
            delay_ms(period);
            if (device->stream) {
                NUV_AudioStreamClear(device->stream);
            }
            impl.FlushCapture(device);
            continue;
        }
        capture_device_buffer(device, period);
        if (device->stream) {
            deliver_from_stream(device);
        } else {
            // Without a stream callbackspec.size equals spec.size, so the callback gets exactly
            // what was captured. A pause that arrives during the capture is still caught in
            // run_callback.
            run_callback(device, device->work_buffer,
                         static_cast<int>(device->callbackspec.size));
        }
    }
    impl.FlushCapture(device);
}

}  // namespace

int run_audio_device_thread(void* data) {
    auto* device = static_cast<AudioDevice*>(data);
    android::audio_set_thread_priority(device->iscapture, static_cast<int>(device->id));
    // Set before either loop starts, so the id is in place by the first callback. ThreadInit and
    // ThreadDeinit both run on this thread, around the whole loop.
    device->threadid.store(NUV_ThreadID());
    current_audio.impl.ThreadInit(device);
    if (device->iscapture) {
        capture_loop(device);
    } else {
        playback_loop(device);
    }
    current_audio.impl.ThreadDeinit(device);
    return 0;
}

void drain_queue_callback(void* userdata, uint8_t* stream, int len) {
    auto* device = static_cast<AudioDevice*>(userdata);
    const size_t wanted = static_cast<size_t>(len);
    // When the application has queued too little, the rest is silence: 3000 bytes for a 4096-byte
    // buffer leave 1096 to fill.
    const size_t got = ReadFromDataQueue(device->buffer_queue, stream, wanted);
    if (got < wanted) {
        std::memset(stream + got, device->callbackspec.silence, wanted - got);
    }
}

void fill_queue_callback(void* userdata, uint8_t* stream, int len) {
    auto* device = static_cast<AudioDevice*>(userdata);
    // The queue grows by one buffer per period until the application reads from it. If a write
    // fails, this period is lost and the bytes queued earlier stay.
    WriteToDataQueue(device->buffer_queue, stream, static_cast<size_t>(len));
}

}  // namespace nuv::audio
