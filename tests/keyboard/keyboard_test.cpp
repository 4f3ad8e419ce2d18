// Key producers driven through input sequences: each sequence with the
// events and the modifier state it must leave.
#include <cstring>

#include "keyboard/input_fixture.h"

namespace kb = nuv::keyboard;

namespace {

// kHw and kHwRaw make the same call; the second only marks steps whose scancode or state is
// deliberately invalid.
enum Op { kHw, kVirt, kAuto, kPump, kHwRaw };

// kAuto ignores state because that call is always a press, and kPump ignores both scancode and
// state.
struct Step {
    Op op;
    int scancode;
    int state;  // NUV_PRESSED / NUV_RELEASED, or any value for kHwRaw
};

// mod is the modifier state after the key itself has been applied. Pressing 225 reports the left
// shift bit already set, and releasing it reports the bit already gone.
struct Expected {
    uint32_t type;
    int scancode;
    int repeat;
    uint16_t mod;
};

// The event list is exhaustive: an extra event fails the case just as a missing one does. The name
// becomes part of the test name, so it must be unique and hold only letters, digits and
// underscores.
struct Sequence {
    const char* name;
    std::vector<Step> steps;
    std::vector<Expected> events;
    uint16_t final_mod;
};

constexpr int P = NUV_PRESSED, R = NUV_RELEASED;
constexpr uint32_t D = NUV_KEYDOWN, U = NUV_KEYUP;

// Sources are tracked per key. In the first sequence the second hardware press of 4 is a repeat,
// the virtual press adds no event because the key is already down, and the hardware release ends
// it, leaving the last virtual release nothing to do. Auto-release is gentler: with 41 held by
// hardware as well, the pump releases only 42, and 41 goes up on its hardware release. Lock keys
// flip their bit on press alone, so two full taps of 57 give CAPS, CAPS, 0, 0.
const Sequence kSequences[] = {
    {"HardwareRepeatThenVirtualIgnored",
     {{kHw, 4, P}, {kHw, 4, P}, {kVirt, 4, P}, {kHw, 4, R}, {kVirt, 4, R}},
     {{D, 4, 0, 0}, {D, 4, 1, 0}, {U, 4, 0, 0}},
     0},
    {"ReleaseOfKeyNotDown", {{kHw, 5, R}, {kVirt, 5, R}}, {}, 0},
    {"CapsLockToggles",
     {{kHw, 57, P}, {kHw, 57, R}, {kHw, 57, P}, {kHw, 57, R}},
     {{D, 57, 0, NUV_KEYMOD_CAPS}, {U, 57, 0, NUV_KEYMOD_CAPS}, {D, 57, 0, 0}, {U, 57, 0, 0}},
     0},
    {"NumAndScrollLockToggles",
     {{kHw, 83, P}, {kHw, 83, R}, {kHw, 71, P}, {kHw, 71, R}},
     {{D, 83, 0, NUV_KEYMOD_NUM},
      {U, 83, 0, NUV_KEYMOD_NUM},
      {D, 71, 0, NUV_KEYMOD_NUM | NUV_KEYMOD_SCROLL},
      {U, 71, 0, NUV_KEYMOD_NUM | NUV_KEYMOD_SCROLL}},
     NUV_KEYMOD_NUM | NUV_KEYMOD_SCROLL},
    {"ShiftsTrackedPerSide",
     {{kHw, 225, P}, {kHw, 229, P}, {kHw, 225, R}},
     {{D, 225, 0, NUV_KEYMOD_LSHIFT},
      {D, 229, 0, NUV_KEYMOD_LSHIFT | NUV_KEYMOD_RSHIFT},
      {U, 225, 0, NUV_KEYMOD_RSHIFT}},
     NUV_KEYMOD_RSHIFT},
    {"EveryModifierBit",
     {{kHw, 224, P}, {kHw, 228, P}, {kHw, 226, P}, {kHw, 230, P}, {kHw, 227, P}, {kHw, 231, P},
      {kHw, 257, P}},
     {{D, 224, 0, 0x0040},
      {D, 228, 0, 0x00C0},
      {D, 226, 0, 0x01C0},
      {D, 230, 0, 0x03C0},
      {D, 227, 0, 0x07C0},
      {D, 231, 0, 0x0FC0},
      {D, 257, 0, 0x4FC0}},
     0x4FC0},
    {"OutOfRangeScancodesAndStates",
     {{kHwRaw, 0, P}, {kHwRaw, 512, P}, {kHwRaw, -1, P}, {kHwRaw, 100000, P}, {kHwRaw, 4, 2},
      {kHwRaw, 4, 255}},
     {},
     0},
    {"AutoReleaseOnNextPump",
     {{kAuto, 40, P}, {kPump, 0, 0}, {kPump, 0, 0}},
     {{D, 40, 0, 0}, {U, 40, 0, 0}},
     0},
    {"AutoReleaseSparesKeysAlsoHeldByHardware",
     {{kHw, 41, P}, {kAuto, 41, P}, {kAuto, 42, P}, {kPump, 0, 0}, {kHw, 41, R}},
     {{D, 41, 0, 0}, {D, 42, 0, 0}, {U, 42, 0, 0}, {U, 41, 0, 0}},
     0},
    {"VirtualKeyRepeatsOnlyForItsOwnSource",
     {{kVirt, 6, P}, {kVirt, 6, P}, {kHw, 6, P}, {kHw, 6, R}},
     {{D, 6, 0, 0}, {D, 6, 1, 0}, {U, 6, 0, 0}},
     0},
};

class KeySequenceTest : public InputTest, public ::testing::WithParamInterface<Sequence> {};

TEST_P(KeySequenceTest, GivesEventsAndModifiers) {
    const Sequence& seq = GetParam();
    // Lock bits toggle from whatever is set, so the expected values hold only from a cleared
    // state.
    NUV_SetModState(0);
    for (const Step& s : seq.steps) {
        const auto sc = static_cast<NUV_Scancode>(s.scancode);
        // The narrowing keeps the invalid states 2 and 255 intact, so they reach the producer as
        // values that are neither pressed nor released.
        const auto st = static_cast<uint8_t>(s.state);
        switch (s.op) {
            case kHw:
            case kHwRaw: kb::send_key(st, sc); break;
            case kVirt: kb::send_virtual_key(st, sc); break;
            case kAuto: kb::send_auto_release_key(sc); break;
            // Pumping is what releases the auto-release keys. A second pump in a row must add
            // nothing, since the first has already let them go.
            case kPump: NUV_PumpEvents(); break;
        }
    }
    // Events are read once after all the steps, so the check covers their order across the whole
    // sequence.
    const auto events = drain();
    // Has to be fatal, because the loop below indexes seq.events by the number of events received.
    ASSERT_EQ(events.size(), seq.events.size());
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& want = seq.events[i];
        EXPECT_EQ(events[i].type, want.type);
        EXPECT_EQ(events[i].key.keysym.scancode, static_cast<uint32_t>(want.scancode));
        // The expected keycode comes from the current keymap, so the table needs to list scancodes
        // only.
        EXPECT_EQ(events[i].key.keysym.keycode, NUV_GetKeyFromScancode(static_cast<NUV_Scancode>(want.scancode)));
        EXPECT_EQ(events[i].key.repeat, want.repeat);
        EXPECT_EQ(events[i].key.state, want.type == D ? P : R);
        EXPECT_EQ(events[i].key.keysym.mod, want.mod);
    }
    EXPECT_EQ(NUV_GetModState(), seq.final_mod);
}

