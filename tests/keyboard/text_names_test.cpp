// Text and editing events, key and scancode names, and the UTF-8 helpers,
// with glibc's iconv as the independent UTF-8 oracle.
#include <iconv.h>

#include <cstring>
#include <random>

#include "keyboard/input_fixture.h"

namespace kb = nuv::keyboard;

namespace {

// UTF-8 of one code point according to iconv, or "" when iconv refuses it.
std::string iconv_utf8(uint32_t code_point) {
    // iconv_open takes the target encoding first and the source second. Naming the little-endian
    // form fixes the byte order, so the array below can be built with shifts on a host of either
    // endianness.
    iconv_t cd = iconv_open("UTF-8", "UCS-4LE");
    // iconv_open reports failure as -1 cast to iconv_t, not as null. The empty result then differs
    // from every real encoding, so a missing converter fails the encoder test instead of passing
    // it.
    if (cd == reinterpret_cast<iconv_t>(-1)) return "";
    // The least significant byte goes first: 0x20AC becomes AC 20 00 00.
    char in[4] = {static_cast<char>(code_point & 0xFF), static_cast<char>((code_point >> 8) & 0xFF),
                  static_cast<char>((code_point >> 16) & 0xFF), static_cast<char>(code_point >> 24)};
    char out[8] = {};
    char* inp = in;
    char* outp = out;
    size_t in_left = 4, out_left = sizeof out;
    // iconv moves both pointers and lowers both counts as it works. For 0x20AC it writes three
    // bytes and leaves out_left at 5, which gives the length 8 - 5 = 3 used for the result.
    const size_t rc = iconv(cd, &inp, &in_left, &outp, &out_left);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1)) return "";
    // The length is passed explicitly because code point 0 encodes as one zero byte, which a plain
    // C string would lose.
    return std::string(out, sizeof out - out_left);
}

// Decodes the whole text and answers true only if every byte was consumed without an error. A
// sequence cut off at the end makes iconv return -1, which is how the splitting test notices a
// piece that stops in mid-character.
bool iconv_accepts_utf8(const std::string& text) {
    iconv_t cd = iconv_open("UCS-4LE", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    // iconv wants a pointer to non-const input, so it works on a copy.
    std::string copy = text;
    // A UTF-8 byte yields at most one code point of four bytes, so four times the size always
    // suffices and a full buffer can't be mistaken for bad input. The extra four bytes keep the
    // buffer non-empty for an empty text.
    std::vector<char> out(text.size() * 4 + 4);
    char* inp = copy.data();
    char* outp = out.data();
    size_t in_left = copy.size(), out_left = out.size();
    const size_t rc = iconv(cd, &inp, &in_left, &outp, &out_left);
    iconv_close(cd);
    // On success iconv returns a count of irreversible conversions, so only -1 means failure.
    return rc != static_cast<size_t>(-1) && in_left == 0;
}

// Enables both text event types and gives window_ the keyboard focus, so that text has a window to
// go to. The checks for window id 7 rely on that focus.
class TextTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        // Some tests here disable these types, so each test turns them on again rather than
        // relying on the state it finds.
        NUV_EventState(NUV_TEXTINPUT, NUV_ENABLE);
        NUV_EventState(NUV_TEXTEDITING, NUV_ENABLE);
        kb::set_focus(window_.handle());
    }
    // The texts of the queued NUV_TEXTINPUT events, checking their window.
    std::vector<std::string> text_pieces() {
        std::vector<std::string> out;
        // Draining empties the queue, so a caller that sends texts in a loop gets only the pieces
        // of its latest text.
        for (const auto& e : drain()) {
            EXPECT_EQ(e.type, static_cast<uint32_t>(NUV_TEXTINPUT));
            EXPECT_EQ(e.text.windowid, 7u);
            // The text is copied because the drained events are gone once the loop ends.
            out.emplace_back(e.text.text);
        }
        return out;
    }
};

