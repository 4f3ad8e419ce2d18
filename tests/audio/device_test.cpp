// Driver choice, device lists and hot-plug, opening with spec negotiation,
// and the errors of the device calls.
#include <cstring>
#include <mutex>

#include "audio/audio_core.h"
#include "audio/audio_events.h"
#include "audio_device_fixture.h"

using namespace audio_test;
using nuv::audio::AudioDevice;

namespace {

// Drives the public audio calls from start to shutdown and checks the names, specs, ids and error
// texts they give back. A test brings up a built-in driver or hands its own to init_with_driver(),
// opens devices and closes them again, though one leaves its ids to NUV_AudioQuit. The retuning
// driver opens with another spec than was asked for, which shows when a conversion stream is
// built. Hot-plug tests add and remove devices directly and read what the sink stored in g_events.
TEST_F(AudioDeviceTest, DriverListAndChoice) {
    ASSERT_EQ(NUV_GetNumAudioDrivers(), 5);
    const char* expected[] = {"AAudio", "openslES", "android", "disk", "dummy"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_STREQ(NUV_GetAudioDriver(i), expected[i]);
    }
    EXPECT_EQ(NUV_GetAudioDriver(5), nullptr);
    EXPECT_EQ(NUV_GetAudioDriver(-1), nullptr);

    // The automatic drivers are not built yet, and disk and dummy only
    // start when named.
    EXPECT_EQ(NUV_AudioInit(nullptr), -1);
    EXPECT_STREQ(NUV_GetError(), "No available audio device");
    EXPECT_EQ(NUV_GetCurrentAudioDriver(), nullptr);
    EXPECT_EQ(NUV_AudioInit("AAudio"), -1);
    EXPECT_STREQ(NUV_GetError(), "Audio target 'AAudio' not available");
    // Names are compared whole: "dis" is only the start of "disk" and "dummyx" runs past "dummy",
    // so neither may match. The error quotes the complete list.
    EXPECT_EQ(NUV_AudioInit("dis,dummyx"), -1);
    EXPECT_STREQ(NUV_GetError(), "Audio target 'dis,dummyx' not available");

    // Case is ignored and the list is tried from left to right, so "AAudio,disk,dummy" passes over
    // the unavailable AAudio and stops at disk, never reaching dummy.
    struct Case {
        const char* list;
        const char* chosen;
    } cases[] = {{"DISK", "disk"}, {"nothing,Dummy", "dummy"}, {"AAudio,disk,dummy", "disk"}};
    for (const Case& c : cases) {
        // From the second round on, this runs with the previous driver still up and has to replace
        // it.
        ASSERT_EQ(NUV_AudioInit(c.list), 0) << c.list;
        EXPECT_STREQ(NUV_GetCurrentAudioDriver(), c.chosen) << c.list;
    }
    NUV_AudioQuit();
    EXPECT_EQ(NUV_GetCurrentAudioDriver(), nullptr);
    // Without a driver the count is -1, which differs from a driver with no devices.
    EXPECT_EQ(NUV_GetNumAudioDevices(0), -1);

    NUV_SetHint("NUV_AUDIODRIVER", "dummy");
    EXPECT_EQ(NUV_AudioInit(nullptr), 0);
    EXPECT_STREQ(NUV_GetCurrentAudioDriver(), "dummy");
    // Hints are not environment variables, so TearDown doesn't clear them. One left set would make
    // a later NUV_AudioInit(nullptr) pick dummy.
    NUV_ResetHints();
}

TEST_F(AudioDeviceTest, DefaultDevicesAndListErrors) {
    EXPECT_EQ(NUV_GetAudioDeviceName(0, 0), nullptr);
    EXPECT_STREQ(NUV_GetError(), "Audio subsystem is not initialized");
    NUV_AudioSpec s;
    EXPECT_EQ(NUV_GetAudioDeviceSpec(0, 0, &s), -1);
    EXPECT_STREQ(NUV_GetError(), "Audio subsystem is not initialized");
    EXPECT_EQ(NUV_GetDefaultAudioInfo(nullptr, &s, 0), -1);
    EXPECT_STREQ(NUV_GetError(), "Audio subsystem is not initialized");

    for (const char* driver : {"disk", "dummy"}) {
        start(driver);
        ASSERT_EQ(NUV_GetNumAudioDevices(0), 1) << driver;
        ASSERT_EQ(NUV_GetNumAudioDevices(1), 1) << driver;
        EXPECT_STREQ(NUV_GetAudioDeviceName(0, 0), "System audio output device");
        EXPECT_STREQ(NUV_GetAudioDeviceName(0, 1), "System audio capture device");
        // Filled with junk so that the zeros checked below must have been written by the call.
        // Zero stands for a default device whose spec isn't known.
        std::memset(&s, 0xAB, sizeof(s));
        ASSERT_EQ(NUV_GetAudioDeviceSpec(0, 1, &s), 0);
        EXPECT_EQ(s.freq, 0);
        EXPECT_EQ(s.format, 0);
        // With one device listed, 1 is the first index past the end.
        for (int index : {-1, 1}) {
            EXPECT_EQ(NUV_GetAudioDeviceName(index, 0), nullptr);
            EXPECT_STREQ(NUV_GetError(), "Parameter 'index' is invalid");
            EXPECT_EQ(NUV_GetAudioDeviceSpec(index, 0, &s), -1);
            EXPECT_STREQ(NUV_GetError(), "Parameter 'index' is invalid");
        }
        EXPECT_EQ(NUV_GetAudioDeviceSpec(0, 0, nullptr), -1);
        EXPECT_STREQ(NUV_GetError(), "Parameter 'spec' is invalid");
        // The missing spec is reported first, although this driver couldn't answer the query
        // anyway, as the next call shows.
        EXPECT_EQ(NUV_GetDefaultAudioInfo(nullptr, nullptr, 0), -1);
        EXPECT_STREQ(NUV_GetError(), "Parameter 'spec' is invalid");
        EXPECT_EQ(NUV_GetDefaultAudioInfo(nullptr, &s, 0), -1);
        EXPECT_STREQ(NUV_GetError(), "That operation is not supported");
    }
}

struct RecordedEvent {
    uint32_t type, which;
    bool iscapture;
    bool operator==(const RecordedEvent& o) const {
        return type == o.type && which == o.which && iscapture == o.iscapture;
    }
};
std::mutex g_events_mutex;
std::vector<RecordedEvent> g_events;
void record_event(uint32_t type, uint32_t which, bool iscapture) {
    std::lock_guard<std::mutex> lock(g_events_mutex);
    g_events.push_back({type, which, iscapture});
}

class HotplugTest : public AudioDeviceTest {
protected:
    void SetUp() override {
        AudioDeviceTest::SetUp();
        // g_events is global and would still hold the events of the previous hot-plug test.
        g_events.clear();
        nuv::audio::set_device_event_sink(record_event);
    }
    void TearDown() override {
        // The sink goes before the base class shuts audio down, so nothing from the shutdown is
        // recorded.
        nuv::audio::set_device_event_sink(nullptr);
        AudioDeviceTest::TearDown();
    }
};

// Makes a distinct non-null pointer from a number. It only identifies a device to
// remove_audio_device; no object lies behind it.
void* handle(uintptr_t n) { return reinterpret_cast<void*>(n); }

TEST_F(HotplugTest, DuplicateNamesIndicesAndEvents) {
    using nuv::audio::kAudioDeviceAdded;
    using nuv::audio::kAudioDeviceRemoved;
    start("disk");
    // Drops whatever starting the driver posted, so the expected list begins with the first USB
    // device.
    g_events.clear();
    nuv::audio::add_audio_device(false, "USB", nullptr, handle(100));
    nuv::audio::add_audio_device(false, "USB", nullptr, handle(101));
    nuv::audio::add_audio_device(false, "USB", nullptr, handle(102));
    NUV_AudioSpec mic = spec(16000, NUV_AUDIO_S16LSB, 1, 512);
    nuv::audio::add_audio_device(true, "Mic", &mic, handle(200));

    ASSERT_EQ(NUV_GetNumAudioDevices(0), 4);
    // The default device keeps index 0. A repeated name gets a number from the second one on,
    // which lets NUV_OpenAudioDevice find a device by its shown name.
    const char* names[] = {"System audio output device", "USB", "USB (2)", "USB (3)"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(NUV_GetAudioDeviceName(i, 0), names[i]) << i;
    }
    NUV_AudioSpec got{};
    // Playback and capture have separate lists: index 1 here is "Mic", after the default capture
    // device, and it returns the spec it was added with.
    ASSERT_EQ(NUV_GetAudioDeviceSpec(1, 1, &got), 0);
    EXPECT_EQ(got.freq, 16000);
    EXPECT_EQ(got.samples, 512);

    // "USB (2)" is open through its shown name; removing it disconnects the
    // device instead of posting an event for the list.
    setenv("NUV_DISKAUDIOFILE", temp_path("hotplug.raw").c_str(), 1);
    NUV_AudioSpec want = spec(8000, NUV_AUDIO_U8, 1, 64);
    const NUV_AudioDeviceID id = NUV_OpenAudioDevice("USB (2)", 0, &want, nullptr, 0);
    ASSERT_GT(id, 1u) << NUV_GetError();
    EXPECT_EQ(NUV_GetAudioDeviceStatus(id), NUV_AUDIO_PAUSED);
    // Handle 101 belongs to the open "USB (2)". Its id stays valid but reports a stopped device,
    // and the test still has to close it.
    nuv::audio::remove_audio_device(false, handle(101));
    EXPECT_EQ(NUV_GetAudioDeviceStatus(id), NUV_AUDIO_STOPPED);
    nuv::audio::remove_audio_device(false, handle(100));

    // For an added device the second field is its index in its own list, so "Mic" has 1 like the
    // first USB device. For a removed one it is the id of the open device, or 0 when nobody had it
    // open.
    std::vector<RecordedEvent> expected = {
        {kAudioDeviceAdded, 1, false}, {kAudioDeviceAdded, 2, false},
        {kAudioDeviceAdded, 3, false}, {kAudioDeviceAdded, 1, true},
        {kAudioDeviceRemoved, id, false}, {kAudioDeviceRemoved, 0, false},
    };
    {
        std::lock_guard<std::mutex> lock(g_events_mutex);
        EXPECT_EQ(g_events, expected);
    }
    // Removed items stay listed until the next count, then the indices close up.
    ASSERT_EQ(NUV_GetNumAudioDevices(0), 2);
    // "USB (3)" moves from index 3 to 1 but keeps its number, though the other two are gone.
    EXPECT_STREQ(NUV_GetAudioDeviceName(1, 0), "USB (3)");
    NUV_CloseAudioDevice(id);
}

TEST_F(AudioDeviceTest, ZeroFieldsTakeDefaultsOrTheEnvironment) {
    start("dummy");
    struct Case {
        // Null leaves the variable unset. The third row shows that "0" and an unknown format name
        // lead to the same defaults as unset variables.
        const char *freq, *format, *channels, *samples;
        int want_freq;
        NUV_AudioFormat want_format;
        // Values are cut to the width of the field: "258" channels become 258 - 256 = 2.
        uint8_t want_channels;
        // "65600" is likewise cut to 65600 - 65536 = 64. The default depends on the rate: 1024
        // frames at 22050 Hz, 2048 at 44100.
        uint16_t want_samples;
        // Bytes per sample times channels times frames: S16 stereo with 1024 frames is 2 * 2 *
        // 1024 = 4096, and F32 mono with 512 is 4 * 1 * 512 = 2048.
        uint32_t want_size;
        // Unsigned formats rest at 0x80, signed and float ones at 0.
        uint8_t want_silence;
    } cases[] = {
        {nullptr, nullptr, nullptr, nullptr, 22050, NUV_AUDIO_S16LSB, 2, 1024, 4096, 0},
        {"48000", "F32", "1", "512", 48000, NUV_AUDIO_F32LSB, 1, 512, 2048, 0},
        {"0", "bogus", "0", "0", 22050, NUV_AUDIO_S16LSB, 2, 1024, 4096, 0},
        {"44100", "U8", "6", nullptr, 44100, NUV_AUDIO_U8, 6, 2048, 12288, 0x80},
        {"8000", "U16MSB", "258", "65600", 8000, NUV_AUDIO_U16MSB, 2, 64, 256, 0x80},
        {nullptr, "S32SYS", nullptr, nullptr, 22050, NUV_AUDIO_S32LSB, 2, 1024, 8192, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.freq ? c.freq : "-") << " " << (c.format ? c.format : "-"));
        auto set = [](const char* name, const char* value) {
            // Unsetting matters because the rows share one process: a null field would otherwise
            // inherit the value of the row before.
            value ? setenv(name, value, 1) : unsetenv(name);
        };
        set("NUV_AUDIO_FREQUENCY", c.freq);
        set("NUV_AUDIO_FORMAT", c.format);
        set("NUV_AUDIO_CHANNELS", c.channels);
        set("NUV_AUDIO_SAMPLES", c.samples);
        NUV_AudioSpec desired{};
        NUV_AudioSpec obtained;
        // A field the open call failed to write would keep this pattern and fail its check.
        std::memset(&obtained, 0xCD, sizeof(obtained));
        const NUV_AudioDeviceID id = NUV_OpenAudioDevice(nullptr, 0, &desired, &obtained, 0);
        ASSERT_NE(id, 0u) << NUV_GetError();
        EXPECT_EQ(obtained.freq, c.want_freq);
        EXPECT_EQ(obtained.format, c.want_format);
        EXPECT_EQ(obtained.channels, c.want_channels);
        EXPECT_EQ(obtained.samples, c.want_samples);
        EXPECT_EQ(obtained.size, c.want_size);
        EXPECT_EQ(obtained.silence, c.want_silence);
        // A device opened without a callback must report none.
        EXPECT_EQ(obtained.callback, nullptr);
        NUV_CloseAudioDevice(id);
    }
}