INSTANTIATE_TEST_SUITE_P(Keyboard, KeySequenceTest, ::testing::ValuesIn(kSequences),
                         [](const auto& info) { return std::string(info.param.name); });

using KeyboardTest = InputTest;

TEST_F(KeyboardTest, StateArrayFollowsKeysAndResetReleasesThem) {
    int numkeys = 0;
    // The pointer refers to the live state array. It is fetched once, and the later reads through
    // it see each change without another call.
    const uint8_t* keys = NUV_GetKeyboardState(&numkeys);
    EXPECT_EQ(numkeys, 512);
    EXPECT_EQ(NUV_GetKeyboardState(nullptr), keys);
    kb::send_key(NUV_PRESSED, NUV_SCANCODE_A);
    kb::send_virtual_key(NUV_PRESSED, NUV_SCANCODE_B);
    EXPECT_EQ(keys[NUV_SCANCODE_A], 1);
    EXPECT_EQ(keys[NUV_SCANCODE_B], 1);
    // Discards the two presses, so the count after the reset covers releases alone.
    drain();
    // Releases keys whatever source pressed them: A came from hardware and B was virtual, yet each
    // gets a key-up event.
    NUV_ResetKeyboard();
    EXPECT_EQ(keys[NUV_SCANCODE_A], 0);
    EXPECT_EQ(keys[NUV_SCANCODE_B], 0);
    const auto events = drain();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].key.keysym.scancode, static_cast<uint32_t>(NUV_SCANCODE_A));
    EXPECT_EQ(events[1].key.keysym.scancode, static_cast<uint32_t>(NUV_SCANCODE_B));
    EXPECT_EQ(events[1].type, static_cast<uint32_t>(NUV_KEYUP));
}

