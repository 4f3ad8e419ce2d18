// The same cases over every stream kind: files (read-write and read-only),
// memory, const memory and package assets.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "NUV.h"
#include "android_host/control.h"
#include "file/file_internal.h"

namespace {

// One set of tests runs over five kinds of stream, each described by a row of kKinds that says how
// it answers writes and seeks outside the data. SetUp puts the same 32 bytes into a file and a
// memory buffer, makes the folder the asset root and opens the stream of the current kind. The
// tests drive that stream and compare it with content_ or with backing(), which reads the bytes
// without going through it. TearDown closes the stream and checks for leaked records, open assets
// and writes past the memory block. A test that closes stream_ itself must set it to null.
constexpr int kContentBytes = 32;
// This value lies outside both the fixture content (0x30 to 0x4F) and the bytes that the write
// test sends (0xE0 to 0xF3), so either of them landing in the tail is noticed.
constexpr unsigned char kCanary = 0xA5;

enum class Kind { kFileReadWrite, kFileReadOnly, kMemory, kConstMemory, kAsset };
// How a kind answers a seek target outside [0, size].
enum class OutOfRange { kClamp, kAllowPastEnd, kFail };

struct KindInfo {
    Kind kind;
    const char* name;
    uint32_t type;
    bool writable;
    // Writing past the end: memory stops at its end, a file grows.
    bool grows;
    OutOfRange out_of_range;
    const char* write_error;  // for read-only kinds
};

// The name of a row also becomes its file name and its test name, so names must be unique and made
// of letters, digits or underscores. The two file rows share their type and seek rule and differ
// in whether writing works.
const KindInfo kKinds[] = {
    {Kind::kFileReadWrite, "FileReadWrite", NUV_RWOPS_STDFILE, true, true,
     OutOfRange::kAllowPastEnd, nullptr},
    {Kind::kFileReadOnly, "FileReadOnly", NUV_RWOPS_STDFILE, false, false,
     OutOfRange::kAllowPastEnd, "Error writing to datastream"},
    {Kind::kMemory, "Memory", NUV_RWOPS_MEMORY, true, false, OutOfRange::kClamp, nullptr},
    {Kind::kConstMemory, "ConstMemory", NUV_RWOPS_MEMORY_RO, false, false, OutOfRange::kClamp,
     "Can't write to read-only memory"},
    {Kind::kAsset, "Asset", NUV_RWOPS_JNIFILE, false, false, OutOfRange::kFail,
     "Cannot write to Android package filesystem"},
};

// GoogleTest prints a failing parameter through this overload, which gives the kind's name instead
// of raw bytes.
void PrintTo(const KindInfo& info, std::ostream* os) { *os << info.name; }

std::string scratch_dir() { return std::string(NUV_TEST_BINARY_DIR) + "/stream_kinds"; }

class StreamKinds : public ::testing::TestWithParam<KindInfo> {
protected:
    void SetUp() override {
        // The 32 bytes are all different, so a read from a wrong position cannot match by chance.
        for (int i = 0; i < kContentBytes; ++i) content_[i] = static_cast<unsigned char>(0x30 + i);
        // The memory kinds get a canary tail so that a write past the end shows.
        buffer_.assign(content_, content_ + kContentBytes);
        // The buffer is 48 bytes long, but the memory streams are told of only 32. The last 16
        // belong to the test.
        buffer_.resize(kContentBytes + 16, kCanary);
        std::string dir = scratch_dir();
        std::string cmd = "mkdir -p '" + dir + "'";
        ASSERT_EQ(0, std::system(cmd.c_str()));
        path_ = dir + "/" + GetParam().name + ".bin";
        FILE* fp = std::fopen(path_.c_str(), "wb");
        ASSERT_NE(nullptr, fp);
        ASSERT_EQ(1u, std::fwrite(content_, kContentBytes, 1, fp));
        std::fclose(fp);
        android_host_assets_set_root(dir.c_str());
        // Both counts are taken before open(), so whatever the stream acquires shows up as a
        // difference from here.
        allocations_before_ = NUV_GetNumAllocations();
        assets_before_ = android_host_assets_open_count();
        stream_ = open();
        // If this fails, GoogleTest skips the test body but still runs TearDown, which therefore
        // has to cope with a null stream.
        ASSERT_NE(nullptr, stream_) << NUV_GetError();
    }

