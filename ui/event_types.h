#pragma once

// The shapes of the events controls raise, as the window's handlers expect them.

#include <cstdint>
#include <functional>

#include "platform/event.h"
#include "ui/forward.h"

namespace ui {

// Modifier keys and mouse buttons held during an input event. ssAlt is the left Alt only; the
// right Alt (AltGr) types Polish letters and is not a modifier here.
enum TShiftFlag : std::uint8_t {
    ssShift = 1 << 0,
    ssAlt = 1 << 1,
    ssCtrl = 1 << 2,
    ssLeft = 1 << 3,
    ssRight = 1 << 4,
    ssMiddle = 1 << 5,
    ssDouble = 1 << 6,
};

class TShiftState {
  public:
    constexpr TShiftState() = default;
    constexpr TShiftState(TShiftFlag flag) : bits_(flag) {}
    constexpr TShiftState(std::initializer_list<TShiftFlag> flags) {
        for (auto f : flags) bits_ |= f;
    }

    constexpr bool Contains(TShiftFlag flag) const { return (bits_ & flag) != 0; }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr TShiftState& operator|=(TShiftState other) {
        bits_ |= other.bits_;
        return *this;
    }
    constexpr TShiftState operator|(TShiftState other) const { return other |= *this; }
    // Only the keyboard modifiers (Shift, Alt, Ctrl).
    constexpr TShiftState Keys() const { return FromBits(bits_ & (ssShift | ssAlt | ssCtrl)); }

    friend constexpr bool operator==(TShiftState, TShiftState) = default;

  private:
    static constexpr TShiftState FromBits(std::uint8_t bits) {
        TShiftState s;
        s.bits_ = bits;
        return s;
    }
    std::uint8_t bits_ = 0;
};

TShiftState ShiftStateOf(const platform::KeyModifiers& modifiers);
TShiftState ShiftStateOf(const platform::KeyModifiers& modifiers,
                         const platform::MouseButtons& buttons);

enum TMouseButton : std::uint8_t { mbLeft, mbRight, mbMiddle };

TMouseButton MouseButtonOf(platform::MouseButton button);

// Plain notification: the control that raised it.
using TNotifyEvent = std::function<void(TObject* Sender)>;
// Key went down or up: the virtual key code, which a handler sets to 0 to swallow the key.
using TKeyEvent = std::function<void(TObject* Sender, std::uint16_t& Key, TShiftState Shift)>;
// A character was typed; a handler sets it to 0 to swallow it or replaces it.
using TKeyPressEvent = std::function<void(TObject* Sender, char32_t& Key)>;
using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;

}  // namespace ui
