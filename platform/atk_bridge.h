#pragma once

// The accessibility layer of the real backend: every node a screen reader asks about is wrapped
// in an ATK object, and ATK's AT-SPI bridge serves them over the accessibility bus, the stack
// Orca reads. GLib and ATK stay inside this file's implementation.
//
// The bridge answers on GLib's default main context, which the backend's wait serves together
// with the window system (`wait`). A screen reader's requests (do an action, take the focus,
// change a text) are handed to `post` as events, never done inside its call.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/accessible.h"
#include "platform/event.h"

namespace platform {

// A key as the X server reported it, for the screen reader's key listeners.
struct RawKey {
    bool press = true;
    unsigned state = 0;      // X modifier mask
    unsigned keysym = 0;     // X keysym
    unsigned keycode = 0;    // hardware key code
    std::uint32_t time = 0;  // X server time, milliseconds
    std::string text;        // what the key types, UTF-8 (may be empty)
};

// The session bus's address: the environment's, else the user session's socket; empty when there
// is none, and then nothing may start one for us (libdbus would launch a bus that outlives the
// program).
std::string session_bus_address();
// The address that tells libdbus and GLib there is no session bus, so neither launches one.
inline constexpr const char* kNoSessionBus = "disabled:";

class AtkBridge : public a11y::Layer {
  public:
    // Whether assistive technology wants the program's accessible tree: NO_AT_BRIDGE is not
    // set, a session bus is there (never started for us), and the accessibility bus says a
    // screen reader or another assistive tool is on.
    static bool wanted();

    // Starts nothing yet: the bridge registers the application once the root is set. Installs
    // itself as the accessibility layer.
    explicit AtkBridge(std::function<void(Event)> post);
    ~AtkBridge() override;
    AtkBridge(const AtkBridge&) = delete;
    AtkBridge& operator=(const AtkBridge&) = delete;

    // Offers a key to the screen reader's listeners first; true when one took it, and then it
    // must not reach the window.
    bool key_event(const RawKey& key);

    // Waits until `fd` is readable, `timeout_ms` have passed (-1: no limit) or GLib has work,
    // and does GLib's work (the screen reader's calls). One poll over both.
    void wait(int fd, int timeout_ms);
    // Does GLib's work that is due, without waiting.
    void dispatch_pending();

    // --- a11y::Layer ---
    void set_root(a11y::Node* root) override;
    void focus(a11y::Node& node) override;
    void state_changed(a11y::Node& node, a11y::State state, bool on) override;
    void name_changed(a11y::Node& node) override;
    void text_inserted(a11y::Node& node, int offset, std::u32string_view text) override;
    void text_removed(a11y::Node& node, int offset, std::u32string_view text) override;
    void caret_moved(a11y::Node& node, int offset) override;
    void text_selection_changed(a11y::Node& node) override;
    void active_descendant(a11y::Node& node, a11y::Node& cell) override;
    void value_changed(a11y::Node& node) override;
    void children_changed(a11y::Node& node, a11y::Node& child, bool added) override;
    void window(a11y::Node& node, a11y::WindowEvent event) override;
    void announce(a11y::Node& source, std::string_view text) override;
    void destroyed(a11y::Node& node) override;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