// A driver that runs something other than what was asked, like hardware
// with a fixed mix format: 48000 Hz, F32, mono, 512 frames.
std::atomic<int> g_retune_freq{48000};
int retuning_open(AudioDevice* device, const char*) {
    // Writing to device->spec is how a driver tells the library what it really runs.
    device->spec.freq = g_retune_freq;
    device->spec.format = NUV_AUDIO_F32LSB;
    device->spec.channels = 1;
    device->spec.samples = 512;
    // Points at the device itself, so hidden is non-null without anything to allocate or free.
    device->hidden = device;
    return 0;
}
bool retuning_init(nuv::audio::AudioDriverImpl* impl) {
    impl->OpenDevice = retuning_open;
    // Needed because the allowed-changes test opens this driver for capture as well.
    impl->HasCaptureSupport = true;
    return true;
}
const nuv::audio::AudioBootStrap kRetuningDriver = {"retune", "test", retuning_init, true};

// The parameter is the mask of changes the caller allows.
class AllowedChangesTest : public AudioDeviceTest, public testing::WithParamInterface<int> {};

TEST_P(AllowedChangesTest, ObtainedSpecFollowsTheAllowedBits) {
    const int allowed = GetParam();
    ASSERT_EQ(nuv::audio::init_with_driver(kRetuningDriver), 0);
    for (int iscapture = 0; iscapture < 2; ++iscapture) {
        // Differs from the driver in all four fields, so every bit of the mask has a visible
        // effect.
        NUV_AudioSpec desired = spec(44100, NUV_AUDIO_S16LSB, 2, 1024);
        NUV_AudioSpec obtained{};
        const NUV_AudioDeviceID id = NUV_OpenAudioDevice(nullptr, iscapture, &desired, &obtained, allowed);
        // One pinned field is enough to need a stream, even if it is just the frame count. Only
        // when every change is allowed can the caller work directly in the driver's spec.
        const bool needs_stream = allowed != NUV_AUDIO_ALLOW_ANY_CHANGE;
        ASSERT_NE(id, 0u) << NUV_GetError();
        // A set bit passes the driver's value through and a clear bit keeps the desired one; the
        // lines below apply this to the other three fields.
        EXPECT_EQ(obtained.freq, allowed & NUV_AUDIO_ALLOW_FREQUENCY_CHANGE ? 48000 : 44100);
        EXPECT_EQ(obtained.format, allowed & NUV_AUDIO_ALLOW_FORMAT_CHANGE ? NUV_AUDIO_F32LSB : NUV_AUDIO_S16LSB);
        EXPECT_EQ(obtained.channels, allowed & NUV_AUDIO_ALLOW_CHANNELS_CHANGE ? 1 : 2);
        EXPECT_EQ(obtained.samples, allowed & NUV_AUDIO_ALLOW_SAMPLES_CHANGE ? 512 : 1024);
        // The size follows the fields as obtained, not as desired: 2 * 2 * 1024 = 4096 with
        // nothing allowed, 4 * 1 * 512 = 2048 with everything allowed.
        EXPECT_EQ(obtained.size, NUV_AUDIO_BITSIZE(obtained.format) / 8u * obtained.channels * obtained.samples);
        AudioDevice* device = nuv::audio::get_audio_device(id);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->stream != nullptr, needs_stream);
        // The device keeps the driver's rate internally, also when the caller is told 44100.
        EXPECT_EQ(device->spec.freq, 48000);
        // The buffer serves both sides of a conversion and must hold the larger: with nothing
        // allowed that is the caller's 4096 bytes, not the driver's 2048.
        EXPECT_GE(device->work_buffer_len, std::max(device->spec.size, needs_stream ? obtained.size : 0u));
        NUV_CloseAudioDevice(id);
    }
}

