/*
 * Implements the top-level window: it owns a backend window and a canvas, keeps the focused
 * control (active_), the control holding the mouse (capture_) and the one under the pointer
 * (hover_), and routes platform events to them. Focus changes always pass through FocusControl,
 * which runs the old control's DoExit before the new one's DoEnter. The backend window is made
 * lazily on first show, remade when the size changes, and destroyed after the form's components.
 * Forms register with the application when made and unregister when destroyed; a modal form blocks
 * input to the others.
 */
#include "ui/form.h"

#include "base/utf8.h"
#include "ui/application.h"
#include "ui/button.h"

namespace ui {

namespace {

// crDefault, crArrow and any shape not listed become the arrow.
platform::CursorShape ShapeOf(TCursor cursor) {
    switch (cursor) {
        case crIBeam:
            return platform::CursorShape::IBeam;
        case crHourGlass:
            return platform::CursorShape::Hourglass;
        case crHandPoint:
            return platform::CursorShape::HandPoint;
        case crSizeWE:
            return platform::CursorShape::SizeWE;
        case crSizeNS:
            return platform::CursorShape::SizeNS;
        case crSizeAll:
            return platform::CursorShape::SizeAll;
        case crDefault:
        case crArrow:
            break;
    }
    return platform::CursorShape::Arrow;
}

std::uint8_t ButtonBit(platform::MouseButton b) {
    // One bit per button by its enum value, collected in held_buttons_ to know when every button
    // is up.
    return static_cast<std::uint8_t>(1u << static_cast<int>(b));
}

TShiftState ButtonShift(platform::MouseButton b) {
    switch (b) {
        case platform::MouseButton::Right:
            return ssRight;
        case platform::MouseButton::Middle:
            return ssMiddle;
        case platform::MouseButton::Left:
            break;
    }
    return ssLeft;
}

// The character an Alt+key combination stands for: its letter or digit.
char32_t AcceleratorCharOf(platform::VirtualKey key) {
    // Letter keys give lower-case letters, so Alt+A offers 'a'; any other key gives 0, which
    // OfferAccelerator rejects.
    if (key >= 'A' && key <= 'Z') return static_cast<char32_t>(key - 'A' + 'a');
    if (key >= '0' && key <= '9') return static_cast<char32_t>(key);
    return 0;
}

}  // namespace

TForm::TForm(TComponent* AOwner, platform::WindowKind kind) : TWinControl(AOwner), kind_(kind) {
    SetParentFont(false);
    SetParentColor(false);
    SetColor(gfx::clBtnFace);
    SetVisible(false);
    SetBounds(0, 0, 320, 240);
    // The form starts hidden at 320 by 240 with its own font and colour; it is told to the
    // application only if one exists.
    if (auto* app = Application()) app->FormCreated(this);
}

TForm::~TForm() {
    // The design goes first, while the form is still whole: its controls unhook from it.
    DestroyComponents();
    // The backend window goes after the components and before the application forgets the form.
    DestroyHandle();
    if (auto* app = Application()) app->FormDestroyed(this);
}

bool TForm::IsInside(const TControl* control, const TControl* container) {
    // Walks up from control through its parents; null control gives false.
    for (const TControl* c = control; c; c = c->Parent())
        if (c == container) return true;
    return false;
}

void TForm::SetActiveControl(TWinControl* control) {
    // Before the form is shown (or for null) the choice is only remembered; once shown it goes
    // through FocusControl so exit and enter handlers run.
    if (!shown_ || !control) {
        active_ = control;
        return;
    }
    FocusControl(control, FocusReason::Program);
}

bool TForm::FocusControl(TWinControl* control, FocusReason reason) {
    // Controls of another form are refused; before the form is shown the control is only recorded,
    // without CanFocus or enter/exit calls.
    if (!control || control->ParentForm() != this) return false;
    if (!shown_) {
        active_ = control;
        return true;
    }
    if (!control->CanFocus()) return false;
    if (control == active_) return true;
    if (TWinControl* old = active_) {
        old->DoExit();  // may raise: the focus then stays where it was
        // If the exit handler focused something itself, the result is whether that is the control
        // asked for.
        if (active_ != old) return active_ == control;  // the exit handler moved it itself
    }
    // active_ is set before the screen reader and DoEnter are told, so the enter handler already
    // sees the new focus.
    active_ = control;
    MarkDirty();
    if (WindowActive()) platform::a11y::notify_focus(*control);
    control->DoEnter(reason);
    return true;
}

TWinControl* TForm::FindNextControl(TWinControl* from, bool forward) const {
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    const int n = static_cast<int>(list.size());
    if (n == 0) return nullptr;
    // Starting from an unlisted control (or null), the first step lands on list[0] going forward
    // or on the last entry going back.
    int start = forward ? n - 1 : 0;  // so that the first step lands on the first (last) one
    for (int i = 0; i < n; ++i)
        if (list[i] == from) start = i;
    for (int k = 1; k <= n; ++k) {
        // Wraps both ways: with 4 entries, start 0 and going back, k=1 gives ((0-1)%4+4)%4 = 3.
        const int i = ((start + (forward ? k : -k)) % n + n) % n;
        TWinControl* c = list[i];
        if (c->TabStop() && c->CanFocus()) return c;
    }
    return nullptr;
}

void TForm::SelectNext(TWinControl* from, bool forward) {
    if (TWinControl* next = FindNextControl(from, forward))
        FocusControl(next, FocusReason::Keyboard);
}

void TForm::SelectFirst() {
    if (TWinControl* first = FindNextControl(nullptr, true))
        FocusControl(first, FocusReason::Program);
}

void TForm::CreateHandle() {
    if (HandleAllocated()) return;
    TApplication* app = Application();
    if (!app) return;
    // The size the window was made with is kept so BoundsChanged can tell when a new window is
    // needed.
    handle_ = app->Backend().create_window({Caption(), Width(), Height(), kind_});
    handle_size_ = {Width(), Height()};
    if (app->Icon()) app->Backend().set_icon(handle_, app->Icon()->view());
}

void TForm::DestroyHandle() {
    if (!HandleAllocated()) return;
    if (auto* app = Application()) app->Backend().destroy_window(handle_);
    handle_ = platform::kNoWindow;
    // A destroyed window also means the form is no longer shown.
    shown_ = false;
}

void TForm::ShowForm() {
    if (shown_) return;
    CreateHandle();
    TApplication* app = Application();
    if (!app || !HandleAllocated()) return;
    shown_ = true;
    SetVisible(true);
    app->Backend().show_window(handle_);
    // Focus is set up only on the very first show; later shows keep whatever active_ holds.
    const bool first = !shown_before_;
    shown_before_ = true;
    MarkDirty();
    if (first) {
        if (active_ && active_->CanFocus()) {
            TWinControl* c = active_;
            // Cleared first so FocusControl does not return early for control == active_ and does
            // not call DoExit on a control that never entered.
            active_ = nullptr;
            FocusControl(c, FocusReason::Program);
        } else {
            active_ = nullptr;
            SelectFirst();
        }
    }
    platform::a11y::notify_children(app->AccessibleRoot(), *this, true);
    platform::a11y::notify_window(*this, platform::a11y::WindowEvent::Create);
    // The backend gives the focus to a window of such a kind as it shows.
    if (platform::takes_focus(kind_)) app->WindowActivated(this);
    // OnShow runs before OnActivate, both after the focus and screen reader are set up.
    if (OnShow) OnShow(this);
    if (OnActivate) OnActivate(this);
    Repaint();
}

void TForm::HideForm() {
    if (!shown_) return;
    shown_ = false;
    SetVisible(false);
    if (auto* app = Application()) {
        // Deactivation and the screen reader's notices come before the backend window is hidden.
        app->WindowDeactivated(this);
        platform::a11y::notify_window(*this, platform::a11y::WindowEvent::Destroy);
        platform::a11y::notify_children(app->AccessibleRoot(), *this, false);
        if (HandleAllocated()) app->Backend().hide_window(handle_);
    }
}

void TForm::VisibleChanged() {
    // A form's visibility is its window's: Show() and Hide() show and hide the window.
    Invalidate();
    if (Visible() && !shown_) ShowForm();
    if (!Visible() && shown_) HideForm();
}

void TForm::Close() {
    TApplication* app = Application();
    bool can_close = true;
    if (OnCloseQuery) OnCloseQuery(this, can_close);
    if (!can_close) return;
    // Noted before OnClose so a handler that changes the modal state does not change what this
    // close does.
    const bool modal = app && app->ModalForm() == this;
    TCloseAction action = caHide;
    if (OnClose) OnClose(this, action);
    // caNone stops the close; any other action goes on below.
    if (action == caNone) return;
    if (modal) {
        // A modal form is not hidden here; it only gains mrCancel when no result was set, which
        // ends its modal run.
        if (modal_result_ == mrNone) modal_result_ = mrCancel;
        return;
    }
    if (app && app->MainForm() == this) {
        // Closing the main form ends the application instead of hiding the form.
        app->Terminate();
        return;
    }
    HideForm();
}

void TForm::DoCreate() {
    TApplication* app = Application();
    if (!OnCreate) return;
    if (app)
        app->Guarded([&] { OnCreate(this); });
    else
        OnCreate(this);
}

void TForm::Repaint() {
    if (!HandleAllocated()) return;
    if (canvas_.width() != Width() || canvas_.height() != Height())
        canvas_.resize(std::max(Width(), 1), std::max(Height(), 1), Color());
    // Cleared first: a paint that fails is reported once, not again on every turn of the loop.
    dirty_ = false;
    PaintControl(canvas_);
    if (auto* app = Application()) app->Backend().present(handle_, canvas_.view());
}

void TForm::Paint(gfx::Canvas& canvas) {
    canvas.fill_rect(ClientRect(), Color());
}

void TForm::BoundsChanged() {
    MarkDirty();
    // Windows of the backend keep the client size they were made with: a new size needs a new
    // window (sizes are set while the design is built, so this is rare).
    if (!HandleAllocated() || (Width() == handle_size_.width && Height() == handle_size_.height))
        return;
    TApplication* app = Application();
    if (!app) return;
    // Remembered before the old window goes, since a new window starts hidden.
    const bool was_shown = shown_;
    app->Backend().destroy_window(handle_);
    handle_ = platform::kNoWindow;
    CreateHandle();
    if (was_shown) app->Backend().show_window(handle_);
}

void TForm::CaptionChanged() {
    if (auto* app = Application(); app && HandleAllocated())
        app->Backend().set_title(handle_, Caption());
}

bool TForm::WindowActive() const {
    const TApplication* app = Application();
    return app && app->ActiveWindow() == this;
}

platform::a11y::Role TForm::DefaultAccessibleRole() const {
    using platform::a11y::Role;
    switch (kind_) {
        case platform::WindowKind::Main:
            return Role::Frame;
        case platform::WindowKind::Dialog:
        case platform::WindowKind::StandaloneDialog:
            return Role::Dialog;
        case platform::WindowKind::Popup:
            // A popup window is reported as a tooltip.
            return Role::ToolTip;
        case platform::WindowKind::Menu:
            return Role::Menu;
    }
    return Role::Frame;
}

platform::a11y::StateSet TForm::accessible_states() const {
    using platform::a11y::State;
    platform::a11y::StateSet states = TWinControl::accessible_states();
    // The form itself never takes the focus; its controls do.
    states.set(State::Focusable, false);
    if (WindowActive()) states.set(State::Active);
    if (const TApplication* app = Application(); app && app->ModalForm() == this)
        states.set(State::Modal);
    return states;
}

platform::a11y::Node* TForm::accessible_parent() const {
    const TApplication* app = Application();
    return app ? &app->AccessibleRoot() : nullptr;
}

std::uint32_t TForm::accessible_parts() const {
    return platform::a11y::kWindow;
}

bool TForm::AcceptsInput() const {
    const TApplication* app = Application();
    // Without an application or a modal form every form accepts input; with one, only the modal
    // form does.
    return !app || !app->ModalForm() || app->ModalForm() == this;
}

void TForm::ForgetControl(TControl* control) {
    // Clears references without calling the controls, unlike ReleaseControl.
    if (IsInside(active_, control)) active_ = nullptr;
    if (IsInside(capture_, control)) capture_ = nullptr;
    if (IsInside(hover_, control)) hover_ = nullptr;
}

void TForm::ReleaseControl(TControl* control) {
    // Ends capture through CancelCapture and sends MouseLeave, so the control gets to clean up.
    if (IsInside(capture_, control)) CancelCapture();
    if (IsInside(hover_, control)) {
        TControl* old = hover_;
        // hover_ is cleared before MouseLeave so that handler never sees itself as hovered.
        hover_ = nullptr;
        old->MouseLeave();
    }
    if (IsInside(active_, control)) active_ = nullptr;
}

void TForm::CancelCapture() {
    TControl* c = capture_;
    // Capture and held buttons are cleared before CancelMode so the control sees it no longer
    // holds the mouse.
    capture_ = nullptr;
    held_buttons_ = 0;
    if (c) c->CancelMode();
}

void TForm::ScaleToTextHeight() {
    const int design_text_height = design_text_height_;
    const int measured = gfx::text_height(Font());
    if (measured == design_text_height || measured <= 0) return;
    // Controls and font scale by measured/design: a design height of 13 measured at 16 grows
    // everything by 16/13; a measured height of 0 or less leaves all as is.
    for (int i = 0; i < ControlCount(); ++i) Controls(i)->ScaleBy(measured, design_text_height);
    TFont f = Font();
    f.height = ScaleValue(f.height, measured, design_text_height);
    SetFont(f);
    AlignControls();
    // Later calls do nothing until the measured text height changes again.
    design_text_height_ = measured;  // scaled once
}

bool TForm::OfferAccelerator(char32_t ch) {
    // Character 0 is never offered.
    return ch != 0 && DialogChar(ch);
}

// --- input ---

void TForm::DispatchEvent(const platform::Event& event) {
    if (std::holds_alternative<platform::ExposeEvent>(event)) {
        // Expose and focus events pass even while a modal box blocks input.
        MarkDirty();
        return;
    }
    if (const auto* e = std::get_if<platform::FocusEvent>(&event)) {
        MarkDirty();
        if (!e->gained) CancelCapture();
        if (auto* app = Application(); app && shown_) {
            // Activation follows focus only for a shown form; losing the focus also ends any mouse
            // capture.
            if (e->gained && platform::takes_focus(kind_)) app->WindowActivated(this);
            if (!e->gained) app->WindowDeactivated(this);
        }
        return;
    }
    if (!AcceptsInput()) return;  // a modal box is above this form
    std::visit(
        [this](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, platform::KeyEvent>) {
                HandleKey(e);
            } else if constexpr (std::is_same_v<E, platform::TextEvent>) {
                HandleText(e);
            } else if constexpr (std::is_same_v<E, platform::MouseButtonEvent>) {
                HandleMouseButton(e);
            } else if constexpr (std::is_same_v<E, platform::MouseMoveEvent>) {
                HandleMouseMove(e);
            } else if constexpr (std::is_same_v<E, platform::MouseWheelEvent>) {
                if (auto* app = Application()) app->CancelHint();
                // To the control under the pointer, else up through its parents.
                const TShiftState shift = ShiftStateOf(e.modifiers);
                for (TControl* c = hover_; c; c = c->Parent())
                    if (c->MouseWheel(shift, e.delta)) break;
            } else if constexpr (std::is_same_v<E, platform::MouseLeaveEvent>) {
                UpdateHover(nullptr);
                if (auto* app = Application()) app->HintMouseMove(nullptr, {});
            } else if constexpr (std::is_same_v<E, platform::CloseRequestEvent>) {
                Close();
            }
        },
        event);
}