TEST_F(KeyboardTest, BadKeyInputLeavesQueueAndStateAlone) {
    // The two markers bracket the bad calls. Finding exactly two events, with codes 1 and 2,
    // proves that nothing was queued between them and that the earlier event was not lost.
    push_marker(1);
    kb::send_key(NUV_PRESSED, static_cast<NUV_Scancode>(512));
    kb::send_key(NUV_PRESSED, static_cast<NUV_Scancode>(-7));
    kb::send_virtual_key(3, NUV_SCANCODE_A);
    kb::send_auto_release_key(static_cast<NUV_Scancode>(0));
    kb::send_character_as_key(0x263A);
    // Without this pump, an auto-release key wrongly accepted above would not yet have had its
    // release attempted.
    NUV_PumpEvents();
    push_marker(2);
    const auto events = drain();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].user.code, 1);
    EXPECT_EQ(events[1].user.code, 2);
    const uint8_t* keys = NUV_GetKeyboardState(nullptr);
    for (int sc = 0; sc < NUV_NUM_SCANCODES; ++sc) ASSERT_EQ(keys[sc], 0) << sc;
}

TEST_F(KeyboardTest, GivenKeyCodeWinsOverKeymapAndDisabledTypesQueueNothing) {
    // The default keymap gives 'q' for this key, so seeing 'a' in the event shows that the
    // caller's keycode was used.
    EXPECT_EQ(kb::send_key_with_keycode(NUV_PRESSED, NUV_SCANCODE_Q, 'a'), 1);
    NUV_EventState(NUV_KEYUP, NUV_DISABLE);
    // Returns 0 because no event was queued, not because the release was refused; the state check
    // that follows tells the two apart.
    EXPECT_EQ(kb::send_key(NUV_RELEASED, NUV_SCANCODE_Q), 0);
    EXPECT_EQ(NUV_GetKeyboardState(nullptr)[NUV_SCANCODE_Q], 0) << "state changes even when not reported";
    const auto events = drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].key.keysym.keycode, 'a');
}

