#pragma once

// What the window manager is told about our windows, and the states it may not keep them in.
// Only the X11 video driver has a window manager to talk to; with any other driver (the
// headless ones of the tests) these do nothing.

#include "platform/backend.h"

struct SDL_Window;
union SDL_Event;

namespace platform {

// Before a window is first shown: the Motif hints tell the window manager which functions and
// frame buttons the window has. The main window may be moved, minimised and closed; message
// boxes only moved and closed; neither is ever resized, maximised or made full-screen. A box
// over another window (WindowKind::Dialog) is also typed as a dialog.
void tell_window_manager(SDL_Window* window, WindowKind kind);

// Whether an event (a system event of the X11 driver) says that the window manager changed the
// state list of this window.
bool is_state_change(const SDL_Event& event, SDL_Window* window);

// Asks the window manager to take back a full-screen or maximised state it put the window in
// anyway (not every window manager honours the hints for these); it then puts the window back
// where it was, at its size.
void drop_forbidden_states(SDL_Window* window);

// Whether the window is unmapped (a window manager unmaps a window it minimises; it may report
// the minimised state a moment before).
bool is_unmapped(SDL_Window* window);
// Brings back a window the window manager minimised although it may not be (a message box; some
// window managers take the box's owner along, which comes back with it). Only an unmapped
// window is brought back by this.
void restore_window(SDL_Window* window);

}  // namespace platform
