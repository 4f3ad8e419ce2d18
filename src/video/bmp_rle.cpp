// Run-length decoding of 8- and 4-bit BMP pixel data.
#include <algorithm>
#include <cstring>

#include "internal.h"
#include "video/bmp_internal.h"

namespace nuv::video::bmp {

// decode_rle reads byte pairs through one ByteReader and draws through one Canvas, whose position
// carries over from command to command. A nonzero first byte is a run length for encoded_run;
// after a zero, the second byte ends the line, ends the bitmap, moves the position or starts an
// absolute_run. Both run functions check their pixel values against colour_count before drawing,
// so a rejected run leaves no pixels behind. Input that stops before the end mark is an error,
// though rows already drawn stay in the surface.
bool ByteReader::refill() {
    pos_ = 0;
    end_ = NUV_RWread(src_, buffer_, 1, sizeof buffer_);
    return end_ != 0;
}

bool ByteReader::read(uint8_t* out, size_t bytes) {
    while (bytes) {
        if (pos_ == end_ && !refill()) return false;
        // A request may span several blocks, so each pass takes what is buffered and refills for
        // the rest. If the stream ends midway, out has been partly written.
        const size_t n = std::min(bytes, end_ - pos_);
        std::memcpy(out, buffer_ + pos_, n);
        pos_ += n;
        out += n;
        bytes -= n;
    }
    return true;
}

namespace {

constexpr char kOutOfPalette[] = "A BMP image contains a pixel with a color out of the palette";

// The write position. Once it has left the row on the right it stays at
// the row's width, and once it has left the image at the top it stays at
// row -1, so that no count in a file can overflow it.
class Canvas {
public:
    explicit Canvas(NUV_Surface* surface)
        : pixels_(static_cast<uint8_t*>(surface->pixels)),
          pitch_(surface->pitch),
          w_(surface->w),
          row_(surface->h - 1) {}

    void next_line() {
        if (row_ >= 0) --row_;
        x_ = 0;
    }
    void move(int dx, int dy) {
        // Both offsets come from unsigned bytes, so the position only moves right and up. In a row
        // of width 10, moving 5 from column 8 stops at 10.
        x_ = std::min(w_, x_ + dx);
        row_ = std::max(-1, row_ - dy);
    }
    void fill(uint8_t value, int count) {
        // Only the part inside the row is drawn: at column 7 of 10, a count of 5 writes 3 pixels
        // and leaves x_ at 10.
        const int n = std::min(count, w_ - x_);
        if (row_ >= 0 && n > 0) std::memset(row_start() + x_, value, size_t(n));
        x_ = std::min(w_, x_ + count);
    }
    // Two pixels alternating, the first one first.
    void fill_pair(uint8_t first, uint8_t second, int count) {
        const int n = std::min(count, w_ - x_);
        if (row_ >= 0) {
            uint8_t* out = row_start() + x_;
            for (int i = 0; i < n; ++i) out[i] = (i & 1) ? second : first;
        }
        x_ = std::min(w_, x_ + count);
    }
    void copy(const uint8_t* values, int count) {
        const int n = std::min(count, w_ - x_);
        if (row_ >= 0 && n > 0) std::memcpy(row_start() + x_, values, size_t(n));
        x_ = std::min(w_, x_ + count);
    }

private:
    // Valid only while row_ is at least 0; the drawing methods test that first.
    uint8_t* row_start() const { return pixels_ + ptrdiff_t(row_) * pitch_; }

    uint8_t* pixels_;
    int pitch_;
    int w_;
    int row_;
    int x_ = 0;
};

bool all_below(const uint8_t* values, int count, int limit) {
    for (int i = 0; i < count; ++i) {
        if (values[i] >= limit) return false;
    }
    return true;
}

// An absolute run of count pixels; the stored bytes are padded to an even
// number.
int absolute_run(ByteReader& in, Canvas& canvas, RleKind kind, int count, int colour_count) {
    // Large enough for any run, since count comes from a single byte. Five 4-bit pixels take 3
    // stored bytes, followed by one pad byte.
    uint8_t stored[255];
    const int stored_bytes = kind == RleKind::k8Bit ? count : (count + 1) / 2;
    if (!in.read(stored, size_t(stored_bytes))) return NUV_Error(NUV_EFREAD);
    uint8_t values[255];
    if (kind == RleKind::k8Bit) {
        std::memcpy(values, stored, size_t(count));
    } else {
        for (int i = 0; i < count; ++i) {
            const uint8_t byte = stored[i / 2];
            values[i] = (i & 1) ? (byte & 0x0F) : uint8_t(byte >> 4);
        }
    }
    if (!all_below(values, count, colour_count)) return NUV_SetError(kOutOfPalette);
    canvas.copy(values, count);
    uint8_t pad;
    if ((stored_bytes & 1) && !in.next(pad)) return NUV_Error(NUV_EFREAD);
    return 0;
}

int encoded_run(ByteReader& in, Canvas& canvas, RleKind kind, int count, int colour_count) {
    uint8_t value;
    if (!in.next(value)) return NUV_Error(NUV_EFREAD);
    if (kind == RleKind::k8Bit) {
        if (value >= colour_count) return NUV_SetError(kOutOfPalette);
        canvas.fill(value, count);
        return 0;
    }
    const uint8_t high = value >> 4, low = value & 0x0F;
    // With a count of 1 the low half is never drawn, so it is not checked: with 2 colours, byte
    // 0x1F passes for one pixel and fails for two.
    if (high >= colour_count || (count > 1 && low >= colour_count)) {
        return NUV_SetError(kOutOfPalette);
    }
    canvas.fill_pair(high, low, count);
    return 0;
}

}  // namespace

int decode_rle(NUV_RWops* src, NUV_Surface* surface, RleKind kind, int colour_count) {
    ByteReader in(src);
    Canvas canvas(surface);
    for (;;) {
        uint8_t count;
        if (!in.next(count)) return NUV_Error(NUV_EFREAD);
        if (count != 0) {
            if (encoded_run(in, canvas, kind, count, colour_count) < 0) return -1;
            continue;
        }
        uint8_t command;
        if (!in.next(command)) return NUV_Error(NUV_EFREAD);
        switch (command) {
            case 0:
                canvas.next_line();
                break;
            case 1:
                return 0;
            case 2: {
                uint8_t delta[2];
                if (!in.read(delta, 2)) return NUV_Error(NUV_EFREAD);
                canvas.move(delta[0], delta[1]);
                break;
            }
            default:
                // Commands 3 to 255 are themselves the pixel count.
                if (absolute_run(in, canvas, kind, command, colour_count) < 0) return -1;
                break;
        }
    }
}

}  // namespace nuv::video::bmp