// The call returns 0 for typed and rejected characters alike, so only the events show what
// happened. A shifted character is wrapped in key 225: 'A' gives shift down, 4 down, 4 up, shift
// up. Codes with no entry, such as 1, and codes outside the table, such as 200 and -5, give no
// events at all.
TEST_F(KeyboardTest, CharactersTypedAsKeys) {
    struct Case {
        int code;
        std::vector<std::pair<uint32_t, int>> keys;
    };
    const Case cases[] = {
        {'A', {{D, 225}, {D, 4}, {U, 4}, {U, 225}}},
        {'`', {{D, 53}, {U, 53}}},
        {'~', {{D, 225}, {D, 53}, {U, 53}, {U, 225}}},
        {'@', {{D, 225}, {D, 31}, {U, 31}, {U, 225}}},
        {'\n', {{D, 40}, {U, 40}}},
        {127, {{D, 225}, {D, 42}, {U, 42}, {U, 225}}},
        {1, {}},
        {200, {}},
        {-5, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(kb::send_character_as_key(c.code), 0);
        const auto events = drain();
        ASSERT_EQ(events.size(), c.keys.size());
        for (size_t i = 0; i < events.size(); ++i) {
            EXPECT_EQ(events[i].type, c.keys[i].first);
            EXPECT_EQ(events[i].key.keysym.scancode, static_cast<uint32_t>(c.keys[i].second));
        }
    }
    // Each shift press was paired with a release, so no modifier is left behind by the typed
    // characters.
    EXPECT_EQ(NUV_GetModState(), 0);
}

// Cross-check of the character table against the default keymap: every
// unshifted printable character is typed with the key that produces it.
TEST_F(KeyboardTest, UnshiftedCharactersUseTheKeyThatProducesThem) {
    for (int c = 0x20; c < 0x7F; ++c) {
        kb::send_character_as_key(c);
        const auto events = drain();
        SCOPED_TRACE(c);
        ASSERT_FALSE(events.empty());
        // A plain character makes two events and a shifted one four. The character's own press is
        // therefore at index 0 or, after the shift press, at index 1.
        const bool shifted = events.size() == 4;
        const auto& press = events[shifted ? 1 : 0];
        const NUV_Keycode produced = press.key.keysym.keycode;
        if (!shifted) {
            EXPECT_EQ(produced, c);
        } else {
            // The keymap ignores shift, so 'A' (65) arrives as 'a' (97), which is 32 higher.
            // Shifted symbols have no such fixed offset and are only checked for belonging to the
            // set that needs shift.
            EXPECT_TRUE((c >= 'A' && c <= 'Z' && produced == c + 32) ||
                        std::strchr("!@#$%^&*()_+{}|:\"~<>?", c))
                << "shift used for " << static_cast<char>(c);
        }
    }
}

TEST_F(KeyboardTest, HardwareKeyPressedLastsWhileHeldAndBriefly) {
    EXPECT_FALSE(kb::hardware_key_pressed());
    kb::send_virtual_key(NUV_PRESSED, NUV_SCANCODE_C);
    EXPECT_FALSE(kb::hardware_key_pressed()) << "virtual keys are not hardware";
    kb::send_key(NUV_PRESSED, NUV_SCANCODE_D);
    // Moves far past the 250 ms window while the key is down, which shows that a held key counts
    // however long ago it was pressed.
    g_fake_ticks += 1000;
    NUV_PumpEvents();
    EXPECT_TRUE(kb::hardware_key_pressed()) << "held down";
    kb::send_key(NUV_RELEASED, NUV_SCANCODE_D);
    // The clock goes from 2000 to 2249. Measured from the press at 1000 the window would be long
    // over, so the release must have kept it open.
    g_fake_ticks += 249;
    NUV_PumpEvents();
    EXPECT_TRUE(kb::hardware_key_pressed());
    // At exactly 250 ms after the release the window is closed, so the limit itself is excluded.
    g_fake_ticks += 1;
    NUV_PumpEvents();
    EXPECT_FALSE(kb::hardware_key_pressed());
}

TEST_F(KeyboardTest, HardwareWindowSurvivesTickWrap) {
    g_fake_ticks = 0xFFFFFF00u;
    kb::send_key(NUV_PRESSED, NUV_SCANCODE_D);
    kb::send_key(NUV_RELEASED, NUV_SCANCODE_D);
    g_fake_ticks += 0x80;  // still below 250 ms across the wrap
    NUV_PumpEvents();
    EXPECT_TRUE(kb::hardware_key_pressed());
    // Takes the 32-bit clock from 0xFFFFFF80 through zero to 0x80. Unsigned subtraction from
    // 0xFFFFFF00 gives 0x180, or 384 ms, which is past the window. Comparing against a stored
    // deadline of 0xFFFFFFFA instead would keep the key looking recent.
    g_fake_ticks += 0x100;
    NUV_PumpEvents();
    EXPECT_FALSE(kb::hardware_key_pressed());
}

TEST_F(KeyboardTest, FocusChangesAndLossDropPressedKeys) {
    FakeWindow other;
    other.id = 9;
    kb::set_focus(window_.handle());
    EXPECT_EQ(NUV_GetKeyboardFocus(), window_.handle());
    kb::send_key(NUV_PRESSED, NUV_SCANCODE_E);
    // A full tap leaves the toggle on with the key itself up, so the later focus loss has one key
    // to release and one toggle to preserve.
    kb::send_key(NUV_PRESSED, NUV_SCANCODE_CAPSLOCK);
    kb::send_key(NUV_RELEASED, NUV_SCANCODE_CAPSLOCK);
    auto events = drain();
    ASSERT_EQ(events.size(), 3u);
    // The id is that of the focused window, read through the link.
    EXPECT_EQ(events[0].key.windowid, 7u);

    // Window to window: keys stay down, focus events go to both.
    kb::set_focus(other.handle());
    EXPECT_EQ(NUV_GetKeyboardState(nullptr)[NUV_SCANCODE_E], 1);
    EXPECT_TRUE(drain().empty());
    EXPECT_EQ(window_.window_events,
              (std::vector<uint8_t>{NUV_WINDOWEVENT_FOCUS_GAINED, NUV_WINDOWEVENT_FOCUS_LOST}));
    EXPECT_EQ(other.window_events, std::vector<uint8_t>{NUV_WINDOWEVENT_FOCUS_GAINED});

    // Focus to no window: every pressed key is released, toggles stay.
    kb::set_focus(nullptr);
    events = drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, static_cast<uint32_t>(NUV_KEYUP));
    EXPECT_EQ(events[0].key.keysym.scancode, static_cast<uint32_t>(NUV_SCANCODE_E));
    EXPECT_EQ(events[0].key.windowid, 9u) << "released while the old focus still holds";
    EXPECT_EQ(NUV_GetKeyboardState(nullptr)[NUV_SCANCODE_E], 0);
    EXPECT_EQ(NUV_GetModState(), NUV_KEYMOD_CAPS);
    EXPECT_EQ(other.window_events.back(), NUV_WINDOWEVENT_FOCUS_LOST);
    kb::send_key(NUV_PRESSED, NUV_SCANCODE_E);
    // With no focus the window id is 0. Using at() makes an empty queue throw and fail the test
    // instead of reading past the end.
    EXPECT_EQ(drain().at(0).key.windowid, 0u);
}