TEST_F(TextTest, TextSplitIntoWholeSequencesOf31BytesAtMost) {
    struct Case {
        const char* name;
        std::string text;
        // Expected size of each delivered piece, in order.
        std::vector<size_t> piece_bytes;
    };
    const std::string e_acute = "\xC3\xA9", euro = "\xE2\x82\xAC", smile = "\xF0\x9F\x98\x80";
    std::string two_byte, three_byte, four_byte;
    for (int i = 0; i < 20; ++i) two_byte += e_acute;
    for (int i = 0; i < 11; ++i) three_byte += euro;
    for (int i = 0; i < 9; ++i) four_byte += smile;
    // A piece holds at most 31 bytes and ends on a sequence boundary. Twenty two-byte characters
    // make 40 bytes: 15 of them fill 30, since a sixteenth would need 32, and 10 bytes remain.
    // Eleven three-byte characters give 30 and 3, nine four-byte ones give 28 and 8. ASCII can use
    // all 31 bytes.
    const Case cases[] = {
        {"ascii40", std::string(40, 'x'), {31, 9}},
        {"ascii31", std::string(31, 'y'), {31}},
        {"ascii62", std::string(62, 'z'), {31, 31}},
        {"two_byte", two_byte, {30, 10}},
        {"three_byte", three_byte, {30, 3}},
        {"four_byte", four_byte, {28, 8}},
        {"short", "hi " + euro, {6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The result is 1 even where two events are queued, so it isn't a count of pieces.
        EXPECT_EQ(kb::send_text(c.text.c_str()), 1);
        const auto pieces = text_pieces();
        // This must stop the test on a mismatch, because the loop below indexes piece_bytes with
        // the piece number.
        ASSERT_EQ(pieces.size(), c.piece_bytes.size());
        std::string joined;
        for (size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_EQ(pieces[i].size(), c.piece_bytes[i]);
            EXPECT_TRUE(iconv_accepts_utf8(pieces[i])) << "piece " << i << " splits a sequence";
            joined += pieces[i];
        }
        // The pieces joined must equal the input, which shows that no byte is lost, repeated or
        // reordered at a cut.
        EXPECT_EQ(joined, c.text);
    }
}

// Each refused text must return 0 and also queue nothing; the single drain at the end covers all
// six calls.
TEST_F(TextTest, ControlTextDisabledTypeAndNullGiveNothing) {
    // The first byte decides: a leading control character rejects the whole text, however
    // printable the rest. The hex escape ends here only because h is not a hex digit; a word
    // starting with a to f would be swallowed by it.
    EXPECT_EQ(kb::send_text("\x01hello"), 0);
    EXPECT_EQ(kb::send_text("\x7Fhello"), 0);
    EXPECT_EQ(kb::send_text("\nhello"), 0);
    EXPECT_EQ(kb::send_text(""), 0);
    EXPECT_EQ(kb::send_text(nullptr), 0);
    // Disabled only now, so the zeros above come from the texts themselves and not from the event
    // type being off.
    NUV_EventState(NUV_TEXTINPUT, NUV_DISABLE);
    EXPECT_EQ(kb::send_text("hello"), 0);
    EXPECT_TRUE(drain().empty());
}

// Invalid UTF-8 never loops, never reads past the text and never disturbs
// other queued events: whole pieces are delivered until a piece cannot be
// cut without splitting, where the rest is dropped.
TEST_F(TextTest, InvalidUtf8) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> pieces;
    };
    // Without any lead byte there is no sequence to protect, so these 40 bytes are cut like plain
    // ones, into 31 and 9.
    const std::string stray_continuations(40, '\x80');
    // A broken sequence inside the text passes unchanged, as in "a\xF0z"; only one at a cut or at
    // the end matters. The overlong run has 36 bytes and no boundary before its cut, so nothing is
    // delivered. In lead_at_cut the 31st byte is a lead byte, so the cut moves back to 30. The
    // last literal is written in two parts because b is a hex digit and would otherwise join the
    // escape \xAC.
    const Case cases[] = {
        {"lone_lead_byte", "\xC3", {}},
        {"truncated_at_end", "ab\xE2\x82", {"ab"}},
        {"lead_then_ascii", "a\xF0z", {"a\xF0z"}},
        {"stray_continuations", stray_continuations,
         {stray_continuations.substr(0, 31), stray_continuations.substr(31)}},
        {"overlong_sequence_run", "\xF0" + std::string(35, '\x80'), {}},
        {"lead_at_cut", std::string(30, 'a') + "\xE2\x82\xAC" + "b", {std::string(30, 'a'), "\xE2\x82\xAC" "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The markers enclose the text events. If handling a bad text removed or reordered other
        // queued events, the first or last event would no longer be its marker.
        push_marker(1);
        kb::send_text(c.text.c_str());
        push_marker(2);
        const auto events = drain();
        // front() and back() are undefined on an empty vector, so the test has to stop here if the
        // markers are gone.
        ASSERT_GE(events.size(), 2u);
        EXPECT_EQ(events.front().user.code, 1);
        EXPECT_EQ(events.back().user.code, 2);
        std::vector<std::string> pieces;
        // Takes everything between the two markers; i + 1 on the left leaves out the last one
        // without subtracting from an unsigned size.
        for (size_t i = 1; i + 1 < events.size(); ++i) pieces.emplace_back(events[i].text.text);
        EXPECT_EQ(pieces, c.pieces);
    }
}

// Goes through three states in turn: extended text off, on, and off again with multi-byte text,
// then the disabled event type.
TEST_F(TextTest, EditingTextShortLongAndExtended) {
    const std::string long_text(40, 'k');
    EXPECT_EQ(kb::send_editing_text(long_text.c_str(), 3, 4), 1);
    auto events = drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, static_cast<uint32_t>(NUV_TEXTEDITING));
    // The ordinary event keeps 31 of the 40 bytes and the rest is lost, while start and length are
    // passed on as given.
    EXPECT_EQ(std::string(events[0].edit.text), long_text.substr(0, 31));
    EXPECT_EQ(events[0].edit.start, 3);
    EXPECT_EQ(events[0].edit.length, 4);
    EXPECT_EQ(events[0].edit.windowid, 7u);

    // With the hint on, a text too long for the ordinary event travels whole in the extended one.
    // A short text still uses the ordinary event, so a receiver must handle both types.
    NUV_SetHint("NUV_IME_SUPPORT_EXTENDED_TEXT", "1");
    EXPECT_EQ(kb::send_editing_text(long_text.c_str(), 1, 2), 1);
    EXPECT_EQ(kb::send_editing_text("short", 0, 5), 1);
    events = drain();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, static_cast<uint32_t>(NUV_TEXTEDITING_EXT));
    EXPECT_EQ(std::string(events[0].editExt.text), long_text);
    EXPECT_EQ(events[0].editExt.start, 1);
    EXPECT_EQ(events[0].editExt.length, 2);
    // The receiver owns the text of an extended event and must release it with NUV_free, after its
    // last use.
    NUV_free(events[0].editExt.text);
    EXPECT_EQ(events[1].type, static_cast<uint32_t>(NUV_TEXTEDITING));
    EXPECT_STREQ(events[1].edit.text, "short");

    // A cut editing text keeps whole sequences.
    NUV_SetHint("NUV_IME_SUPPORT_EXTENDED_TEXT", "0");
    // Eleven three-byte characters make 33 bytes. A cut at 31 would split the eleventh, so ten
    // remain, which is the 30 expected below.
    std::string euros;
    for (int i = 0; i < 11; ++i) euros += "\xE2\x82\xAC";
    kb::send_editing_text(euros.c_str(), 0, 0);
    events = drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(std::strlen(events[0].edit.text), 30u);

    NUV_EventState(NUV_TEXTEDITING, NUV_DISABLE);
    EXPECT_EQ(kb::send_editing_text("x", 0, 1), 0);
    EXPECT_TRUE(drain().empty());
}