// Range leaves out its end, so this gives 0 to 15, every combination of the four bits.
INSTANTIATE_TEST_SUITE_P(AllCombinations, AllowedChangesTest, testing::Range(0, 16),
                         [](const testing::TestParamInfo<int>& info) {
                             return "allowed_" + std::to_string(info.param);
                         });

TEST_F(AudioDeviceTest, AConversionThatCannotBeBuiltFailsTheOpenWhole) {
    g_retune_freq = 5000000;  // beyond what the resampler takes
    ASSERT_EQ(nuv::audio::init_with_driver(kRetuningDriver), 0);
    NUV_AudioSpec desired = spec(44100, NUV_AUDIO_S16LSB, 2, 1024);
    NUV_ClearError();
    // With no change allowed, the library would have to resample between 44100 and 5000000 Hz,
    // which fails after the driver has already opened.
    EXPECT_EQ(NUV_OpenAudioDevice(nullptr, 0, &desired, nullptr, 0), 0u);
    EXPECT_STRNE(NUV_GetError(), "");
    // The failed open must not leave its half-built device in a slot.
    for (auto& slot : nuv::audio::open_devices) {
        EXPECT_EQ(slot.load(), nullptr);
    }
    NUV_AudioSpec obtained{};
    // The same rate opens once every change is allowed, as no stream is needed. Getting id 2, the
    // first one this call hands out, shows again that the slot was given back.
    const NUV_AudioDeviceID id =
        NUV_OpenAudioDevice(nullptr, 0, &desired, &obtained, NUV_AUDIO_ALLOW_ANY_CHANGE);
    EXPECT_EQ(id, 2u);
    EXPECT_EQ(obtained.freq, 5000000);
    NUV_CloseAudioDevice(id);
    // The rate is global, and the allowed-changes tests expect 48000.
    g_retune_freq = 48000;
}