TEST_F(KeyboardTest, FocusStartsAndStopsTextInputOnlyWhenEnabled) {
    FakeWindow other;
    kb::set_focus(window_.handle());
    kb::set_focus(other.handle());
    EXPECT_EQ(g_fake_video.text_input_starts, 0);
    EXPECT_EQ(g_fake_video.text_input_stops, 0);
    NUV_EventState(NUV_TEXTINPUT, NUV_ENABLE);
    // Leaving one window and entering another counts as one stop and one start. Focus ends on the
    // fixture's window, which is still alive when TearDown stops the keyboard, unlike the local
    // one.
    kb::set_focus(window_.handle());
    EXPECT_EQ(g_fake_video.text_input_stops, 1);
    EXPECT_EQ(g_fake_video.text_input_starts, 1);
}

// Minimizing needs every condition at once: fullscreen, keyboard grabbed, either Alt held when Tab
// is pressed, and the hint not set to "0". The last three cases each take away one of them.
TEST_F(KeyboardTest, AltTabMinimizesGrabbedFullscreenWindow) {
    struct Case {
        uint32_t flags;
        const char* hint;
        int alt_scancode;
        int minimized;
    };
    const Case cases[] = {
        {nuv::kWindowFullscreen | nuv::kWindowKeyboardGrabbed, nullptr, NUV_SCANCODE_LALT, 1},
        {nuv::kWindowFullscreen | nuv::kWindowKeyboardGrabbed, nullptr, NUV_SCANCODE_RALT, 1},
        {nuv::kWindowFullscreen | nuv::kWindowKeyboardGrabbed, "0", NUV_SCANCODE_LALT, 0},
        {nuv::kWindowFullscreen, nullptr, NUV_SCANCODE_LALT, 0},
        {nuv::kWindowFullscreen | nuv::kWindowKeyboardGrabbed, nullptr, NUV_SCANCODE_LCTRL, 0},
    };
    for (const auto& c : cases) {
        FakeWindow w;
        w.flags = c.flags;
        NUV_SetHint("NUV_ALLOW_ALT_TAB_WHILE_GRABBED", c.hint);
        kb::set_focus(w.handle());
        kb::send_key(NUV_PRESSED, static_cast<NUV_Scancode>(c.alt_scancode));
        kb::send_key(NUV_PRESSED, NUV_SCANCODE_TAB);
        // Drops the focus before w goes out of scope, since the keyboard holds its address. It
        // also releases Alt and Tab, so the next case starts with no key held.
        kb::set_focus(nullptr);
        EXPECT_EQ(w.minimized, c.minimized) << c.flags << " " << (c.hint ? c.hint : "-") << " " << c.alt_scancode;
    }
}

