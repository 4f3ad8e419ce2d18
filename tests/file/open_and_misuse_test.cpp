// Opening files by mode, the documented errors, and misuse that must fail
// cleanly instead of crashing or writing out of bounds.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "NUV.h"
#include "android_host/control.h"
#include "file/file_internal.h"

namespace {

// These tests open streams by path, by FILE pointer, by memory block, by asset name and as an
// application's own stream, then compare return values, error texts and the live allocation count
// with what is expected. A table of standard modes drives the parameterised OpenModes tests; the
// others stand alone. Files live in one scratch directory under the test binary directory and are
// prepared and read back with plain stdio, so the streams under test do not vouch for themselves.
// The error text outlives a call, so tests clear it or plant a sentinel before checking it.
std::string scratch(const std::string& name) {
    std::string dir = std::string(NUV_TEST_BINARY_DIR) + "/open_and_misuse";
    std::string cmd = "mkdir -p '" + dir + "'";
    EXPECT_EQ(0, std::system(cmd.c_str()));
    return dir + "/" + name;
}

// A failed ASSERT_NE returns from this helper only. The calling test records the failure but
// carries on.
void write_text(const std::string& path, const char* text) {
    FILE* fp = std::fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, fp);
    std::fputs(text, fp);
    std::fclose(fp);
}

// A missing file and an empty one both read back as "", so a caller that must tell them apart
// needs another check as well. The character is kept in an int so that byte 0xFF is not mistaken
// for EOF.
std::string read_text(const std::string& path) {
    std::string text;
    FILE* fp = std::fopen(path.c_str(), "rb");
    for (int c; fp && (c = std::fgetc(fp)) != EOF;) text.push_back(static_cast<char>(c));
    if (fp) std::fclose(fp);
    return text;
}

struct ModeCase {
    const char* mode;
    bool opens_missing;    // creates the file when it does not exist
    bool readable;
    const char* after_write;  // file content after writing "XY" first thing; null: write fails
    // The w modes truncate while opening, so they report 0 before anything is written. The a modes
    // keep the five bytes and report 5.
    long size_at_open;     // of an existing 5-byte file
};

// Every standard I/O mode, on an existing file holding "hello".
const ModeCase kModes[] = {
    {"r", false, true, nullptr, 5},     {"rb", false, true, nullptr, 5},
    {"r+", false, true, "XYllo", 5},    {"rb+", false, true, "XYllo", 5},
    {"r+b", false, true, "XYllo", 5},   {"w", true, false, "XY", 0},
    {"wb", true, false, "XY", 0},       {"w+", true, true, "XY", 0},
    {"wb+", true, true, "XY", 0},       {"w+b", true, true, "XY", 0},
    {"a", true, false, "helloXY", 5},   {"ab", true, false, "helloXY", 5},
    {"a+", true, true, "helloXY", 5},   {"ab+", true, true, "helloXY", 5},
    {"a+b", true, true, "helloXY", 5},
};

// GoogleTest finds this overload by argument lookup and prints the mode in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const ModeCase& c, std::ostream* os) { *os << '"' << c.mode << '"'; }

class OpenModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(OpenModes, ExistingFileBehavesAsTheModeSays) {
    const ModeCase& c = GetParam();
    std::string path = scratch(std::string("mode_") + std::to_string(&c - kModes) + ".txt");
    write_text(path, "hello");
    NUV_RWops* stream = NUV_RWFromFile(path.c_str(), c.mode);
    ASSERT_NE(nullptr, stream) << NUV_GetError();
    EXPECT_EQ(NUV_RWOPS_STDFILE, stream->type);
    EXPECT_EQ(c.size_at_open, NUV_RWsize(stream));

    // Clearing first ties the text checked below to this write and not to an earlier call.
    NUV_ClearError();
    size_t written = NUV_RWwrite(stream, "XY", 1, 2);
    if (c.after_write) {
        EXPECT_EQ(2u, written);
    } else {
        EXPECT_EQ(0u, written);
        EXPECT_STREQ("Error writing to datastream", NUV_GetError());
    }
    // C stdio requires a reposition between a write and a read on an update stream. It also brings
    // the read back to the first byte, since the write has moved the position on.
    ASSERT_LE(0, NUV_RWseek(stream, 0, NUV_RW_SEEK_SET));
    char first = 0;
    NUV_ClearError();
    size_t got = NUV_RWread(stream, &first, 1, 1);
    if (c.readable) {
        EXPECT_EQ(1u, got);
    } else {
        EXPECT_EQ(0u, got);
        EXPECT_STREQ("Error reading from datastream", NUV_GetError());
    }
    EXPECT_EQ(0, NUV_RWclose(stream));
    // The content is compared only after the close, because written bytes may sit in the stdio
    // buffer until then. A mode that cannot write must leave "hello" untouched.
    EXPECT_EQ(c.after_write ? c.after_write : "hello", read_text(path));
}