TEST_F(AudioDeviceTest, DriverThatMatchesNeedsNoConversionWhateverIsAllowed) {
    start("disk");
    setenv("NUV_DISKAUDIOFILE", temp_path("match.raw").c_str(), 1);
    // The disk driver runs the spec as asked, so with nothing to convert the mask must make no
    // difference.
    for (int allowed = 0; allowed < 16; ++allowed) {
        NUV_AudioSpec desired = spec(11025, NUV_AUDIO_S8, 3, 100);  // not a power of two
        NUV_AudioSpec obtained{};
        const NUV_AudioDeviceID id = NUV_OpenAudioDevice(nullptr, 0, &desired, &obtained, allowed);
        ASSERT_NE(id, 0u) << NUV_GetError();
        EXPECT_EQ(obtained.samples, 100);
        // One byte per S8 sample, 3 channels, 100 frames.
        EXPECT_EQ(obtained.size, 300u);
        EXPECT_EQ(nuv::audio::get_audio_device(id)->stream, nullptr);
        NUV_CloseAudioDevice(id);
    }
}

TEST_F(AudioDeviceTest, PowerOfTwoSamplesWhenTheDriverNeedsThem) {
    start("dummy");
    // Counts are rounded up to a power of two, 100 to 128. Above 32768 the next power, 65536,
    // doesn't fit in 16 bits, so 40000 goes down to 32768.
    struct Case {
        uint16_t desired, device;
    } cases[] = {{100, 128}, {1024, 1024}, {1, 1}, {40000, 32768}, {65535, 32768}};
    for (const Case& c : cases) {
        NUV_AudioSpec desired = spec(44100, NUV_AUDIO_S16LSB, 2, c.desired);
        NUV_AudioSpec obtained{};
        // The frame count must be allowed to change; otherwise obtained would repeat the desired
        // number and hide the rounding.
        const NUV_AudioDeviceID id =
            NUV_OpenAudioDevice(nullptr, 0, &desired, &obtained, NUV_AUDIO_ALLOW_SAMPLES_CHANGE);
        ASSERT_NE(id, 0u) << NUV_GetError();
        EXPECT_EQ(obtained.samples, c.device) << c.desired;
        EXPECT_EQ(obtained.size, 4u * c.device);
        NUV_CloseAudioDevice(id);
    }
}

