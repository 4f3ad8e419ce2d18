// The disk driver as an oracle for the device thread: what a callback or
// the queue produced must appear in the file exactly once, in order, with
// only whole silent buffers around it; capture must deliver a prepared file
// byte for byte.
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <set>

#include "audio_device_fixture.h"

using namespace audio_test;

namespace {

// A playback callback that writes the never-zero signal and counts it.
struct Producer {
    // Counts the bytes of finished callbacks and doubles as the position in the signal where the
    // next callback resumes.
    std::atomic<size_t> produced{0};
    std::atomic<int> calls{0};
    std::atomic<int> sleep_ms{0};
    std::atomic<NUV_AudioDeviceID> id{0};
    std::atomic<bool> relock{false};  // take the device lock from inside

    // Resumes the signal at produced, so successive buffers laid end to end equal
    // signal(produced). That equality is what the tests compare with the file.
    static void callback(void* userdata, uint8_t* stream, int len) {
        auto* self = static_cast<Producer*>(userdata);
        if (self->relock) {
            NUV_LockAudioDevice(self->id);
            NUV_UnlockAudioDevice(self->id);
        }
        const size_t start = self->produced.load();
        for (int i = 0; i < len; ++i) {
            stream[i] = signal_byte(start + static_cast<size_t>(i));
        }
        // The sleep sits between filling the buffer and counting it, so a pause or close from
        // another thread can arrive while a filled buffer is still uncounted.
        if (int ms = self->sleep_ms.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        }
        // A plain load and store is enough because one device thread writes this value. It is
        // stored before calls goes up, so a test that has seen calls reach n also sees the bytes
        // of those n buffers.
        self->produced.store(start + static_cast<size_t>(len));
        self->calls.fetch_add(1);
    }
};

// A capture callback that keeps everything it is given.
struct Collector {
    // Guards bytes and thread_name, which the device thread writes while the test thread polls
    // size().
    std::mutex mutex;
    std::vector<uint8_t> bytes;
    std::string thread_name;

    static void callback(void* userdata, uint8_t* stream, int len) {
        auto* self = static_cast<Collector*>(userdata);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->bytes.insert(self->bytes.end(), stream, stream + len);
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof(name));
        self->thread_name = name;
    }
    size_t size() {
        std::lock_guard<std::mutex> lock(mutex);
        return bytes.size();
    }
};

class DiskAudioTest : public AudioDeviceTest {
protected:
    // The base set-up has to run before a driver is started on top of it.
    void SetUp() override {
        AudioDeviceTest::SetUp();
        start("disk");
    }
};

TEST_F(DiskAudioTest, CallbackOutputIsWrittenOnceInOrderAcrossPauses) {
    const std::string path = temp_path("callback.raw");
    Producer producer;
    // 256 frames of 2 channels at 2 bytes each make the 1024-byte buffer asserted below.
    NUV_AudioSpec desired = spec(44100, NUV_AUDIO_S16LSB, 2, 256, Producer::callback, &producer);
    NUV_AudioSpec obtained{};
    const NUV_AudioDeviceID id = NUV_OpenAudioDevice(path.c_str(), 0, &desired, &obtained, 0);
    ASSERT_NE(id, 0u) << NUV_GetError();
    ASSERT_EQ(obtained.size, 1024u);
    // The id is stored before relock is switched on and before the device is unpaused, because the
    // callback passes it to the lock call as soon as it sees relock.
    producer.id = id;
    producer.relock = true;  // must not deadlock: the thread already holds the lock

    NUV_PauseAudioDevice(id, 0);
    ASSERT_TRUE(wait_until([&] { return producer.calls >= 10; }));

    // Paused from another thread: after the call returns no callback runs.
    std::thread([&] { NUV_PauseAudioDevice(id, 1); }).join();
    const size_t at_pause = producer.produced;
    // 256 frames at 44100 Hz last about 5.8 ms, so 20 ms spans three periods, long enough for a
    // callback that ignored the pause to show up.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(producer.produced.load(), at_pause);
    EXPECT_EQ(NUV_GetAudioDeviceStatus(id), NUV_AUDIO_PAUSED);

    // Holding the device lock keeps the callback out as well.
    NUV_PauseAudioDevice(id, 0);
    // Progress past at_pause proves that the device is running again. Without this wait the lock
    // check below could pass merely because nothing had resumed yet.
    ASSERT_TRUE(wait_until([&] { return producer.produced > at_pause; }));
    NUV_LockAudioDevice(id);
    // Read after taking the lock, so no callback is halfway through and the value has to stay put
    // until the unlock.
    const size_t locked_at = producer.produced;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(producer.produced.load(), locked_at);
    NUV_UnlockAudioDevice(id);
    ASSERT_TRUE(wait_until([&] { return producer.calls >= 30; }));
    NUV_CloseAudioDevice(id);  // while it is running

    const auto file = read_file(path);
    EXPECT_EQ(file.size() % obtained.size, 0u);
    // Silence for this format is zero and the signal has no zero byte, so stripping silent buffers
    // cannot remove a buffer the callback filled.
    const auto played = strip_silent_buffers(file, obtained.size);
    // The length is checked first: a lost or repeated buffer shows up here as a wrong count,
    // before the contents are compared.
    ASSERT_EQ(played.size(), producer.produced.load());
    EXPECT_TRUE(played == signal(producer.produced)) << "played bytes differ from the signal";

    const auto lines = log_.take();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[0].find("You are using the NUV disk i/o audio driver!"), std::string::npos);
    EXPECT_NE(lines[1].find(" Writing to file [" + path + "]."), std::string::npos);
}