TEST_P(OpenModes, MissingFileIsCreatedOrLeftAlone) {
    const ModeCase& c = GetParam();
    std::string path = scratch(std::string("missing_") + std::to_string(&c - kModes) + ".txt");
    // An earlier run may have left the file behind. The result is ignored because the file being
    // absent already is just as good.
    std::remove(path.c_str());
    int allocations = NUV_GetNumAllocations();
    // The sentinel shows whether a failed open touches the error text: if it is still there
    // afterwards, nothing was written over it.
    NUV_SetError("sentinel");
    NUV_RWops* stream = NUV_RWFromFile(path.c_str(), c.mode);
    if (c.opens_missing) {
        ASSERT_NE(nullptr, stream);
        // The size check proves that an empty stream was opened; the read-back below could not, as
        // it also gives "" for a missing file.
        EXPECT_EQ(0, NUV_RWsize(stream));
        EXPECT_EQ(0, NUV_RWclose(stream));
        EXPECT_EQ("", read_text(path));
        std::remove(path.c_str());
    } else {
        EXPECT_EQ(nullptr, stream);
        // Nothing could be opened, as a file or as an asset: no new text.
        EXPECT_STREQ("sentinel", NUV_GetError());
    }
    // This holds on both paths: a closed stream has given its record back, and a failed open must
    // not leave one behind.
    EXPECT_EQ(allocations, NUV_GetNumAllocations());
}

INSTANTIATE_TEST_SUITE_P(StandardModes, OpenModes, ::testing::ValuesIn(kModes),
                         [](const testing::TestParamInfo<ModeCase>& info) {
                             std::string name = info.param.mode;
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and they must be unique. Replacing the plus in place keeps
                             // them apart: "rb+" becomes rbP and "r+b" becomes rPb.
                             for (char& ch : name) {
                                 if (ch == '+') ch = 'P';
                             }
                             return name;
                         });

// Null and empty are refused alike, for the name and for the mode, with one shared message. Each
// row spoils a single argument, so each of the four checks is exercised by itself.
TEST(OpenFile, MissingNameOrModeIsRefused) {
    const char* cases[][2] = {{"", "rb"}, {"a", nullptr}, {nullptr, "rb"}, {"a", ""}};
    for (auto& c : cases) {
        NUV_ClearError();
        EXPECT_EQ(nullptr, NUV_RWFromFile(c[0], c[1]));
        EXPECT_STREQ("NUV_RWFromFile(): No file or no mode specified", NUV_GetError());
    }
    EXPECT_EQ(nullptr, NUV_LoadFile(nullptr, nullptr));
}

TEST(OpenFile, RelativePathWithoutStorageOrAssetsFindsNothing) {
    // Comparing the count catches a stream record that was allocated before the lookup failed and
    // then never released.
    int allocations = NUV_GetNumAllocations();
    EXPECT_EQ(nullptr, NUV_RWFromFile("no_such_relative_file.bin", "rb"));
    EXPECT_EQ(allocations, NUV_GetNumAllocations());
}

TEST(OpenFile, AssetLookupRefusesMissingAndOutsideNames) {
    std::string dir = std::string(NUV_TEST_BINARY_DIR) + "/open_and_misuse";
    // The file is created inside the folder that becomes the asset root. The name
    // "../open_and_misuse/asset.txt" therefore leads to a file that does exist, so a null result
    // means the name was refused and not that nothing was found.
    write_text(scratch("asset.txt"), "x");
    android_host_assets_set_root(dir.c_str());
    AAssetManager* manager = android_host_asset_manager();
    int allocations = NUV_GetNumAllocations();
    NUV_SetError("sentinel");
    // Missing assets, folders and names reaching outside the package.
    for (const char* name : {"nope.txt", "", "/etc/passwd", "../open_and_misuse/asset.txt"}) {
        EXPECT_EQ(nullptr, nuv::file::rw_from_asset(manager, name)) << name;
    }
    EXPECT_EQ(nullptr, nuv::file::rw_from_asset(nullptr, "asset.txt"));
    EXPECT_STREQ("sentinel", NUV_GetError());
    EXPECT_EQ(allocations, NUV_GetNumAllocations());
    // The same file opens under its plain name, which shows that the refusals above did not come
    // from a wrong root.
    NUV_RWops* found = nuv::file::rw_from_asset(manager, "asset.txt");
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(1, NUV_RWsize(found));
    EXPECT_EQ(0, NUV_RWclose(found));
    // The asset root is shared by the whole test program, so it is reset for the tests that
    // follow.
    android_host_assets_set_root(nullptr);
}

