// Pieces of the BMP loader that live in their own files: the byte reader
// over a stream and the run-length decoder.
#ifndef NUV_SRC_VIDEO_BMP_INTERNAL_H_
#define NUV_SRC_VIDEO_BMP_INTERNAL_H_

#include <cstddef>
#include <cstdint>

#include "NUV_rwops.h"
#include "NUV_surface.h"

namespace nuv::video::bmp {

// Run-length data is read a byte at a time; going through the stream's
// function table for every byte would dominate the decode, so this reads
// ahead in blocks. The stream position after decoding is therefore past
// the bytes used, which the loader never relies on.
class ByteReader {
public:
    explicit ByteReader(NUV_RWops* src) : src_(src) {}
    // False at the end of the stream.
    bool next(uint8_t& byte) {
        if (pos_ == end_ && !refill()) return false;
        byte = buffer_[pos_++];
        return true;
    }
    // All bytes or false.
    bool read(uint8_t* out, size_t bytes);

private:
    bool refill();

    NUV_RWops* src_;
    uint8_t buffer_[4096];
    size_t pos_ = 0;
    size_t end_ = 0;
};

enum class RleKind { k8Bit, k4Bit };

// Decodes run-length data from the stream's position into an 8-bit
// surface, starting at the first pixel of its last row. Pixels that fall
// outside a row or above the first row are dropped; a pixel value not
// below colour_count fails. 0 at the end-of-bitmap mark, else -1 with the
// error set.
int decode_rle(NUV_RWops* src, NUV_Surface* surface, RleKind kind, int colour_count);

}  // namespace nuv::video::bmp

#endif