// Compares the encoder with iconv on fixed boundary values and 2000 random ones. About 94 percent
// of a uniform draw lies above 0xFFFF and needs four bytes, so the shorter lengths depend on the
// fixed list for their edges.
TEST(Utf8, EncoderMatchesIconvOnSeededCodePoints) {
    // Every run draws a new seed. The failure message prints it with the iteration, so a failing
    // run can be repeated by putting that seed here.
    const unsigned seed = std::random_device{}();
    std::mt19937 rng(seed);
    std::uniform_int_distribution<uint32_t> any(0, 0x10FFFF);
    // The first and last code point of each encoded length, from one byte (0 to 0x7F) to four
    // (0x10000 to 0x10FFFF).
    std::vector<uint32_t> points = {0, 0x7F, 0x80, 0x7FF, 0x800, 0xFFFF, 0x10000, 0x10FFFF};
    for (int i = 0; i < 2000; ++i) points.push_back(any(rng));
    for (size_t i = 0; i < points.size(); ++i) {
        const uint32_t cp = points[i];
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;  // iconv refuses surrogates
        // Four bytes hold the longest encoding. The string is built from the returned length, so
        // no terminator is expected.
        char out[4];
        const size_t n = kb::utf8_encode(cp, out);
        ASSERT_EQ(std::string(out, n), iconv_utf8(cp)) << "seed " << seed << " iteration " << i << " U+" << std::hex << cp;
    }
}