void TForm::HandleKey(const platform::KeyEvent& event) {
    TApplication* app = Application();
    // Keys go to the focused control, or to the form itself when none can take them.
    TWinControl* target = active_ && active_->CanFocus() ? active_ : this;
    const TShiftState shift = ShiftStateOf(event.modifiers);
    std::uint16_t key = event.key;
    if (!event.down) {
        // Key releases skip all the Tab, dialog-key and accelerator handling.
        target->KeyUp(key, shift);
        return;
    }
    if (app) app->CancelHint();

    // Tab walks the tab order; a control that keeps Tab for itself is left with Ctrl+Tab, as
    // the standard controls that take Tab are, so the keyboard alone can always leave it.
    if (key == platform::VK_TAB && !shift.Contains(ssAlt) &&
        shift.Contains(ssCtrl) == target->WantsTab()) {
        // Without a focused control, FindNextControl starts at the first (or, with Shift, the
        // last) tab stop.
        SelectNext(active_, !shift.Contains(ssShift));
        return;
    }
    if ((key == platform::VK_RETURN || key == platform::VK_ESCAPE) && !target->WantsReturns() &&
        shift.Keys().Empty() && DialogKey(key))
        return;

    target->KeyDown(key, shift);
    // A handler that moved the focus (or closed things) has taken the key.
    if (key == 0 || (target != this && active_ != target)) return;
    target->DefaultKeyDown(key, shift);
    if (target != this && active_ != target) return;

    if (shift.Contains(ssAlt)) {
        // Any Alt combination ends here; Alt+Space is not offered as an accelerator.
        if (key != platform::VK_SPACE) OfferAccelerator(AcceleratorCharOf(key));
        return;
    }
    // The keys that also type a control character.
    if (!shift.Contains(ssCtrl)) {
        if (key == platform::VK_RETURN) DeliverChar(target, U'\r');
        if (key == platform::VK_ESCAPE) DeliverChar(target, U'\x1b');
        if (key == platform::VK_BACK) DeliverChar(target, U'\b');
    }
}