TEST_F(DiskAudioTest, ClosingWhileTheCallbackRunsLosesNothing) {
    const std::string path = temp_path("close_busy.raw");
    // The rounds reuse one path, and the checks below accept nothing but silence around the
    // signal, so bytes left over from an earlier round would fail the test.
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        Producer producer;
        // A buffer of 64 one-byte samples at 8000 Hz lasts 8 ms, and the callback sleeps for 3 ms
        // of it, which gives the close a good chance of landing inside a callback.
        producer.sleep_ms = 3;
        NUV_AudioSpec desired = spec(8000, NUV_AUDIO_U8, 1, 64, Producer::callback, &producer);
        const NUV_AudioDeviceID id = NUV_OpenAudioDevice(path.c_str(), 0, &desired, nullptr, 0);
        ASSERT_NE(id, 0u) << NUV_GetError();
        NUV_PauseAudioDevice(id, 0);
        // Waits for 1, 2, 3 and then 4 finished callbacks, so each round closes at a different
        // point in the stream.
        ASSERT_TRUE(wait_until([&] { return producer.calls >= 1 + round; }));
        NUV_CloseAudioDevice(id);
        // U8 silence is 0x80, which the signal does contain, so compare the
        // buffers the callback made against the tail of the file.
        const auto file = read_file(path);
        // Read after the close, when the count must include a callback that was still running as
        // the close began.
        const size_t produced = producer.produced;
        ASSERT_GE(file.size(), produced);
        const auto wanted = signal(produced);
        // Begins with the signal flush against the end of the file and steps back one 64-byte
        // buffer at a time. With 192 bytes produced in a 320-byte file it tries 128, then 64; a
        // match at 64 means one silent buffer follows the signal.
        size_t start = file.size() - produced;
        while (start > 0 && !std::equal(wanted.begin(), wanted.end(), file.begin() + start)) {
            start -= 64;  // trailing silence after the last callback
            ASSERT_GE(file.size() - start, produced);
        }
        // The loop also ends when start reaches 0 without comparing there, so the match is checked
        // once more.
        EXPECT_TRUE(std::equal(wanted.begin(), wanted.end(), file.begin() + start));
        for (size_t i = 0; i < start; ++i) {
            ASSERT_EQ(file[i], 0x80) << "before the signal, at " << i;
        }
        for (size_t i = start + produced; i < file.size(); ++i) {
            ASSERT_EQ(file[i], 0x80) << "after the signal, at " << i;
        }
    }
}

