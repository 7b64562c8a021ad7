/*
 * Turns the platform's modifier and button state into TShiftState flags, and its mouse button into
 * TMouseButton, for the events controls raise.
 */
#include "ui/event_types.h"

namespace ui {

TShiftState ShiftStateOf(const platform::KeyModifiers& modifiers) {
    TShiftState s;
    if (modifiers.shift) s |= ssShift;
    if (modifiers.ctrl) s |= ssCtrl;
    if (modifiers.alt) s |= ssAlt;
    return s;
}

TShiftState ShiftStateOf(const platform::KeyModifiers& modifiers,
                         const platform::MouseButtons& buttons) {
    // Keyboard modifiers first, then the held buttons are added as ssLeft, ssRight and ssMiddle.
    TShiftState s = ShiftStateOf(modifiers);
    if (buttons.left) s |= ssLeft;
    if (buttons.right) s |= ssRight;
    if (buttons.middle) s |= ssMiddle;
    return s;
}

TMouseButton MouseButtonOf(platform::MouseButton button) {
    switch (button) {
        case platform::MouseButton::Right:
            return mbRight;
        case platform::MouseButton::Middle:
            return mbMiddle;
        case platform::MouseButton::Left:
            break;
    }
    // Left falls through to here, as does any value outside the three listed.
    return mbLeft;
}

}  // namespace ui