TEST_F(KeyboardTest, KeymapDigitRowAndChangeEvent) {
    // A layout whose digit row produces symbols.
    const NUV_Keycode symbols[] = {'&', 0xE9, '"', '\'', '(', '-', 0xE8, '_', 0xE7, 0xE0};
    // Covers scancodes 30 to 39. As the row holds no digits, the symbols are replaced by '1' to
    // '9' for the first nine keys and '0' for the tenth, because the digit row ends with zero.
    kb::set_keymap(NUV_SCANCODE_1, symbols, 10, true);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(NUV_GetKeyFromScancode(static_cast<NUV_Scancode>(30 + i)), '1' + i);
    EXPECT_EQ(NUV_GetKeyFromScancode(NUV_SCANCODE_0), '0');
    // Digits are what the map already holds, so nothing changed.
    EXPECT_TRUE(drain().empty());

    const NUV_Keycode azerty_a = 'q';
    kb::set_keymap(NUV_SCANCODE_A, &azerty_a, 1, true);
    EXPECT_EQ(NUV_GetKeyFromScancode(NUV_SCANCODE_A), 'q');
    // Both A (4) and Q (20) now produce 'q', so the reverse lookup has two candidates.
    EXPECT_EQ(NUV_GetScancodeFromKey('q'), NUV_SCANCODE_A) << "lowest scancode wins";
    EXPECT_EQ(types(drain()), std::vector<uint32_t>{NUV_KEYMAPCHANGED});
    kb::set_keymap(NUV_SCANCODE_A, &azerty_a, 1, true);
    EXPECT_TRUE(drain().empty()) << "same map again";
    const NUV_Keycode b = 'z';
    // The last argument controls only the notification; the new mapping takes effect either way.
    kb::set_keymap(NUV_SCANCODE_B, &b, 1, false);
    EXPECT_EQ(NUV_GetKeyFromScancode(NUV_SCANCODE_B), 'z');
    EXPECT_TRUE(drain().empty()) << "no event asked for";

    // Out of range requests leave the map alone.
    kb::set_keymap(-1, &b, 1, true);
    // Two entries from 511 would end at 513, past the 512 slots. The request is refused as a
    // whole, so slot 511 stays 0 even though the first entry would have fitted.
    kb::set_keymap(511, symbols, 2, true);
    kb::set_keymap(0, nullptr, 3, true);
    EXPECT_TRUE(drain().empty());
    EXPECT_EQ(NUV_GetKeyFromScancode(static_cast<NUV_Scancode>(511)), 0);
}

// Keys that produce a character map to that character. The others listed with a keycode map to
// their scancode with 0x40000000 added, so 57 (0x39) becomes 0x40000039. Scancodes with no key
// give 0.
TEST_F(KeyboardTest, DefaultKeymap) {
    struct Case {
        int scancode;
        NUV_Keycode key;
    };
    const Case cases[] = {
        {4, 'a'}, {29, 'z'}, {30, '1'}, {38, '9'}, {39, '0'}, {40, '\r'}, {41, 0x1B}, {42, '\b'},
        {43, '\t'}, {44, ' '}, {45, '-'}, {49, '\\'}, {50, '#'}, {53, '`'}, {56, '/'}, {76, 0x7F},
        {57, 0x40000039}, {158, 0x4000009E}, {290, 0x40000122}, {100, 0}, {0, 0}, {300, 0}, {511, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NUV_GetKeyFromScancode(static_cast<NUV_Scancode>(c.scancode)), c.key) << c.scancode;
    // Clears any earlier message, so the text checked below can only come from the lookup of 512,
    // the first value past the end.
    NUV_ClearError();
    EXPECT_EQ(NUV_GetKeyFromScancode(static_cast<NUV_Scancode>(512)), 0);
    EXPECT_STREQ(NUV_GetError(), "Parameter 'scancode' is invalid");
    EXPECT_EQ(NUV_GetScancodeFromKey(0x12345), NUV_SCANCODE_UNKNOWN);
}

}  // namespace