TEST_F(DiskAudioTest, QueuedAudioIsPlayedThenPaddedWithSilence) {
    const std::string path = temp_path("queued.raw");
    // No callback is given, so the device plays from the queue. One buffer is 200 mono samples of
    // 2 bytes, 400 bytes.
    NUV_AudioSpec desired = spec(22050, NUV_AUDIO_S16LSB, 1, 200);
    NUV_AudioSpec obtained{};
    const NUV_AudioDeviceID id = NUV_OpenAudioDevice(path.c_str(), 0, &desired, &obtained, 0);
    ASSERT_NE(id, 0u) << NUV_GetError();
    ASSERT_EQ(obtained.size, 400u);
    const auto data = signal(10000);
    ASSERT_EQ(NUV_QueueAudio(id, data.data(), 6000), 0);
    ASSERT_EQ(NUV_QueueAudio(id, data.data() + 6000, 4000), 0);
    // The device has not been unpaused yet, so nothing has been consumed and the size is exactly
    // 6000 + 4000.
    EXPECT_EQ(NUV_GetQueuedAudioSize(id), 10000u);
    NUV_PauseAudioDevice(id, 0);
    // An empty queue shows that the data was taken, not that it is in the file, so the file is
    // read after the close.
    ASSERT_TRUE(wait_until([&] { return NUV_GetQueuedAudioSize(id) == 0; }));
    NUV_CloseAudioDevice(id);

    const auto played = strip_silent_buffers(read_file(path), obtained.size);
    ASSERT_EQ(played.size(), 10000u);  // 25 whole buffers
    EXPECT_TRUE(std::equal(data.begin(), data.end(), played.begin()));
}

// Chunks whose bytes are never 0, so they can be found between the silence
// the device plays whenever the queue runs dry.
constexpr size_t kChunkBytes = 48;
// Builds a chunk that names its own origin: the low four bits of byte 0 hold the thread, bytes 1
// and 2 the sequence number, and the rest a fill value. The + 1 after each remainder or quotient
// keeps zero out. Thread 2, sequence 100 gives 0xF2, 101, 1 and then 175, from (74 + 100) % 255 +
// 1. The thread number has to stay below 16.
std::vector<uint8_t> chunk(int thread, int seq) {
    std::vector<uint8_t> bytes(kChunkBytes, static_cast<uint8_t>((thread * 37 + seq) % 255 + 1));
    bytes[0] = static_cast<uint8_t>(0xF0 | thread);
    bytes[1] = static_cast<uint8_t>(seq % 255 + 1);
    bytes[2] = static_cast<uint8_t>(seq / 255 + 1);
    return bytes;
}

TEST_F(DiskAudioTest, QueueingFromSeveralThreadsWhilePlayingAndPausing) {
    const std::string path = temp_path("queued_threads.raw");
    // A buffer is 128 * 2 * 2 = 512 bytes, which is ten 48-byte chunks and 32 bytes over, so
    // chunks regularly straddle buffer boundaries.
    NUV_AudioSpec desired = spec(44100, NUV_AUDIO_S16LSB, 2, 128);
    NUV_AudioSpec obtained{};
    const NUV_AudioDeviceID id = NUV_OpenAudioDevice(path.c_str(), 0, &desired, &obtained, 0);
    ASSERT_NE(id, 0u) << NUV_GetError();
    NUV_PauseAudioDevice(id, 0);

    constexpr int kThreads = 4;
    constexpr int kChunks = 150;
    std::atomic<bool> queued_all{false};
    std::thread toggler([&] {
        for (int i = 0; !queued_all; ++i) {
            NUV_PauseAudioDevice(id, i % 2);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The last toggle may have been a pause, and a paused device would never drain the queue,
        // so the thread leaves it running.
        NUV_PauseAudioDevice(id, 0);
    });
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        // t is copied because the loop variable changes while the writers run; the captured
        // references stay valid because the writers are joined before the test goes on.
        writers.emplace_back([&, t] {
            for (int seq = 0; seq < kChunks; ++seq) {
                const auto bytes = chunk(t, seq);
                ASSERT_EQ(NUV_QueueAudio(id, bytes.data(), kChunkBytes), 0);
                // Ten short sleeps in 150 chunks stretch each writer over several milliseconds, so
                // queueing overlaps with the toggling and the writers interleave.
                if (seq % 16 == 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            }
        });
    }
    for (auto& w : writers) {
        w.join();
    }
    // Set once the writers are done, and the toggler is joined before the wait below, so no late
    // pause can stop the queue from draining.
    queued_all = true;
    toggler.join();
    ASSERT_TRUE(wait_until([&] { return NUV_GetQueuedAudioSize(id) == 0; }));
    NUV_CloseAudioDevice(id);

    // A pause lands between buffers and may split a chunk: drop the paused
    // (all-silent) buffers, then only underrun padding separates chunks.
    const auto file = strip_silent_buffers(read_file(path), obtained.size);
    // The order between threads is open, but each thread's own chunks must arrive in sequence, so
    // one expected number is kept per thread.
    int next_seq[kThreads] = {};
    size_t pos = 0;
    while (pos < file.size()) {
        // Chunks contain no zero byte, so a zero at a chunk boundary can only be padding.
        if (file[pos] == 0) {
            ++pos;
            continue;
        }
        // Checked before the comparison, which reads a whole chunk from pos.
        ASSERT_LE(pos + kChunkBytes, file.size()) << "cut chunk at " << pos;
        const int t = file[pos] & 0x0F;
        // Has to precede the use of t as an index: the low four bits can give up to 15, while
        // next_seq has four entries.
        ASSERT_LT(t, kThreads) << "stray byte at " << pos;
        const auto want = chunk(t, next_seq[t]);
        ASSERT_TRUE(std::equal(want.begin(), want.end(), file.begin() + pos))
            << "thread " << t << " chunk " << next_seq[t] << " at " << pos;
        ++next_seq[t];
        pos += kChunkBytes;
    }
    // The scan has already ruled out repeats and reordering; the totals catch chunks missing from
    // the end of a thread's run.
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(next_seq[t], kChunks) << "thread " << t;
    }
}