    void TearDown() override {
        if (stream_) {
            EXPECT_EQ(0, NUV_RWclose(stream_));
        }
        // The counts are compared after the close, when the stream's record and any asset it held
        // must have been given back.
        EXPECT_EQ(allocations_before_, NUV_GetNumAllocations());
        EXPECT_EQ(assets_before_, android_host_assets_open_count());
        for (size_t i = kContentBytes; i < buffer_.size(); ++i) {
            ASSERT_EQ(kCanary, buffer_[i]) << "written past the end at " << i;
        }
        android_host_assets_set_root(nullptr);
    }

    // Opens a fresh stream over the same data, also when a test wants a second one. The file modes
    // matter: "r+b" keeps the 32 bytes written by SetUp, where a w mode would empty the file.
    NUV_RWops* open() {
        switch (GetParam().kind) {
            case Kind::kFileReadWrite: return NUV_RWFromFile(path_.c_str(), "r+b");
            case Kind::kFileReadOnly: return NUV_RWFromFile(path_.c_str(), "rb");
            case Kind::kMemory: return NUV_RWFromMem(buffer_.data(), kContentBytes);
            case Kind::kConstMemory: return NUV_RWFromConstMem(buffer_.data(), kContentBytes);
            case Kind::kAsset: {
                std::string name = std::string(GetParam().name) + ".bin";
                return nuv::file::rw_from_asset(android_host_asset_manager(), name.c_str());
            }
        }
        return nullptr;
    }

    // The bytes behind the stream, read around it.
    std::vector<unsigned char> backing() {
        if (GetParam().kind == Kind::kMemory || GetParam().kind == Kind::kConstMemory) {
            return {buffer_.begin(), buffer_.begin() + kContentBytes};
        }
        // Written bytes may still sit in the stream's stdio buffer, where the second FILE opened
        // below cannot see them. Only the read-write file can have such bytes pending.
        if (GetParam().kind == Kind::kFileReadWrite) std::fflush(stream_->hidden.stdio.fp);
        std::vector<unsigned char> bytes;
        FILE* fp = std::fopen(path_.c_str(), "rb");
        for (int c; fp && (c = std::fgetc(fp)) != EOF;) bytes.push_back(static_cast<unsigned char>(c));
        if (fp) std::fclose(fp);
        return bytes;
    }

    // Kept apart from buffer_, so a write through a memory stream cannot change the expected
    // values along with the data.
    unsigned char content_[kContentBytes];
    std::vector<unsigned char> buffer_;
    std::string path_;
    int allocations_before_ = 0;
    int assets_before_ = 0;
    NUV_RWops* stream_ = nullptr;
};

TEST_P(StreamKinds, ReportsKindAndSize) {
    EXPECT_EQ(GetParam().type, stream_->type);
    EXPECT_EQ(kContentBytes, NUV_RWsize(stream_));
    // Asking for the size does not move the stream.
    EXPECT_EQ(7, NUV_RWseek(stream_, 7, NUV_RW_SEEK_SET));
    EXPECT_EQ(kContentBytes, NUV_RWsize(stream_));
    EXPECT_EQ(7, NUV_RWtell(stream_));
}

TEST_P(StreamKinds, SeeksFromEachOrigin) {
    struct Step {
        int64_t offset;
        int whence;
        int64_t position;
    } steps[] = {
        // Each step reads one byte after seeking, which moves the position on.
        {5, NUV_RW_SEEK_SET, 5},   {3, NUV_RW_SEEK_CUR, 9},  {-2, NUV_RW_SEEK_CUR, 8},
        {-4, NUV_RW_SEEK_END, 28}, {0, NUV_RW_SEEK_END, 32}, {-32, NUV_RW_SEEK_END, 0},
        {0, NUV_RW_SEEK_CUR, 1},   {31, NUV_RW_SEEK_SET, 31},
    };
    // The steps depend on one another through the byte read after each seek. Seeking to 5 and
    // reading leaves the stream at 6, 3 more gives 9, reading leaves 10, and 2 back gives 8.
    // Reordering the table would change the relative positions.
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "seek " << step.offset << " whence " << step.whence);
        ASSERT_EQ(step.position, NUV_RWseek(stream_, step.offset, step.whence));
        ASSERT_EQ(step.position, NUV_RWtell(stream_));
        unsigned char byte = 0;
        // At position 32 nothing is left, so the read returns no item instead of failing the step.
        size_t expected_items = step.position < kContentBytes ? 1 : 0;
        ASSERT_EQ(expected_items, NUV_RWread(stream_, &byte, 1, 1));
        if (expected_items) {
            EXPECT_EQ(content_[step.position], byte);
        }
    }
}

