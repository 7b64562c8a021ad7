#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "gfx/canvas.h"
#include "platform/backend.h"
#include "ui/component.h"
#include "ui/form.h"

namespace ui {

class ApplicationAccessible;
class HintWindow;
class TTimer;

// The one application object: owns the forms and the message loop over a backend. The loop
// takes one event at a time and hands it to the form it is addressed to; every handler runs to
// its end. Handlers, idle work and timers run guarded: an error that reaches the guard ends the
// mouse capture, and unless it is EAbort is reported in a modal box captioned with the
// application title; then the loop goes on.
class TApplication : public TComponent {
  public:
    // `program_path` names the program file; the title is derived from it.
    explicit TApplication(platform::Backend& backend, const std::string& program_path = {});
    ~TApplication() override;

    platform::Backend& Backend() const { return backend_; }

    const std::string& Title() const { return title_; }
    void SetTitle(std::string title) { title_ = std::move(title); }

    // The program icon, given to every form's window.
    void SetIcon(const gfx::Image& icon);
    const std::optional<gfx::Image>& Icon() const { return icon_; }

    // Creates a form owned by the application: its constructor builds the design, then every
    // component is told loading has finished, OnCreate runs (guarded) and the hidden window is
    // made. The first form created is the main form. An error before OnCreate destroys the form
    // and propagates (a failed start).
    template <class T, class... Args>
    T* CreateForm(Args&&... args) {
        T* form = new T(this, std::forward<Args>(args)...);
        FinishForm(form);
        return form;
    }
    TForm* MainForm() const { return main_form_; }

    // Shows the main form and runs the loop until the application is terminated (the main form
    // closed, or the platform asked the program to quit) or the backend has no more input (only
    // a backend that never blocks, as in tests, runs dry).
    void Run();
    // Handles events and due timers until none is left or the application is terminated.
    void ProcessMessages();
    // Waits for one event (or the next timer) and handles it. Returns false when the backend
    // had nothing to give and no timer was due.
    bool HandleMessage();
    void Terminate() { terminated_ = true; }
    bool Terminated() const { return terminated_; }

    // Runs `action` guarded: an error is handled as HandleException does.
    template <class F>
    void Guarded(F&& action) {
        try {
            action();
        } catch (...) {
            HandleException(std::current_exception());
        }
    }
    // The guard's handling of an error.
    void HandleException(std::exception_ptr error);
    // The report of a running program's error: the modal box with the title as caption.
    void ShowException(const std::exception& error);

    // Called when a backend that never blocks (the headless one) has no more input; a handler
    // that queues more input keeps the loop going. Tests drive modal boxes with it.
    std::function<void()> OnInputExhausted;

    // --- modal windows ---
    // Shows `form` modal over `owner` (nullptr: over the whole program) and runs a nested loop
    // until its ModalResult is set, the application is terminated, or the backend runs dry
    // (then mrNone). Any other form of the program that gains the keyboard focus meanwhile (the
    // window manager's Alt+Tab, a click on its caption bar) passes it on to the box. The owner
    // gets the focus back afterwards.
    TModalResult RunModal(TForm& form, TForm* owner);
    // The innermost modal form, or nullptr.
    TForm* ModalForm() const { return modal_.empty() ? nullptr : modal_.back(); }
    // The form that takes input: the innermost modal one, else the main form.
    TForm* ActiveForm() const;

    // --- shortcut menus ---
    // Shows a shortcut menu's window, made by the caller, over `owner`. While it is open the
    // keyboard goes to it (the owner keeps the focus: a menu never takes it), and a press of a
    // mouse button on any other window, or the owner losing the focus to another program, closes
    // it without acting. One menu at a time: an open one is closed first.
    void OpenMenu(std::unique_ptr<TForm> menu, TForm* owner);
    // Closes the open menu, if any. Its window goes once the event being handled is done, so a
    // menu may close itself from its own handlers.
    void CloseMenu();
    TForm* MenuForm() const { return menu_.get(); }