TEST(Utf8, BoundedCopy) {
    struct Case {
        std::string src;
        // Size of the destination including the terminator, so 3 leaves room for two bytes of
        // text.
        size_t dst_bytes;
        std::string want;
    };
    // When a sequence doesn't fit, the copy goes back to the byte before its lead. Five bytes of
    // space leave four for text, enough for "a" and three quarters of the emoji, so only "a"
    // stays; with six the whole text fits.
    const Case cases[] = {
        {"hello", 6, "hello"},
        {"hello", 3, "he"},
        {"hello", 1, ""},
        {"a\xF0\x9F\x98\x80", 5, "a"},   // 4-byte sequence straddles the end
        {"a\xF0\x9F\x98\x80", 6, "a\xF0\x9F\x98\x80"},
        {"\xE2\x82\xAC", 3, ""},        // the only sequence does not fit
        {"ab\xC3\xA9", 4, "ab"},         // the lead byte is the last byte taken
        {"\x80\x80\x80", 3, "\x80\x80"}, // no lead byte at all: plain bytes
    };
    for (const auto& c : cases) {
        char dst[16];
        // The filler isn't zero, so a terminator the copy failed to write shows up as extra Z
        // characters.
        std::memset(dst, 'Z', sizeof dst);
        const size_t n = kb::utf8_bounded_copy(dst, c.src.c_str(), c.dst_bytes);
        EXPECT_EQ(std::string(dst), c.want) << c.src << " into " << c.dst_bytes;
        // The returned length leaves out the terminator: "hello" into 3 bytes returns 2.
        EXPECT_EQ(n, c.want.size());
    }
    // With a size of zero there is no room even for a terminator, so not one byte may be written.
    char untouched = 'Q';
    EXPECT_EQ(kb::utf8_bounded_copy(&untouched, "abc", 0), 0u);
    EXPECT_EQ(untouched, 'Q');
}

struct NamedCode {
    int scancode;
    const char* name;
};