TEST_P(StreamKinds, SeeksOutsideTheDataFollowTheKind) {
    const OutOfRange rule = GetParam().out_of_range;
    ASSERT_EQ(4, NUV_RWseek(stream_, 4, NUV_RW_SEEK_SET));

    // Position 40 is 8 past the end: memory stops at 32, a file accepts 40, and an asset refuses.
    int64_t past_end = NUV_RWseek(stream_, 40, NUV_RW_SEEK_SET);
    switch (rule) {
        case OutOfRange::kClamp: EXPECT_EQ(kContentBytes, past_end); break;
        case OutOfRange::kAllowPastEnd: EXPECT_EQ(40, past_end); break;
        case OutOfRange::kFail:
            EXPECT_EQ(-1, past_end);
            EXPECT_EQ(4, NUV_RWtell(stream_)) << "a failed seek must not move";
            break;
    }
    unsigned char byte = 0;
    // A kind that refused the seek is still at 4, where a read would succeed, so it is left out
    // here.
    if (rule != OutOfRange::kFail) {
        EXPECT_EQ(0u, NUV_RWread(stream_, &byte, 1, 1));
    }

    // The previous seek may have moved the stream. Starting from 4 again makes it visible whether
    // the failed seek below moves it.
    ASSERT_EQ(4, NUV_RWseek(stream_, 4, NUV_RW_SEEK_SET));
    NUV_ClearError();
    int64_t before_start = NUV_RWseek(stream_, -5, NUV_RW_SEEK_SET);
    if (rule == OutOfRange::kClamp) {
        EXPECT_EQ(0, before_start);
    } else {
        EXPECT_EQ(-1, before_start);
        if (rule == OutOfRange::kAllowPastEnd) {
            EXPECT_STREQ("Error seeking in datastream", NUV_GetError());
        }
        EXPECT_EQ(4, NUV_RWtell(stream_));
    }

    // Offsets no file could have never wrap around into the data.
    const int64_t absurd[] = {std::numeric_limits<int64_t>::max(),
                              std::numeric_limits<int64_t>::min(), int64_t{1} << 40};
    for (int whence : {NUV_RW_SEEK_SET, NUV_RW_SEEK_CUR, NUV_RW_SEEK_END}) {
        // The largest value overflows if 4 or 32 is added to it for the relative origins. The low
        // 32 bits of 2^40 are all zero, so an offset cut to 32 bits would land inside the data or
        // at its end and look valid.
        for (int64_t offset : absurd) {
            SCOPED_TRACE(testing::Message() << "offset " << offset << " whence " << whence);
            ASSERT_LE(0, NUV_RWseek(stream_, 4, NUV_RW_SEEK_SET));
            NUV_ClearError();
            int64_t result = NUV_RWseek(stream_, offset, whence);
            if (rule == OutOfRange::kClamp) {
                // Memory clamps by direction: the two positive offsets end at 32 and the negative
                // one at 0, whatever the origin.
                EXPECT_EQ(offset > 0 ? kContentBytes : 0, result);
            } else {
                EXPECT_EQ(-1, result);
                // Files give two different texts: the seek to -5 above reports an error while
                // seeking, and these offsets are reported as out of range. For assets only the
                // result is checked.
                if (rule == OutOfRange::kAllowPastEnd) {
                    EXPECT_STREQ("Seek offset out of range", NUV_GetError());
                }
            }
        }
    }

    ASSERT_EQ(4, NUV_RWseek(stream_, 4, NUV_RW_SEEK_SET));
    NUV_ClearError();
    // 3 is not one of the three origins. The call must fail and leave the position at 4.
    EXPECT_EQ(-1, NUV_RWseek(stream_, 0, 3));
    if (rule != OutOfRange::kFail) {
        EXPECT_STREQ("Unknown value for 'whence'", NUV_GetError());
    }
    EXPECT_EQ(4, NUV_RWtell(stream_));
}