    // --- hints ---
    bool ShowHint() const { return show_hint_; }
    void SetShowHint(bool on);
    int HintPause = 500;       // ms the pointer must rest on a control before its hint shows
    int HintHidePause = 2500;  // ms a hint stays
    // The hint window's text while one is shown.
    std::optional<std::string> ShownHint() const;
    // The hint's popup window while a hint is shown, else kNoWindow.
    platform::WindowId HintWindowHandle() const;
    void CancelHint();
    // The form saw the pointer over `control` (nullptr: off every control).
    void HintMouseMove(TControl* control, gfx::Point form_point);

    // --- accessibility ---
    // The root a screen reader reads: the windows shown and the hint.
    platform::a11y::Node& AccessibleRoot() const;
    // The hint's node while a hint shows, else nullptr.
    platform::a11y::Node* HintAccessible() const;
    // The window that has the keyboard, as the screen reader is told: set when a window that
    // takes the focus shows or gains it, cleared when it loses it or goes.
    TForm* ActiveWindow() const { return active_window_; }
    void WindowActivated(TForm* form);
    void WindowDeactivated(TForm* form);

    // --- bookkeeping for forms, controls and timers ---
    const std::vector<TForm*>& Forms() const { return forms_; }
    void FormCreated(TForm* form);
    void FormDestroyed(TForm* form);
    void ControlRemoved(TControl* control);
    void TimerCreated(TTimer* timer) { timers_.push_back(timer); }
    void TimerDestroyed(TTimer* timer);

  private:
    void FinishForm(TForm* form);
    // Dispatches one backend event to its form.
    void Dispatch(const platform::Event& event);
    std::optional<platform::TimePoint> NextDeadline() const;
    // Fires the timers whose deadline has passed; true when any did.
    bool FireDueTimers();
    void RepaintForms();
    TForm* FormOf(platform::WindowId window) const;
    void ShowHintNow();
    // Gives the keyboard focus to the innermost modal form, when it is shown.
    void PassFocusToModal();
    // Hands an event to the open menu or lets it close the menu; true when the event is used up.
    bool RouteToMenu(const platform::Event& event);
    // Destroys the windows of closed menus, unless an event is still being handled (a closed
    // menu's handler may be running below a nested loop).
    void DropClosedMenus();
    // Does what a screen reader asked of a node, if the node still lives and its window takes
    // input now.
    void DoAccessibleRequest(const platform::AccessibleRequestEvent& event);

    platform::Backend& backend_;
    std::string title_;
    std::optional<gfx::Image> icon_;
    TForm* main_form_ = nullptr;
    std::vector<TForm*> forms_;
    std::vector<TForm*> modal_;
    std::vector<TTimer*> timers_;
    std::set<TForm*> paint_failed_;  // forms whose last paint failed (and was reported)
    bool terminated_ = false;
    int reporting_ = 0;  // error reports open, one inside the other
    static constexpr int kMaxNestedReports = 3;
    bool show_hint_ = true;

    std::unique_ptr<TForm> menu_;
    TForm* menu_owner_ = nullptr;
    std::vector<std::unique_ptr<TForm>> closed_menus_;  // destroyed after the current event
    // The menu's owner lost the keyboard focus; unless the focus comes back to the owner or the
    // menu before the events run out, the menu closes.
    bool menu_focus_lost_ = false;
    int dispatching_ = 0;  // events being handled, one inside the other (modal loops)

    std::unique_ptr<ApplicationAccessible> accessible_root_;
    TForm* active_window_ = nullptr;

    std::unique_ptr<HintWindow> hint_window_;
    TControl* hint_control_ = nullptr;
    TTimer* hint_show_timer_ = nullptr;
    TTimer* hint_hide_timer_ = nullptr;
    gfx::Point hint_point_;  // desktop position of the pointer when the hint was asked for
};

// The application object of the running program, or nullptr before it exists.
TApplication* Application();

// The start-up report: a modal box without owner, captioned "Application Error", with the
// error icon, an OK button and the text describing the error and where it was raised. The
// program exits with code 1 afterwards.
void ShowStartupError(TApplication& application, const std::exception& error);

}  // namespace ui