// Every named scancode, as the keyboard documentation lists it.
const NamedCode kScancodeNames[] = {
    {4, "A"}, {5, "B"}, {6, "C"}, {7, "D"}, {8, "E"}, {9, "F"}, {10, "G"}, {11, "H"}, {12, "I"},
    {13, "J"}, {14, "K"}, {15, "L"}, {16, "M"}, {17, "N"}, {18, "O"}, {19, "P"}, {20, "Q"},
    {21, "R"}, {22, "S"}, {23, "T"}, {24, "U"}, {25, "V"}, {26, "W"}, {27, "X"}, {28, "Y"},
    {29, "Z"}, {30, "1"}, {31, "2"}, {32, "3"}, {33, "4"}, {34, "5"}, {35, "6"}, {36, "7"},
    {37, "8"}, {38, "9"}, {39, "0"}, {40, "Return"}, {41, "Escape"}, {42, "Backspace"},
    {43, "Tab"}, {44, "Space"}, {45, "-"}, {46, "="}, {47, "["}, {48, "]"}, {49, "\\"},
    {50, "#"}, {51, ";"}, {52, "'"}, {53, "`"}, {54, ","}, {55, "."}, {56, "/"}, {57, "CapsLock"},
    {58, "F1"}, {59, "F2"}, {60, "F3"}, {61, "F4"}, {62, "F5"}, {63, "F6"}, {64, "F7"},
    {65, "F8"}, {66, "F9"}, {67, "F10"}, {68, "F11"}, {69, "F12"}, {70, "PrintScreen"},
    {71, "ScrollLock"}, {72, "Pause"}, {73, "Insert"}, {74, "Home"}, {75, "PageUp"}, {76, "Delete"},
    {77, "End"}, {78, "PageDown"}, {79, "Right"}, {80, "Left"}, {81, "Down"}, {82, "Up"},
    {83, "Numlock"}, {84, "Keypad /"}, {85, "Keypad *"}, {86, "Keypad -"}, {87, "Keypad +"},
    {88, "Keypad Enter"}, {89, "Keypad 1"}, {90, "Keypad 2"}, {91, "Keypad 3"}, {92, "Keypad 4"},
    {93, "Keypad 5"}, {94, "Keypad 6"}, {95, "Keypad 7"}, {96, "Keypad 8"}, {97, "Keypad 9"},
    {98, "Keypad 0"}, {99, "Keypad ."}, {101, "Application"}, {102, "Power"}, {103, "Keypad ="},
    {104, "F13"}, {105, "F14"}, {106, "F15"}, {107, "F16"}, {108, "F17"}, {109, "F18"},
    {110, "F19"}, {111, "F20"}, {112, "F21"}, {113, "F22"}, {114, "F23"}, {115, "F24"},
    {116, "Execute"}, {117, "Help"}, {118, "Menu"}, {119, "Select"}, {120, "Stop"}, {121, "Again"},
    {122, "Undo"}, {123, "Cut"}, {124, "Copy"}, {125, "Paste"}, {126, "Find"}, {127, "Mute"},
    {128, "VolumeUp"}, {129, "VolumeDown"}, {133, "Keypad ,"}, {134, "Keypad = (AS400)"},
    {153, "AltErase"}, {154, "SysReq"}, {155, "Cancel"}, {156, "Clear"}, {157, "Prior"},
    {158, "Return"}, {159, "Separator"}, {160, "Out"}, {161, "Oper"}, {162, "Clear / Again"},
    {163, "CrSel"}, {164, "ExSel"}, {176, "Keypad 00"}, {177, "Keypad 000"}, {178, "ThousandsSeparator"},
    {179, "DecimalSeparator"}, {180, "CurrencyUnit"}, {181, "CurrencySubUnit"}, {182, "Keypad ("},
    {183, "Keypad )"}, {184, "Keypad {"}, {185, "Keypad }"}, {186, "Keypad Tab"}, {187, "Keypad Backspace"},
    {188, "Keypad A"}, {189, "Keypad B"}, {190, "Keypad C"}, {191, "Keypad D"}, {192, "Keypad E"},
    {193, "Keypad F"}, {194, "Keypad XOR"}, {195, "Keypad ^"}, {196, "Keypad %"}, {197, "Keypad <"},
    {198, "Keypad >"}, {199, "Keypad &"}, {200, "Keypad &&"}, {201, "Keypad |"}, {202, "Keypad ||"},
    {203, "Keypad :"}, {204, "Keypad #"}, {205, "Keypad Space"}, {206, "Keypad @"}, {207, "Keypad !"},
    {208, "Keypad MemStore"}, {209, "Keypad MemRecall"}, {210, "Keypad MemClear"}, {211, "Keypad MemAdd"},
    {212, "Keypad MemSubtract"}, {213, "Keypad MemMultiply"}, {214, "Keypad MemDivide"},
    {215, "Keypad +/-"}, {216, "Keypad Clear"}, {217, "Keypad ClearEntry"}, {218, "Keypad Binary"},
    {219, "Keypad Octal"}, {220, "Keypad Decimal"}, {221, "Keypad Hexadecimal"}, {224, "Left Ctrl"},
    {225, "Left Shift"}, {226, "Left Alt"}, {227, "Left GUI"}, {228, "Right Ctrl"}, {229, "Right Shift"},
    {230, "Right Alt"}, {231, "Right GUI"}, {257, "ModeSwitch"}, {258, "AudioNext"}, {259, "AudioPrev"},
    {260, "AudioStop"}, {261, "AudioPlay"}, {262, "AudioMute"}, {263, "MediaSelect"}, {264, "WWW"},
    {265, "Mail"}, {266, "Calculator"}, {267, "Computer"}, {268, "AC Search"}, {269, "AC Home"},
    {270, "AC Back"}, {271, "AC Forward"}, {272, "AC Stop"}, {273, "AC Refresh"}, {274, "AC Bookmarks"},
    {275, "BrightnessDown"}, {276, "BrightnessUp"}, {277, "DisplaySwitch"}, {278, "KBDIllumToggle"},
    {279, "KBDIllumDown"}, {280, "KBDIllumUp"}, {281, "Eject"}, {282, "Sleep"}, {283, "App1"},
    {284, "App2"}, {285, "AudioRewind"}, {286, "AudioFastForward"}, {287, "SoftLeft"},
    {288, "SoftRight"}, {289, "Call"}, {290, "EndCall"},
};