TEST_F(DiskAudioTest, CaptureDeliversThePreparedFileThenSilence) {
    const std::string path = temp_path("capture_in.raw");
    // 5000 bytes fill 39 buffers of 128 and leave 8 bytes for the next one, so the switch to
    // silence falls inside a buffer.
    const auto data = signal(5000);
    write_file(path, data);

    for (bool queued : {false, true}) {
        SCOPED_TRACE(queued ? "queued" : "callback");
        Collector collector;
        // A null callback selects the queue, which the test empties through NUV_DequeueAudio; the
        // collector then stays unused.
        NUV_AudioSpec desired = spec(8000, NUV_AUDIO_U8, 1, 128, queued ? nullptr : Collector::callback,
                                     &collector);
        NUV_AudioSpec obtained{};
        const NUV_AudioDeviceID id = NUV_OpenAudioDevice(path.c_str(), 1, &desired, &obtained, 0);
        ASSERT_NE(id, 0u) << NUV_GetError();
        EXPECT_EQ(obtained.silence, 0x80);
        NUV_PauseAudioDevice(id, 0);
        std::vector<uint8_t> got;
        // Three buffers beyond the file, 5000 + 384 = 5384 bytes, so the silence after its end is
        // tested as well.
        const size_t wanted = data.size() + 3 * obtained.size;
        if (queued) {
            // 333 is no multiple of the 128-byte device buffer, so reads cut across buffer
            // boundaries. A read may return less, and n bytes are kept.
            uint8_t buf[333];
            ASSERT_TRUE(wait_until([&] {
                const uint32_t n = NUV_DequeueAudio(id, buf, sizeof(buf));
                got.insert(got.end(), buf, buf + n);
                return got.size() >= wanted;
            }));
        } else {
            ASSERT_TRUE(wait_until([&] { return collector.size() >= wanted; }));
        }
        NUV_CloseAudioDevice(id);
        if (!queued) {
            // Taken without the mutex, which relies on the callback no longer running once the
            // close has returned.
            got = collector.bytes;
            EXPECT_EQ(collector.thread_name, "NUVAudioC" + std::to_string(id));
        }
        // Guards the comparison below, which reads data.size() bytes from got.
        ASSERT_GE(got.size(), wanted);
        EXPECT_TRUE(std::equal(data.begin(), data.end(), got.begin()));
        for (size_t i = data.size(); i < got.size(); ++i) {
            ASSERT_EQ(got[i], 0x80) << "at " << i;
        }
        const auto lines = log_.take();
        ASSERT_GE(lines.size(), 2u);
        EXPECT_NE(lines[1].find(" Reading from file [" + path + "]."), std::string::npos);
    }
}

// The default file names are relative: run in the build directory so that
// they never land in the source tree.
class DefaultFilesTest : public DiskAudioTest {
protected:
    void SetUp() override {
        DiskAudioTest::SetUp();
        ASSERT_NE(getcwd(saved_cwd_, sizeof(saved_cwd_)), nullptr);
        ASSERT_EQ(chdir(NUV_TEST_BINARY_DIR), 0);
    }
    void TearDown() override {
        // The base tear-down runs while the working directory is still the build directory; the
        // saved one is restored last.
        DiskAudioTest::TearDown();
        EXPECT_EQ(chdir(saved_cwd_), 0);
    }
    char saved_cwd_[4096] = {};
};