void TForm::DeliverChar(TWinControl* target, char32_t ch) {
    target->KeyPress(ch);
    // A KeyPress handler may swallow the character by setting it to 0 or move the focus; either
    // stops the default handling.
    if (ch != 0 && (target == this || active_ == target)) target->DefaultKeyPress(ch);
}

void TForm::HandleText(const platform::TextEvent& event) {
    if (auto* app = Application()) app->CancelHint();
    for (char32_t ch : base::utf8::decode(event.text)) {
        // The target is found again for each character, since the previous one may have moved the
        // focus.
        TWinControl* target = active_ && active_->CanFocus() ? active_ : nullptr;
        // Controls that take typed characters get every character; for the others accelerators are
        // tried first.
        if (target && target->AcceptsTypedChars()) {
            DeliverChar(target, ch);
            continue;
        }
        if (OfferAccelerator(ch)) continue;
        if (target) DeliverChar(target, ch);
    }
}

bool TForm::DialogKey(std::uint16_t key) {
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    if (key == platform::VK_RETURN) {
        // Return on a focused button clicks that button before any default button.
        if (auto* focused = dynamic_cast<TButton*>(active_); focused && focused->CanFocus()) {
            focused->Click();
            return true;
        }
    }
    // The first button in tab order that is showing and enabled and is Default (for Return) or
    // Cancel (for Escape) is clicked.
    for (TWinControl* c : list) {
        auto* button = dynamic_cast<TButton*>(c);
        if (!button || !button->Showing() || !button->EnabledInTree()) continue;
        if ((key == platform::VK_RETURN && button->Default()) ||
            (key == platform::VK_ESCAPE && button->Cancel())) {
            button->Click();
            return true;
        }
    }
    return false;
}