using NamesTest = InputTest;

// Checks number to name and back for each table entry, then that the numbers outside the table
// have no name.
TEST_F(NamesTest, EveryScancodeNamedAndParsedBack) {
    // Marks the scancodes found in the table. The second loop takes the unmarked ones, such as 0,
    // 100 and 130, and expects an empty name for each.
    std::vector<bool> named(NUV_NUM_SCANCODES, false);
    for (const auto& entry : kScancodeNames) {
        named[entry.scancode] = true;
        const auto sc = static_cast<NUV_Scancode>(entry.scancode);
        EXPECT_STREQ(NUV_GetScancodeName(sc), entry.name) << entry.scancode;
        // 158 shares "Return" with 40; a name parses to its lowest scancode.
        const int want = entry.scancode == 158 ? 40 : entry.scancode;
        EXPECT_EQ(NUV_GetScancodeFromName(entry.name), want) << entry.name;
    }
    for (int sc = 0; sc < NUV_NUM_SCANCODES; ++sc) {
        if (!named[sc]) EXPECT_STREQ(NUV_GetScancodeName(static_cast<NUV_Scancode>(sc)), "") << sc;
    }
    // Lookup by name ignores case; the table spells these "Left Shift" and "Keypad @".
    EXPECT_EQ(NUV_GetScancodeFromName("left SHIFT"), NUV_SCANCODE_LSHIFT);
    EXPECT_EQ(NUV_GetScancodeFromName("keypad @"), 206);
}

// Goes from scancode to key code to name and back. The name is only required to be non-empty,
// since a key code has its own name that needn't match the scancode table.
TEST_F(NamesTest, EveryKeyCodeNamedAndParsedBack) {
    for (const auto& entry : kScancodeNames) {
        if (entry.scancode == 158) continue;  // its name belongs to Return (40)
        const NUV_Keycode key = NUV_GetKeyFromScancode(static_cast<NUV_Scancode>(entry.scancode));
        const std::string name = NUV_GetKeyName(key);
        EXPECT_FALSE(name.empty()) << entry.scancode;
        EXPECT_EQ(NUV_GetKeyFromName(name.c_str()), key) << entry.scancode << " " << name;
    }
}