TEST_P(StreamKinds, ShortReadsCountWholeItems) {
    // 11 items of 3 bytes want 33 of the 32 bytes: 10 whole items.
    unsigned char out[33];
    std::memset(out, 0, sizeof(out));
    EXPECT_EQ(10u, NUV_RWread(stream_, out, 3, 11));
    // Only the ten whole items are compared, which is 30 bytes. What the buffer holds of the
    // cut-off item is not relied on.
    EXPECT_EQ(0, std::memcmp(out, content_, 30));
    EXPECT_EQ(kContentBytes, NUV_RWtell(stream_)) << "the partial item is consumed";
    EXPECT_EQ(0u, NUV_RWread(stream_, out, 1, 1));

    ASSERT_EQ(0, NUV_RWseek(stream_, 0, NUV_RW_SEEK_SET));
    // A size or a count of zero asks for no bytes, so the result is 0 and the stream stays at the
    // start.
    EXPECT_EQ(0u, NUV_RWread(stream_, out, 0, 4));
    EXPECT_EQ(0u, NUV_RWread(stream_, out, 4, 0));
    // A product of size and count that wraps around must not read anything.
    EXPECT_EQ(0u, NUV_RWread(stream_, out, 2, std::numeric_limits<size_t>::max() / 2 + 2));
    // The product in the call above wraps to 2, since twice (max / 2 + 2) is two more than size_t
    // can count. Had the wrapped value been used, two bytes would have been read and the position
    // would be 2.
    EXPECT_EQ(0, NUV_RWtell(stream_));
}

TEST_P(StreamKinds, WritesFollowTheKind) {
    const unsigned char source[20] = {0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9,
                                      0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF2, 0xF3};
    // 5 items of 4 bytes at 24: 8 bytes of room before the end.
    ASSERT_EQ(24, NUV_RWseek(stream_, 24, NUV_RW_SEEK_SET));
    NUV_ClearError();
    size_t written = NUV_RWwrite(stream_, source, 4, 5);
    std::vector<unsigned char> expected(content_, content_ + kContentBytes);
    if (!GetParam().writable) {
        EXPECT_EQ(0u, written);
        EXPECT_STREQ(GetParam().write_error, NUV_GetError());
    } else if (GetParam().grows) {
        EXPECT_EQ(5u, written);
        // A file replaces its last 8 bytes and grows: the first 24 stay, the 20 new ones follow,
        // and it ends up 44 bytes long.
        expected.resize(24);
        expected.insert(expected.end(), source, source + 20);
    } else {
        // Memory has room for 8 of the 20 bytes, which is two whole items. The canary check in
        // TearDown covers the 12 that must not be written.
        EXPECT_EQ(2u, written);
        EXPECT_EQ(kContentBytes, NUV_RWtell(stream_));
        std::memcpy(expected.data() + 24, source, 8);
    }
    EXPECT_EQ(expected, backing());
}