// Calls that return a position, size or status answer -1, and calls that count items or return a
// value answer 0. The text checks name different parameters ('context', 'src', 'fp'), so a message
// left by an earlier group cannot satisfy a later one.
TEST(Misuse, NullStreamsFailWithoutCrashing) {
    char byte = 0;
    NUV_ClearError();
    EXPECT_EQ(-1, NUV_RWsize(nullptr));
    EXPECT_STREQ("Parameter 'context' is invalid", NUV_GetError());
    EXPECT_EQ(-1, NUV_RWseek(nullptr, 0, NUV_RW_SEEK_SET));
    EXPECT_EQ(-1, NUV_RWtell(nullptr));
    EXPECT_EQ(0u, NUV_RWread(nullptr, &byte, 1, 1));
    EXPECT_EQ(0u, NUV_RWwrite(nullptr, &byte, 1, 1));
    EXPECT_EQ(-1, NUV_RWclose(nullptr));
    EXPECT_EQ(0u, NUV_ReadU8(nullptr));
    EXPECT_EQ(0u, NUV_ReadBE64(nullptr));
    EXPECT_EQ(0u, NUV_WriteLE32(nullptr, 7));
    NUV_FreeRW(nullptr);
    EXPECT_EQ(nullptr, NUV_LoadFile_RW(nullptr, nullptr, 1));
    EXPECT_STREQ("Parameter 'src' is invalid", NUV_GetError());
    EXPECT_EQ(nullptr, NUV_RWFromFP(nullptr, NUV_TRUE));
    EXPECT_STREQ("Parameter 'fp' is invalid", NUV_GetError());
}

TEST(Misuse, MemoryStreamsNeedMemoryAndAPositiveSize) {
    char buffer[4];
    // Each row has one bad argument, so the expected message names exactly that one. The smallest
    // int is included because it has no positive counterpart: negating it overflows.
    struct Case {
        void* mem;
        int size;
        const char* error;
    } cases[] = {
        {nullptr, 4, "Parameter 'mem' is invalid"},
        {buffer, 0, "Parameter 'size' is invalid"},
        {buffer, -1, "Parameter 'size' is invalid"},
        {buffer, std::numeric_limits<int>::min(), "Parameter 'size' is invalid"},
    };
    int allocations = NUV_GetNumAllocations();
    for (const Case& c : cases) {
        NUV_ClearError();
        EXPECT_EQ(nullptr, NUV_RWFromMem(c.mem, c.size)) << c.size;
        EXPECT_STREQ(c.error, NUV_GetError());
        NUV_ClearError();
        EXPECT_EQ(nullptr, NUV_RWFromConstMem(c.mem, c.size)) << c.size;
        EXPECT_STREQ(c.error, NUV_GetError());
    }
    EXPECT_EQ(allocations, NUV_GetNumAllocations());
}

TEST(Misuse, NullBufferWithBytesToMoveIsRefused) {
    char buffer[8] = {};
    NUV_RWops* stream = NUV_RWFromMem(buffer, sizeof(buffer));
    ASSERT_NE(nullptr, stream);
    NUV_ClearError();
    EXPECT_EQ(0u, NUV_RWread(stream, nullptr, 1, 4));
    EXPECT_STREQ("Parameter 'ptr' is invalid", NUV_GetError());
    EXPECT_EQ(0u, NUV_RWwrite(stream, nullptr, 1, 4));
    // Neither refused call may move the stream, so the position is still 0 after a read and a
    // write of four bytes each.
    EXPECT_EQ(0, NUV_RWtell(stream));
    EXPECT_EQ(0, NUV_RWclose(stream));
}