TEST_F(AudioDeviceTest, BadOpenArguments) {
    NUV_AudioSpec good = spec(44100, NUV_AUDIO_S16LSB, 2, 256);
    // The spec is valid, so the missing driver is the only reason to fail; later cases likewise
    // spoil one argument at a time.
    EXPECT_EQ(NUV_OpenAudioDevice(nullptr, 0, &good, nullptr, 0), 0u);
    EXPECT_STREQ(NUV_GetError(), "Audio subsystem is not initialized");

    start("dummy");
    EXPECT_EQ(NUV_OpenAudioDevice(nullptr, 0, nullptr, nullptr, 0), 0u);
    EXPECT_STREQ(NUV_GetError(), "Parameter 'desired' is invalid");
    NUV_AudioSpec nine = spec(44100, NUV_AUDIO_S16LSB, 9, 256);
    EXPECT_EQ(NUV_OpenAudioDevice(nullptr, 0, &nine, nullptr, 0), 0u);
    EXPECT_STREQ(NUV_GetError(), "Unsupported number of audio channels.");
    NUV_AudioSpec negative = spec(-44100, NUV_AUDIO_S16LSB, 2, 256);
    EXPECT_EQ(NUV_OpenAudioDevice(nullptr, 0, &negative, nullptr, 0), 0u);
    EXPECT_STREQ(NUV_GetError(), "Parameter 'desired->freq' is invalid");
    EXPECT_EQ(NUV_OpenAudioDevice("Speaker", 0, &good, nullptr, 0), 0u);
    EXPECT_STREQ(NUV_GetError(), "No such device");

    const NUV_AudioDeviceID capture = NUV_OpenAudioDevice("System audio capture device", 1, &good, nullptr, 0);
    ASSERT_NE(capture, 0u) << NUV_GetError();
    // A null name means the default device, the one just opened by its listed name, and this
    // driver takes a single capture device.
    EXPECT_EQ(NUV_OpenAudioDevice(nullptr, 1, &good, nullptr, 0), 0u);
    EXPECT_STREQ(NUV_GetError(), "Audio device already open");
    NUV_CloseAudioDevice(capture);

    start("disk");
    // The disk driver takes an unlisted name as a file path, where dummy says there is no such
    // device. The directory doesn't exist, so opening the file fails.
    EXPECT_EQ(NUV_OpenAudioDevice(temp_path("no/such/dir/in.raw").c_str(), 1, &good, nullptr, 0), 0u);
    EXPECT_STREQ(NUV_GetError(), ("Couldn't open " + temp_path("no/such/dir/in.raw")).c_str());
    // The failed open left nothing behind: the next device gets the first id.
    setenv("NUV_DISKAUDIOFILE", temp_path("bad_args.raw").c_str(), 1);
    const NUV_AudioDeviceID id = NUV_OpenAudioDevice(nullptr, 0, &good, nullptr, 0);
    EXPECT_EQ(id, 2u);
    NUV_CloseAudioDevice(id);
}