void TForm::UpdateHover(TControl* control) {
    if (control == hover_) return;
    TControl* old = hover_;
    // hover_ changes before MouseLeave; MouseEnter goes only if the leave handler left hover_ on
    // the new control.
    hover_ = control;
    if (old) old->MouseLeave();
    if (control && hover_ == control) control->MouseEnter();
}

void TForm::HandleMouseButton(const platform::MouseButtonEvent& event) {
    TApplication* app = Application();
    if (app) app->CancelHint();
    const gfx::Point p{event.x, event.y};
    const TMouseButton button = MouseButtonOf(event.button);
    TShiftState shift = ShiftStateOf(event.modifiers) | ButtonShift(event.button);

    if (event.down) {
        // A press goes to the capturing control while any button is held, otherwise to the control
        // under the pointer.
        TControl* target = capture_ ? capture_ : ControlAtPos(p);
        if (auto* win = dynamic_cast<TWinControl*>(target);
            win && win != this && win->FocusOnPress() && win->CanFocus() && win != active_) {
            // A refused focus (the control that has it would not let go) ends the press here.
            if (!FocusControl(win, FocusReason::Mouse) || active_ != win) return;
        }
        held_buttons_ |= ButtonBit(event.button);
        capture_ = target;
        // The double-click flag is set only for controls that ask for double clicks; DblClick runs
        // before MouseDown.
        const bool dbl = event.clicks >= 2 && target->WantsDoubleClicks();
        if (dbl) shift |= ssDouble;
        const gfx::Point local = target->FormToClient(p);
        if (dbl && button == mbLeft) target->DblClick();
        if (capture_ != target) return;  // the handler took the control away
        target->MouseDown(button, shift, local.x, local.y);
        return;
    }

    TControl* target = capture_ ? capture_ : ControlAtPos(p);
    held_buttons_ &= static_cast<std::uint8_t>(~ButtonBit(event.button));
    // Capture ends only when every button is up: after pressing left and right, releasing left
    // keeps it.
    if (held_buttons_ == 0) capture_ = nullptr;
    const gfx::Point local = target->FormToClient(p);
    target->MouseUp(button, shift, local.x, local.y);
    // Hover is refreshed once the capture ends, since moves during capture went to the capturing
    // control.
    if (!capture_) UpdateHover(ClientRect().contains(p.x, p.y) ? ControlAtPos(p) : nullptr);
}

void TForm::HandleMouseMove(const platform::MouseMoveEvent& event) {
    const gfx::Point p{event.x, event.y};
    // Points outside the client area count as over no control.
    TControl* under = ClientRect().contains(p.x, p.y) ? ControlAtPos(p) : nullptr;
    UpdateHover(under);
    TControl* target = capture_ ? capture_ : under;
    if (target) {
        const gfx::Point local = target->FormToClient(p);
        // Move events carry the buttons the platform reports as held, not held_buttons_.
        target->MouseMove(ShiftStateOf(event.modifiers, event.buttons), local.x, local.y);
    }
    TApplication* app = Application();
    if (!app) return;
    if (!capture_)
        app->HintMouseMove(ClientRect().contains(p.x, p.y) ? ControlAtPos(p, true) : nullptr, p);
    TControl* shape_of = capture_ ? capture_ : under;
    // The cursor comes from the capturing control, else the one under the pointer, else the arrow.
    app->Backend().set_cursor(ShapeOf(shape_of ? shape_of->EffectiveCursor() : crArrow));
}

}  // namespace ui