TEST_F(DefaultFilesTest, DefaultDeviceFilesComeFromTheEnvironment) {
    NUV_AudioSpec desired = spec(8000, NUV_AUDIO_S8, 1, 32);
    // A null name and the system device name must both lead to the environment variable, or to the
    // built-in file name when it is unset. The system name itself must not end up as a file name.
    struct Case {
        const char* devname;
        int iscapture;
        const char* env_value;  // for NUV_DISKAUDIOFILE / NUV_DISKAUDIOFILEIN
        std::string expected_file;
    } cases[] = {
        {nullptr, 0, nullptr, "nuvaudio.raw"},
        {"System audio output device", 0, "env_out.raw", "env_out.raw"},
        {nullptr, 0, "env_out2.raw", "env_out2.raw"},
        {"System audio capture device", 1, "capture_in.raw", "capture_in.raw"},
    };
    // Capture opens an existing file, so it has to be there before the last case runs.
    write_file("capture_in.raw", signal(10));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected_file);
        const char* var = c.iscapture ? "NUV_DISKAUDIOFILEIN" : "NUV_DISKAUDIOFILE";
        // Unsetting matters for the first case, where a value inherited from the caller's
        // environment would hide the default name.
        c.env_value ? setenv(var, c.env_value, 1) : unsetenv(var);
        const NUV_AudioDeviceID id = NUV_OpenAudioDevice(c.devname, c.iscapture, &desired, nullptr, 0);
        ASSERT_NE(id, 0u) << NUV_GetError();
        NUV_CloseAudioDevice(id);
        const auto lines = log_.take();
        ASSERT_GE(lines.size(), 2u);
        EXPECT_NE(lines[1].find("[" + c.expected_file + "]"), std::string::npos) << lines[1];
    }
    unsetenv("NUV_DISKAUDIOFILEIN");
    // A file left by an earlier run would let the open succeed, so it is removed to force the
    // failure and its message.
    std::remove("nuvaudio-in.raw");
    EXPECT_EQ(NUV_OpenAudioDevice(nullptr, 1, &desired, nullptr, 0), 0u);
    EXPECT_STREQ(NUV_GetError(), "Couldn't open nuvaudio-in.raw");
}

TEST_F(DiskAudioTest, ANegativeDelayFallsBackToTheDevicePeriod) {
    // Set before the device is opened, so that the driver can pick it up.
    setenv("NUV_DISKAUDIODELAY", "-1", 1);
    Producer producer;
    NUV_AudioSpec desired = spec(44100, NUV_AUDIO_S16LSB, 2, 64, Producer::callback, &producer);
    const NUV_AudioDeviceID id =
        NUV_OpenAudioDevice(temp_path("negative_delay.raw").c_str(), 0, &desired, nullptr, 0);
    ASSERT_NE(id, 0u) << NUV_GetError();
    NUV_PauseAudioDevice(id, 0);
    // Repeated callbacks show that the device thread keeps cycling; a thread stuck in a huge wait
    // made from -1 would not get to three.
    ASSERT_TRUE(wait_until([&] { return producer.calls >= 3; }));
    NUV_CloseAudioDevice(id);
}