TEST_F(AudioDeviceTest, InvalidDeviceIds) {
    start("dummy");
    NUV_AudioSpec good = spec(44100, NUV_AUDIO_S16LSB, 2, 256);
    const NUV_AudioDeviceID closed = NUV_OpenAudioDevice(nullptr, 0, &good, nullptr, 0);
    ASSERT_NE(closed, 0u);
    NUV_CloseAudioDevice(closed);
    uint8_t buf[16] = {};
    // 0 is the failure value, 1 belongs to the legacy call and isn't open, closed was valid until
    // just now, and 17 is the first id past the last slot. The largest value would show an index
    // that wraps around.
    for (NUV_AudioDeviceID id : {0u, 1u, closed, 17u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(id);
        auto expect_invalid = [] { EXPECT_STREQ(NUV_GetError(), "Invalid audio device ID"); };
        // Cleared before each checked call, so a message left by the previous one can't pass for
        // this one's.
        NUV_ClearError();
        EXPECT_EQ(NUV_GetAudioDeviceStatus(id), NUV_AUDIO_STOPPED);
        expect_invalid();
        NUV_ClearError();
        NUV_PauseAudioDevice(id, 0);
        expect_invalid();
        NUV_ClearError();
        NUV_LockAudioDevice(id);
        expect_invalid();
        NUV_ClearError();
        NUV_UnlockAudioDevice(id);
        expect_invalid();
        NUV_ClearError();
        NUV_CloseAudioDevice(id);
        expect_invalid();
        NUV_ClearError();
        EXPECT_EQ(NUV_QueueAudio(id, buf, sizeof(buf)), -1);
        expect_invalid();
        NUV_ClearError();
        EXPECT_EQ(NUV_DequeueAudio(id, buf, sizeof(buf)), 0u);
        expect_invalid();
        // For these two only the harmless result counts: a size of 0, and a clear that returns.
        EXPECT_EQ(NUV_GetQueuedAudioSize(id), 0u);
        NUV_ClearQueuedAudio(id);
    }
}

// Does nothing; its presence alone makes a device a callback device instead of a queued one.
void noop_callback(void*, uint8_t*, int) {}

TEST_F(AudioDeviceTest, QueueingNeedsAQueuedPlaybackDevice) {
    start("dummy");
    NUV_AudioSpec with_callback = spec(44100, NUV_AUDIO_S16LSB, 2, 256, noop_callback);
    const NUV_AudioDeviceID playback = NUV_OpenAudioDevice(nullptr, 0, &with_callback, nullptr, 0);
    NUV_AudioSpec queued = spec(44100, NUV_AUDIO_S16LSB, 2, 256);
    const NUV_AudioDeviceID capture = NUV_OpenAudioDevice(nullptr, 1, &queued, nullptr, 0);
    ASSERT_NE(playback, 0u);
    ASSERT_NE(capture, 0u);
    uint8_t buf[64] = {1};
    EXPECT_EQ(NUV_QueueAudio(playback, buf, sizeof(buf)), -1);
    EXPECT_STREQ(NUV_GetError(), "Audio device has a callback, queueing not allowed");
    EXPECT_EQ(NUV_QueueAudio(capture, buf, sizeof(buf)), -1);
    EXPECT_STREQ(NUV_GetError(), "This is a capture device, queueing not allowed");
    // Dequeuing from a playback device gives 0 bytes rather than a failure code.
    EXPECT_EQ(NUV_DequeueAudio(playback, buf, sizeof(buf)), 0u);
    EXPECT_EQ(NUV_GetQueuedAudioSize(playback), 0u);
    NUV_CloseAudioDevice(playback);
    NUV_CloseAudioDevice(capture);

    const NUV_AudioDeviceID out = NUV_OpenAudioDevice(nullptr, 0, &queued, nullptr, 0);
    ASSERT_NE(out, 0u);
    // An empty write succeeds, while null data with a length, as below, is refused.
    EXPECT_EQ(NUV_QueueAudio(out, buf, 0), 0);
    EXPECT_EQ(NUV_QueueAudio(out, nullptr, 4), -1);
    EXPECT_STREQ(NUV_GetError(), "Parameter 'data' is invalid");
    ASSERT_EQ(NUV_QueueAudio(out, buf, sizeof(buf)), 0);
    ASSERT_EQ(NUV_QueueAudio(out, buf, sizeof(buf)), 0);
    EXPECT_EQ(NUV_GetQueuedAudioSize(out), 128u);  // paused: nothing drained
    NUV_ClearQueuedAudio(out);
    EXPECT_EQ(NUV_GetQueuedAudioSize(out), 0u);
    NUV_CloseAudioDevice(out);
}

TEST_F(AudioDeviceTest, FifteenIdsForOpenAudioDeviceAndIdOneForTheLegacyCall) {
    start("disk");
    NUV_AudioSpec s = spec(8000, NUV_AUDIO_U8, 1, 32);
    std::vector<NUV_AudioDeviceID> ids;
    for (int i = 0; i < 15; ++i) {
        const std::string file = temp_path("slot" + std::to_string(i) + ".raw");
        // Every device gets a file of its own. Ids start at 2 because 1 is kept for NUV_OpenAudio,
        // so fifteen devices take 2 to 16.
        const NUV_AudioDeviceID id = NUV_OpenAudioDevice(file.c_str(), 0, &s, nullptr, 0);
        ASSERT_EQ(id, static_cast<NUV_AudioDeviceID>(i + 2)) << NUV_GetError();
        ids.push_back(id);
    }
    // Refused although slot 1 is still free; the legacy open below then takes it.
    EXPECT_EQ(NUV_OpenAudioDevice(temp_path("slot15.raw").c_str(), 0, &s, nullptr, 0), 0u);
    EXPECT_STREQ(NUV_GetError(), "Too many open audio devices");

    setenv("NUV_DISKAUDIOFILE", temp_path("legacy.raw").c_str(), 1);
    NUV_AudioSpec legacy = spec(8000, NUV_AUDIO_U8, 1, 32);
    // With no obtained spec, the results are written back into the desired one: 32 frames of one
    // byte give a size of 32, and silence becomes 0x80.
    ASSERT_EQ(NUV_OpenAudio(&legacy, nullptr), 0) << NUV_GetError();
    EXPECT_EQ(legacy.size, 32u);
    EXPECT_EQ(legacy.silence, 0x80);
    EXPECT_EQ(NUV_GetAudioStatus(), NUV_AUDIO_PAUSED);
    EXPECT_EQ(NUV_OpenAudio(&legacy, nullptr), -1);
    EXPECT_STREQ(NUV_GetError(), "Audio device is already opened");
    NUV_PauseAudio(0);
    EXPECT_EQ(NUV_GetAudioStatus(), NUV_AUDIO_PLAYING);
    NUV_CloseAudio();
    EXPECT_EQ(NUV_GetAudioStatus(), NUV_AUDIO_STOPPED);
    // Shutting the subsystem down closes whatever is still open.
    NUV_AudioQuit();
    // The ids were never closed by hand, so an invalid id here proves that the shutdown closed
    // them.
    for (NUV_AudioDeviceID id : ids) {
        EXPECT_EQ(NUV_GetAudioDeviceStatus(id), NUV_AUDIO_STOPPED);
        EXPECT_STREQ(NUV_GetError(), "Invalid audio device ID");
    }
}

TEST_F(AudioDeviceTest, LegacyOpenStartsTheSubsystemFromTheHint) {
    // There is no start() here: NUV_OpenAudio brings the subsystem up itself, and without the hint
    // no driver would start on its own.
    NUV_SetHint("NUV_AUDIODRIVER", "dummy");
    NUV_AudioSpec desired = spec(22050, NUV_AUDIO_S16LSB, 1, 300);
    NUV_AudioSpec obtained{};
    ASSERT_EQ(NUV_OpenAudio(&desired, &obtained), 0) << NUV_GetError();
    EXPECT_STREQ(NUV_GetCurrentAudioDriver(), "dummy");
    EXPECT_EQ(obtained.samples, 512);  // every change allowed: the driver's power of two
    NUV_CloseAudio();
    NUV_ResetHints();
}

}  // namespace
