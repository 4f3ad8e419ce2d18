// A device whose driver runs another format than the callback's: the
// device thread must pass every callback buffer through the converter and
// hand the driver exactly the converted samples.
#include <cstring>
#include <mutex>

#include "audio/audio_core.h"
#include "audio_device_fixture.h"

using namespace audio_test;
using nuv::audio::AudioDevice;

namespace {

// Records every buffer played; the hardware runs F32 stereo.
std::mutex g_played_mutex;
// Interleaved left and right samples in play order. The device side appends under g_played_mutex;
// the playback test clears it without the lock, before any device is open.
std::vector<float> g_played;
std::atomic<size_t> g_captured_frames{0};

int recording_open(AudioDevice* device, const char*) {
    // Overwrites the requested format and channels but keeps rate and frame count, so the
    // conversion needs no resampling and frames match one to one.
    device->spec.format = NUV_AUDIO_F32LSB;
    device->spec.channels = 2;
    g_captured_frames = 0;
    // One buffer of 4-byte floats for two channels, zeroed; it belongs to the device until
    // recording_close frees it.
    device->hidden = NUV_calloc(1, 4u * 2u * device->spec.samples);
    return device->hidden ? 0 : -1;
}
uint8_t* recording_buf(AudioDevice* device) { return static_cast<uint8_t*>(device->hidden); }
void recording_play(AudioDevice* device) {
    const auto* samples = static_cast<const float*>(device->hidden);
    std::lock_guard<std::mutex> lock(g_played_mutex);
    // spec.size counts bytes: 64 stereo frames of F32 are 512 bytes, hence 128 floats.
    g_played.insert(g_played.end(), samples, samples + device->spec.size / 4);
}
void recording_wait(AudioDevice*) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
void recording_close(AudioDevice* device) { NUV_free(device->hidden); }
// Capture hands out F32 stereo frames k / 256 in both channels, k running
// over -255..255, so every conversion step is exact.
float capture_value(size_t frame) { return static_cast<float>(static_cast<int>(frame % 511) - 255) / 256.0f; }
int recording_capture(AudioDevice* device, void* buffer, int buflen) {
    // Stands in for the hardware's pace, so that the capture loop doesn't spin.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    auto* out = static_cast<float*>(buffer);
    // A frame is two 4-byte floats, 8 bytes.
    const size_t frames = static_cast<size_t>(buflen) / 8;
    const size_t start = g_captured_frames.load();
    for (size_t i = 0; i < frames; ++i) {
        out[2 * i] = out[2 * i + 1] = capture_value(start + i);
    }
    // The next call goes on from here, so the captured values have no gap between buffers.
    g_captured_frames.store(start + frames);
    return buflen;
}
bool recording_init(nuv::audio::AudioDriverImpl* impl) {
    impl->CaptureFromDevice = recording_capture;
    impl->HasCaptureSupport = true;
    impl->OpenDevice = recording_open;
    impl->GetDeviceBuf = recording_buf;
    impl->PlayDevice = recording_play;
    impl->WaitDevice = recording_wait;
    impl->CloseDevice = recording_close;
    return true;
}
const nuv::audio::AudioBootStrap kRecordingDriver = {"recording", "test", recording_init, true};

// 37 is odd, so the sequence runs through all 65536 values before it repeats: -32768, -32731 and
// so on. A lost or doubled frame shows up as a mismatch.
int16_t mono_sample(size_t n) { return static_cast<int16_t>(static_cast<int>(n * 37 % 65536) - 32768); }

struct MonoProducer {
    std::atomic<size_t> frames{0};
    static void callback(void* userdata, uint8_t* stream, int len) {
        auto* self = static_cast<MonoProducer*>(userdata);
        const size_t start = self->frames.load();
        const size_t count = static_cast<size_t>(len) / 2;
        for (size_t i = 0; i < count; ++i) {
            const int16_t v = mono_sample(start + i);
            // memcpy, because stream is a plain byte pointer whose alignment the callback can't
            // assume.
            std::memcpy(stream + 2 * i, &v, 2);
        }
        // Stored after the buffer is filled; the test thread polls this count while the callback
        // runs.
        self->frames.store(start + count);
    }
};

TEST_F(AudioDeviceTest, PlaybackIsConvertedToTheDriversFormat) {
    g_played.clear();
    ASSERT_EQ(nuv::audio::init_with_driver(kRecordingDriver), 0);
    MonoProducer producer;
    // The callback works in S16 mono against the driver's F32 stereo. With no change allowed, the
    // obtained spec must still show the callback's side.
    NUV_AudioSpec desired = spec(8000, NUV_AUDIO_S16LSB, 1, 64, MonoProducer::callback, &producer);
    NUV_AudioSpec obtained{};
    const NUV_AudioDeviceID id = NUV_OpenAudioDevice(nullptr, 0, &desired, &obtained, 0);
    ASSERT_NE(id, 0u) << NUV_GetError();
    EXPECT_EQ(obtained.format, NUV_AUDIO_S16LSB);
    EXPECT_EQ(obtained.channels, 1);
    NUV_PauseAudioDevice(id, 0);
    ASSERT_TRUE(wait_until([&] { return producer.frames >= 64 * 20; }));
    // The producer lives on this stack, so the device has to be closed before the test returns.
    NUV_CloseAudioDevice(id);

    std::lock_guard<std::mutex> lock(g_played_mutex);
    // Paused buffers come first as 0.0; the signal starts at -1.0.
    size_t start = 0;
    while (start < g_played.size() && g_played[start] == 0.0f) {
        ++start;
    }
    const size_t frames = (g_played.size() - start) / 2;
    // Asks for half of the 20 buffers waited for, as buffers still on their way at the close may
    // never be played.
    ASSERT_GE(frames, 64u * 10);
    EXPECT_LE(frames, producer.frames.load());  // nothing invented
    for (size_t n = 0; n < frames; ++n) {
        // A 16-bit integer times a power of two is exact in float, so equality needs no tolerance:
        // -32768 becomes -1.0.
        const float want = static_cast<float>(mono_sample(n)) * (1.0f / 32768.0f);
        ASSERT_EQ(g_played[start + 2 * n], want) << "frame " << n;
        ASSERT_EQ(g_played[start + 2 * n + 1], want) << "frame " << n;
    }
}

TEST_F(AudioDeviceTest, CaptureIsConvertedToTheCallbacksFormat) {
    ASSERT_EQ(nuv::audio::init_with_driver(kRecordingDriver), 0);
    NUV_AudioSpec desired = spec(8000, NUV_AUDIO_S16LSB, 1, 64);  // queued capture
    NUV_AudioSpec obtained{};
    const NUV_AudioDeviceID id = NUV_OpenAudioDevice(nullptr, 1, &desired, &obtained, 0);
    ASSERT_NE(id, 0u) << NUV_GetError();
    EXPECT_EQ(obtained.format, NUV_AUDIO_S16LSB);
    NUV_PauseAudioDevice(id, 0);
    std::vector<int16_t> got;
    ASSERT_TRUE(wait_until([&] {
        int16_t buf[100];
        // The result is in bytes, hence n / 2 samples. Reads of up to 100 frames don't line up
        // with the device's 64.
        const uint32_t n = NUV_DequeueAudio(id, buf, sizeof(buf));
        got.insert(got.end(), buf, buf + n / 2);
        return got.size() >= 64 * 12;
    }));
    NUV_CloseAudioDevice(id);
    for (size_t n = 0; n < got.size(); ++n) {
        // Both channels are equal, so the mix to mono changes nothing, and the cast cuts toward
        // zero: frame 0 is -255 / 256 * 32767 = -32639.004, which becomes -32639. Starting at n =
        // 0 also demands that the driver's first frame is the first one dequeued.
        const auto want = static_cast<int16_t>(capture_value(n) * 32767.0f);
        ASSERT_EQ(got[n], want) << "frame " << n;
    }
}

}  // namespace