TEST_F(DiskAudioTest, AFailingWriteDisconnectsTheDevice) {
    // On Linux /dev/full opens normally but fails writes with a no-space error, so the open
    // succeeds and the fault appears on the device thread.
    if (!std::ifstream("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    Producer producer;
    NUV_AudioSpec desired = spec(44100, NUV_AUDIO_S16LSB, 2, 1024, Producer::callback, &producer);
    const NUV_AudioDeviceID id = NUV_OpenAudioDevice("/dev/full", 0, &desired, nullptr, 0);
    ASSERT_NE(id, 0u) << NUV_GetError();
    NUV_PauseAudioDevice(id, 0);
    ASSERT_TRUE(wait_until([&] { return NUV_GetAudioDeviceStatus(id) == NUV_AUDIO_STOPPED; }));
    // The callback keeps its pace after the disconnect.
    const int calls = producer.calls;
    ASSERT_TRUE(wait_until([&] { return producer.calls > calls; }));
    NUV_CloseAudioDevice(id);
}

TEST_F(DiskAudioTest, SeveralDevicesRunAtOnceEachOnItsOwnThread) {
    // Wraps a Producer per device and records the names and thread ids its callbacks ran under.
    // Sets make a second name or thread visible as an extra element.
    struct Named {
        Producer producer;
        std::mutex mutex;
        std::set<std::string> names;
        std::set<NUV_threadID> threads;
        static void callback(void* userdata, uint8_t* stream, int len) {
            auto* self = static_cast<Named*>(userdata);
            // This raises calls before the name and thread are recorded, so the test reads the
            // sets after the close, not as soon as calls is high enough.
            Producer::callback(&self->producer, stream, len);
            char name[32] = {};
            pthread_getname_np(pthread_self(), name, sizeof(name));
            std::lock_guard<std::mutex> lock(self->mutex);
            self->names.insert(name);
            self->threads.insert(NUV_ThreadID());
        }
    };
    constexpr int kDevices = 3;
    // Declared outside the loop because each device keeps using its element as userdata until it
    // is closed.
    Named named[kDevices];
    NUV_AudioDeviceID ids[kDevices];
    for (int i = 0; i < kDevices; ++i) {
        NUV_AudioSpec desired = spec(8000, NUV_AUDIO_S16LSB, 1, 64, Named::callback, &named[i]);
        const std::string path = temp_path("multi" + std::to_string(i) + ".raw");
        ids[i] = NUV_OpenAudioDevice(path.c_str(), 0, &desired, nullptr, 0);
        ASSERT_NE(ids[i], 0u) << NUV_GetError();
        NUV_PauseAudioDevice(ids[i], 0);
    }
    // Waits on the devices while they are all still open, so their threads really do overlap.
    for (int i = 0; i < kDevices; ++i) {
        ASSERT_TRUE(wait_until([&] { return named[i].producer.calls >= 5; }));
    }
    std::set<NUV_threadID> all_threads;
    for (int i = 0; i < kDevices; ++i) {
        NUV_CloseAudioDevice(ids[i]);
        EXPECT_EQ(named[i].names, std::set<std::string>{"NUVAudioP" + std::to_string(ids[i])});
        ASSERT_EQ(named[i].threads.size(), 1u);
        // The devices were all running before the first close, so a thread id cannot have been
        // recycled and equal ids would mean a shared thread.
        all_threads.insert(*named[i].threads.begin());
        const auto file = read_file(temp_path("multi" + std::to_string(i) + ".raw"));
        // One buffer is 64 samples of 2 bytes, 128 bytes. Each file must hold its own producer's
        // signal, so output mixed between devices would show.
        EXPECT_TRUE(strip_silent_buffers(file, 128) == signal(named[i].producer.produced)) << i;
    }
    EXPECT_EQ(all_threads.size(), static_cast<size_t>(kDevices));
    EXPECT_EQ(std::set<NUV_AudioDeviceID>(ids, ids + kDevices).size(), static_cast<size_t>(kDevices));
}

// Uses the base fixture directly, since the disk fixture would already have started its own
// driver.
TEST_F(AudioDeviceTest, DummyDevicesKeepPaceWithSilence) {
    start("dummy");
    NUV_AudioSpec desired = spec(16000, NUV_AUDIO_U8, 1, 64);
    const NUV_AudioDeviceID capture = NUV_OpenAudioDevice(nullptr, 1, &desired, nullptr, 0);
    const NUV_AudioDeviceID playback = NUV_OpenAudioDevice(nullptr, 0, &desired, nullptr, 0);
    ASSERT_NE(capture, 0u);
    ASSERT_NE(playback, 0u);
    // 500 bytes are seven 64-byte buffers and 52 bytes over, so the queue also has to empty
    // through a partly filled last buffer.
    const auto data = signal(500);
    ASSERT_EQ(NUV_QueueAudio(playback, data.data(), data.size()), 0);
    NUV_PauseAudioDevice(capture, 0);
    NUV_PauseAudioDevice(playback, 0);
    std::vector<uint8_t> got;
    ASSERT_TRUE(wait_until([&] {
        uint8_t buf[100];
        const uint32_t n = NUV_DequeueAudio(capture, buf, sizeof(buf));
        got.insert(got.end(), buf, buf + n);
        // Both directions have to advance: four 64-byte buffers captured and the playback queue
        // drained.
        return got.size() >= 256 && NUV_GetQueuedAudioSize(playback) == 0;
    }));
    for (uint8_t byte : got) {
        ASSERT_EQ(byte, 0x80);
    }
    NUV_CloseAudioDevice(capture);
    NUV_CloseAudioDevice(playback);
}

}  // namespace
