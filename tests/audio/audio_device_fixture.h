// Shared set-up of the device tests: the disk driver at a fast pace, files
// in the test's binary directory, and helpers that read back what a device
// wrote.
#ifndef NUV_TESTS_AUDIO_AUDIO_DEVICE_FIXTURE_H_
#define NUV_TESTS_AUDIO_AUDIO_DEVICE_FIXTURE_H_

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "NUV.h"

namespace audio_test {

// Gives the device tests a known environment, a captured log and helpers that make and check audio
// bytes. AudioDeviceTest clears the audio variables before and after a test, sets the disk delay
// and routes log output into log_, whose mutex guards lines arriving from other threads. A test
// then brings up its driver, by start() for instance. TearDown shuts audio down before it gives
// back the saved log function. Since signal() holds no zero byte, strip_silent_buffers can tell
// played data from silence in a file read back.
inline void clear_audio_environment() {
    for (const char* name : {"NUV_AUDIO_FREQUENCY", "NUV_AUDIO_FORMAT", "NUV_AUDIO_CHANNELS",
                             "NUV_AUDIO_SAMPLES", "NUV_AUDIO_DEVICE_NAME", "NUV_DISKAUDIOFILE",
                             "NUV_DISKAUDIOFILEIN", "NUV_DISKAUDIODELAY", "NUV_AUDIODRIVER"}) {
        unsetenv(name);
    }
}

inline std::string temp_path(const std::string& name) {
    return std::string(NUV_TEST_BINARY_DIR) + "/" + name;
}

inline std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that can't be opened gives an empty vector, not an error.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Waits (generously: the suite runs under emulation) until done() holds.
inline bool wait_until(const std::function<bool()>& done, int timeout_ms = 20000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    // The condition is tested before the deadline, so it is checked at least once, even with a
    // timeout of 0.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A byte stream that never contains 0, so that a device's silence can
// always be told from it.
inline uint8_t signal_byte(size_t n) { return static_cast<uint8_t>(n % 251 + 1); }

inline std::vector<uint8_t> signal(size_t len, size_t offset = 0) {
    std::vector<uint8_t> bytes(len);
    for (size_t i = 0; i < len; ++i) {
        // The offset continues a stream across calls: signal(2, 250) gives 251, then 1. The odd
        // period of 251 keeps the pattern from lining up with power-of-two buffers.
        bytes[i] = signal_byte(offset + i);
    }
    return bytes;
}

// The bytes of a playback file with every all-silence buffer removed: what
// the device really played.
inline std::vector<uint8_t> strip_silent_buffers(const std::vector<uint8_t>& file, size_t size,
                                                 uint8_t silence = 0) {
    std::vector<uint8_t> played;
    // A tail shorter than size is dropped; size must be above 0, or pos would never advance.
    for (size_t pos = 0; pos + size <= file.size(); pos += size) {
        bool silent = true;
        for (size_t i = 0; i < size && silent; ++i) {
            silent = file[pos + i] == silence;
        }
        if (!silent) {
            // One byte that differs from silence keeps the whole buffer, with any silence inside
            // it.
            played.insert(played.end(), file.begin() + pos, file.begin() + pos + size);
        }
    }
    return played;
}

// Audio-category log lines, kept instead of printed.
struct LogCapture {
    std::mutex mutex;
    std::vector<std::string> lines;
    static void output(void* userdata, int category, NUV_LogPriority priority, const char* message) {
        auto* self = static_cast<LogCapture*>(userdata);
        // Audio lines of other priorities are dropped too, not just other categories.
        if (category == NUV_LOG_CATEGORY_AUDIO && priority == NUV_LOG_PRIORITY_CRITICAL) {
            std::lock_guard<std::mutex> lock(self->mutex);
            self->lines.emplace_back(message);
        }
    }
    std::vector<std::string> take() {
        std::lock_guard<std::mutex> lock(mutex);
        // Moving the vector out leaves lines empty, so the next call returns only what was logged
        // since.
        return std::move(lines);
    }
};

class AudioDeviceTest : public testing::Test {
protected:
    void SetUp() override {
        clear_audio_environment();
        setenv("NUV_DISKAUDIODELAY", "1", 1);
        NUV_LogGetOutputFunction(&saved_output_, &saved_userdata_);
        NUV_LogSetOutputFunction(LogCapture::output, &log_);
    }
    void TearDown() override {
        NUV_AudioQuit();
        clear_audio_environment();
        NUV_LogSetOutputFunction(saved_output_, saved_userdata_);
    }
    void start(const char* driver) { ASSERT_EQ(NUV_AudioInit(driver), 0) << NUV_GetError(); }

    static NUV_AudioSpec spec(int freq, NUV_AudioFormat format, uint8_t channels, uint16_t samples,
                              NUV_AudioCallback callback = nullptr, void* userdata = nullptr) {
        // Zeroing first leaves size and silence at 0 for the library to fill in; a null callback
        // asks for a queued device.
        NUV_AudioSpec s{};
        s.freq = freq;
        s.format = format;
        s.channels = channels;
        s.samples = samples;
        s.callback = callback;
        s.userdata = userdata;
        return s;
    }

    LogCapture log_;
    NUV_LogOutputFunction saved_output_ = nullptr;
    void* saved_userdata_ = nullptr;
};

}  // namespace audio_test

#endif