TEST_F(NamesTest, KeyNames) {
    struct Case {
        NUV_Keycode key;
        const char* name;
    };
    // Key codes with 0x40000000 set carry a scancode in their low bits: 0x4000003A holds 58, which
    // is F1, and 0x40000064 holds 100, which has no name. Others are code points named by their
    // UTF-8 text, except control keys with a word of their own. Both cases of a letter give the
    // capital.
    const Case cases[] = {
        {'a', "A"}, {'z', "Z"}, {'A', "A"}, {'1', "1"}, {'\r', "Return"}, {0x1B, "Escape"},
        {'\b', "Backspace"}, {'\t', "Tab"}, {' ', "Space"}, {0x7F, "Delete"}, {0x4000003A, "F1"},
        {0x40000064, ""}, {0xE9, "\xC3\xA9"}, {0x20AC, "\xE2\x82\xAC"}, {0x1F600, "\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) EXPECT_STREQ(NUV_GetKeyName(c.key), c.name) << c.key;
    // Cleared first, so the message checked below must come from this lookup. 0x200 is 512, the
    // first scancode out of range.
    NUV_ClearError();
    EXPECT_STREQ(NUV_GetKeyName(0x40000200), "");
    EXPECT_STREQ(NUV_GetError(), "Parameter 'scancode' is invalid");
}

TEST_F(NamesTest, KeysFromNames) {
    struct Case {
        const char* name;
        NUV_Keycode key;
    };
    // A name of one character gives its code point, with letters in lower case, so 'A' doesn't
    // survive a trip through its name. Longer names are matched without regard to case: "left
    // ctrl" is scancode 224, or 0xE0. A character followed by another byte, or cut short, gives 0.
    const Case cases[] = {
        {"F1", 0x4000003A}, {"a", 'a'}, {"A", 'a'}, {"Return", '\r'}, {"left ctrl", 0x400000E0},
        {"\xC3\xA9", 0xE9}, {"\xE2\x82\xAC", 0x20AC}, {"\xF0\x9F\x98\x80", 0x1F600},
        {"\xC3\xA9x", 0}, {"\xE2\x82", 0}, {"\xF0\x9F\x98", 0}, {"", 0}, {nullptr, 0},
    };
    // Streaming a null C string is undefined, so the message substitutes a word for it.
    for (const auto& c : cases) EXPECT_EQ(NUV_GetKeyFromName(c.name), c.key) << (c.name ? c.name : "null");
    NUV_ClearError();
    EXPECT_EQ(NUV_GetKeyFromName("NoSuchKey"), 0);
    EXPECT_STREQ(NUV_GetError(), "Parameter 'name' is invalid");
}

TEST_F(NamesTest, BadScancodeLookups) {
    struct Case {
        const char* name;
    };
    // The cast gives the list a single element type; a bare nullptr beside string literals would
    // not compile here.
    for (const char* bad : {static_cast<const char*>(nullptr), "", "NoSuchKey"}) {
        // Cleared in every round, so each bad name has to set the message itself.
        NUV_ClearError();
        EXPECT_EQ(NUV_GetScancodeFromName(bad), NUV_SCANCODE_UNKNOWN);
        EXPECT_STREQ(NUV_GetError(), "Parameter 'name' is invalid");
    }
    // 512 is the first value past the end and -1 lies below the start. Unlike unnamed scancodes
    // within the range, these must also set an error.
    for (int sc : {512, 1000, -1}) {
        NUV_ClearError();
        EXPECT_STREQ(NUV_GetScancodeName(static_cast<NUV_Scancode>(sc)), "");
        EXPECT_STREQ(NUV_GetError(), "Parameter 'scancode' is invalid");
    }
}

TEST_F(NamesTest, DriversMayRenameScancodes) {
    // Static storage keeps the name valid even if its pointer is held beyond this test.
    static const char kRenamed[] = "Menu Key";
    // Taken before the renaming, as it is the only way back to the original text.
    const char* before = NUV_GetScancodeName(NUV_SCANCODE_MENU);
    kb::set_scancode_name(NUV_SCANCODE_MENU, kRenamed);
    EXPECT_STREQ(NUV_GetScancodeName(NUV_SCANCODE_MENU), "Menu Key");
    EXPECT_EQ(NUV_GetScancodeFromName("menu key"), NUV_SCANCODE_MENU);
    kb::set_scancode_name(static_cast<NUV_Scancode>(512), kRenamed);  // ignored
    // Put back because EveryScancodeNamedAndParsedBack expects "Menu" too, in whatever order the
    // tests run.
    kb::set_scancode_name(NUV_SCANCODE_MENU, before);
    EXPECT_STREQ(NUV_GetScancodeName(NUV_SCANCODE_MENU), "Menu");
}

}  // namespace
