// Channel expansion tables, generated at compile time from their formula.
#include <array>

#include "video/pixels_internal.h"

namespace nuv::video {
namespace {

template <int kLoss>
constexpr std::array<uint8_t, (1 << (8 - kLoss))> make_expansion() {
    std::array<uint8_t, (1 << (8 - kLoss))> table{};
    constexpr int kMax = (1 << (8 - kLoss)) - 1;
    // Loss 8 makes kMax 0, so the test avoids a division by zero and leaves the single entry 255.
    // Otherwise the division truncates: for loss 3, entry 4 is 4 * 255 / 31 = 32.
    for (int i = 0; i <= kMax; ++i) table[i] = kMax == 0 ? 255 : uint8_t(i * 255 / kMax);
    return table;
}

constexpr auto kLoss0 = make_expansion<0>();
constexpr auto kLoss1 = make_expansion<1>();
constexpr auto kLoss2 = make_expansion<2>();
constexpr auto kLoss3 = make_expansion<3>();
constexpr auto kLoss4 = make_expansion<4>();
constexpr auto kLoss5 = make_expansion<5>();
constexpr auto kLoss6 = make_expansion<6>();
constexpr auto kLoss7 = make_expansion<7>();
constexpr auto kLoss8 = make_expansion<8>();
// The index is the loss, so the order must follow the table numbers.
constexpr const uint8_t* kTables[9] = {kLoss0.data(), kLoss1.data(), kLoss2.data(),
                                       kLoss3.data(), kLoss4.data(), kLoss5.data(),
                                       kLoss6.data(), kLoss7.data(), kLoss8.data()};
static_assert(kLoss3[4] == 32 && kLoss2[20] == 80 && kLoss4[5] == 85 && kLoss8[0] == 255);

}  // namespace

// The loss must lie in 0..8; expand_channel shifts channels with larger values itself before it
// gets here.
const uint8_t* expansion_table(int loss) { return kTables[loss]; }

}  // namespace nuv::video