TEST_P(StreamKinds, EndianValuesReadBackInBothOrders) {
    // The fixed seed gives the same values on each run, so an iteration named in a failure can be
    // repeated.
    std::mt19937_64 random(20261222);
    for (int iteration = 0; iteration < 20; ++iteration) {
        SCOPED_TRACE(testing::Message() << "seed 20261222 iteration " << iteration);
        uint64_t v = random();
        ASSERT_EQ(0, NUV_RWseek(stream_, 0, NUV_RW_SEEK_SET));
        // The bytes each order puts first, built by shifting.
        std::vector<unsigned char> expected;
        // Appends the low bytes of a value in the chosen order. For 0x1234 in two bytes, big order
        // shifts by 8 and then 0, giving 12 34, and little order gives 34 12.
        auto put = [&](uint64_t value, int bytes, bool big) {
            for (int i = 0; i < bytes; ++i) {
                int shift = 8 * (big ? bytes - 1 - i : i);
                expected.push_back(static_cast<unsigned char>(value >> shift));
            }
        };
        put(v, 1, false);
        put(v, 2, false);
        put(v, 2, true);
        put(v, 4, false);
        put(v, 4, true);
        put(v, 8, false);
        put(v, 8, true);
        expected.resize(kContentBytes);  // 29 bytes written, the rest as before
        for (int i = 29; i < kContentBytes; ++i) expected[i] = content_[i];

        if (GetParam().writable) {
            size_t ones = NUV_WriteU8(stream_, static_cast<uint8_t>(v)) +
                          NUV_WriteLE16(stream_, static_cast<uint16_t>(v)) +
                          NUV_WriteBE16(stream_, static_cast<uint16_t>(v)) +
                          NUV_WriteLE32(stream_, static_cast<uint32_t>(v)) +
                          NUV_WriteBE32(stream_, static_cast<uint32_t>(v)) +
                          NUV_WriteLE64(stream_, v) + NUV_WriteBE64(stream_, v);
            ASSERT_EQ(7u, ones);
            ASSERT_EQ(expected, backing());
            // Returns to the start for reading back. For the file kind, stdio also needs a
            // reposition between writing and reading.
            ASSERT_EQ(0, NUV_RWseek(stream_, 0, NUV_RW_SEEK_SET));
            EXPECT_EQ(static_cast<uint8_t>(v), NUV_ReadU8(stream_));
            EXPECT_EQ(static_cast<uint16_t>(v), NUV_ReadLE16(stream_));
            EXPECT_EQ(static_cast<uint16_t>(v), NUV_ReadBE16(stream_));
            EXPECT_EQ(static_cast<uint32_t>(v), NUV_ReadLE32(stream_));
            EXPECT_EQ(static_cast<uint32_t>(v), NUV_ReadBE32(stream_));
            EXPECT_EQ(v, NUV_ReadLE64(stream_));
            EXPECT_EQ(v, NUV_ReadBE64(stream_));
        } else {
            // One refused write is enough for the read-only kinds, and it must not move the
            // stream.
            EXPECT_EQ(0u, NUV_WriteBE32(stream_, static_cast<uint32_t>(v)));
            EXPECT_EQ(0, NUV_RWtell(stream_));
            break;  // read-only data does not change between iterations
        }
    }
    // Read the fixed content of every kind both ways, against shifts.
    ASSERT_EQ(0, NUV_RWseek(stream_, 0, NUV_RW_SEEK_SET));
    // Read again here because writable kinds now hold the bytes of the last iteration and no
    // longer match content_.
    std::vector<unsigned char> bytes = backing();
    // The reverse of put, built from single bytes so that it does not depend on the byte order of
    // the machine. Bytes 30 31 give 0x3130 in little order and 0x3031 in big order.
    auto value_of = [&](int at, int width, bool big) {
        uint64_t value = 0;
        for (int i = 0; i < width; ++i) {
            value |= uint64_t{bytes[at + i]} << (8 * (big ? width - 1 - i : i));
        }
        return value;
    };
    // Each read moves the stream on by its width, so the offsets 0, 2, 4, 8, 12 and 20 must stay
    // in step with the order of the reads. The last one ends at 28.
    EXPECT_EQ(value_of(0, 2, false), NUV_ReadLE16(stream_));
    EXPECT_EQ(value_of(2, 2, true), NUV_ReadBE16(stream_));
    EXPECT_EQ(value_of(4, 4, false), NUV_ReadLE32(stream_));
    EXPECT_EQ(value_of(8, 4, true), NUV_ReadBE32(stream_));
    EXPECT_EQ(value_of(12, 8, false), NUV_ReadLE64(stream_));
    EXPECT_EQ(value_of(20, 8, true), NUV_ReadBE64(stream_));
    // 28 bytes in: a 64-bit read needs 8 and finds 4, so the value is 0.
    EXPECT_EQ(0u, NUV_ReadBE64(stream_));
    ASSERT_EQ(kContentBytes, NUV_RWseek(stream_, 0, NUV_RW_SEEK_END));
    EXPECT_EQ(0u, NUV_ReadBE16(stream_));
    EXPECT_EQ(0u, NUV_ReadU8(stream_));
}

TEST_P(StreamKinds, LoadsWholeStreamAndClosesIt) {
    ASSERT_EQ(0, NUV_RWseek(stream_, 0, NUV_RW_SEEK_SET));
    size_t datasize = 0;
    auto* data = static_cast<unsigned char*>(NUV_LoadFile_RW(stream_, &datasize, 1));
    // Without this, TearDown would close the stream a second time.
    stream_ = nullptr;  // closed by the load
    ASSERT_NE(nullptr, data);
    ASSERT_EQ(static_cast<size_t>(kContentBytes), datasize);
    EXPECT_EQ(0, std::memcmp(data, content_, kContentBytes));
    EXPECT_EQ(0, data[datasize]);
    // The loaded block counts as an allocation too, so it has to be freed before TearDown compares
    // the counts.
    NUV_free(data);
}

TEST_P(StreamKinds, CloseReleasesEverythingOnce) {
    // The fixture opened one stream; one record more than before is live.
    EXPECT_EQ(allocations_before_ + 1, NUV_GetNumAllocations());
    NUV_RWops* second = open();
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(allocations_before_ + 2, NUV_GetNumAllocations());
    EXPECT_EQ(0, NUV_RWclose(second));
    // Closing the second stream gives back its own record and leaves the first one live, although
    // both share the same data.
    EXPECT_EQ(allocations_before_ + 1, NUV_GetNumAllocations());
    // TearDown closes the first and checks the count and open assets return.
}

INSTANTIATE_TEST_SUITE_P(AllKinds, StreamKinds, ::testing::ValuesIn(kKinds),
                         [](const testing::TestParamInfo<KindInfo>& info) {
                             // The row's name becomes the test suffix, so a failure shows which
                             // kind it belongs to.
                             return std::string(info.param.name);
                         });

}  // namespace