TEST(Misuse, ClosingAFileWhoseFlushFailsReportsIt) {
    // /dev/full accepts writes into the buffer and refuses them on flush.
    FILE* fp = std::fopen("/dev/full", "wb");
    if (!fp) GTEST_SKIP() << "no /dev/full";
    NUV_RWops* stream = NUV_RWFromFP(fp, NUV_TRUE);
    ASSERT_NE(nullptr, stream);
    EXPECT_EQ(1u, NUV_RWwrite(stream, "x", 1, 1));
    // The count is taken while the stream is open, so a close that frees the record lowers it by
    // one even though it returns -1.
    int allocations = NUV_GetNumAllocations();
    NUV_ClearError();
    EXPECT_EQ(-1, NUV_RWclose(stream));
    EXPECT_STREQ("Error writing to datastream", NUV_GetError());
    EXPECT_EQ(allocations - 1, NUV_GetNumAllocations()) << "the record is released anyway";
}

TEST(FromFP, WithoutAutoCloseTheFileStaysOpen) {
    FILE* fp = std::tmpfile();
    ASSERT_NE(nullptr, fp);
    NUV_RWops* stream = NUV_RWFromFP(fp, NUV_FALSE);
    ASSERT_NE(nullptr, stream);
    EXPECT_EQ(4u, NUV_RWwrite(stream, "abcd", 1, 4));
    EXPECT_EQ(0, NUV_RWclose(stream));
    // Closing the stream released only its record, so the FILE still belongs to the test. The seek
    // also makes it legal to read after the writes.
    EXPECT_EQ(0, std::fseek(fp, 0, SEEK_SET)) << "fp must still be usable";
    char text[5] = {};
    EXPECT_EQ(4u, std::fread(text, 1, 4, fp));
    EXPECT_STREQ("abcd", text);
    std::fclose(fp);
}

// An application's own stream: size unknown, data handed out in dribbles.
struct Dribble {
    std::vector<unsigned char> data;
    size_t at = 0;
};

// Hands out at most 700 bytes a call, and fewer near the end: 5000 bytes take at least eight
// calls, and after the last byte the answer is 0. The result counts whole items, so with a size
// above 1 a trailing partial item is consumed but not counted.
size_t dribble_read(NUV_RWops* context, void* ptr, size_t size, size_t maxnum) {
    auto* source = static_cast<Dribble*>(context->hidden.unknown.data1);
    size_t bytes = std::min<size_t>({size * maxnum, 700, source->data.size() - source->at});
    std::memcpy(ptr, source->data.data() + source->at, bytes);
    source->at += bytes;
    return bytes / size;
}

TEST(LoadFile, UnknownSizeStreamIsReadToTheEndAndEndsWithNul) {
    Dribble source;
    // The pattern repeats every 256 bytes, and 700 is not a multiple of 256, so a full chunk that
    // is lost or repeated shows up in the comparison.
    for (int i = 0; i < 5000; ++i) source.data.push_back(static_cast<unsigned char>(i * 7 + 1));
    int allocations = NUV_GetNumAllocations();
    NUV_RWops* stream = NUV_AllocRW();
    ASSERT_NE(nullptr, stream);
    EXPECT_EQ(NUV_RWOPS_UNKNOWN, stream->type);
    // The answer -1 means the size is unknown, so the loader has to read until the stream runs dry
    // and cannot allocate the right amount up front.
    stream->size = [](NUV_RWops*) -> int64_t { return -1; };
    stream->read = dribble_read;
    // The close callback has to free the record itself. The final count would otherwise stay one
    // too high.
    stream->close = [](NUV_RWops* context) {
        NUV_FreeRW(context);
        return 0;
    };
    stream->hidden.unknown.data1 = &source;
    size_t datasize = 0;
    auto* data = static_cast<unsigned char*>(NUV_LoadFile_RW(stream, &datasize, 1));
    ASSERT_NE(nullptr, data);
    ASSERT_EQ(source.data.size(), datasize);
    EXPECT_EQ(0, std::memcmp(data, source.data.data(), datasize));
    // The terminating zero lies just past the data and is not included in datasize.
    EXPECT_EQ(0, data[datasize]);
    NUV_free(data);
    EXPECT_EQ(allocations, NUV_GetNumAllocations());
}

TEST(LoadFile, LoadsAFileByPath) {
    std::string path = scratch("load.txt");
    write_text(path, "line one\nline two\n");
    size_t datasize = 0;
    char* text = static_cast<char*>(NUV_LoadFile(path.c_str(), &datasize));
    ASSERT_NE(nullptr, text);
    // Two lines of eight characters and a newline each make 18. The string comparison below relies
    // on the zero that the loader puts after them.
    EXPECT_EQ(18u, datasize);
    EXPECT_STREQ("line one\nline two\n", text);
    NUV_free(text);
}

}  // namespace
