#include "ui/application.h"

#include <algorithm>
#include <stdexcept>

#include "base/exception.h"
#include "ui/accessible.h"
#include "ui/error_text.h"
#include "ui/errors.h"
#include "ui/hint_window.h"
#include "ui/message_box.h"
#include "ui/timer.h"

namespace ui {

namespace {

TApplication* g_application = nullptr;

// The hint of a control: its own, else the nearest parent's; the part before "|" is shown.
std::string HintTextOf(const TControl* control) {
    for (const TControl* c = control; c; c = c->Parent()) {
        if (c->Hint().empty()) continue;
        const std::string& hint = c->Hint();
        return hint.substr(0, hint.find('|'));
    }
    return {};
}

// How far below the pointer's hot spot a hint goes, clear of the arrow.
constexpr int kHintBelowPointer = 20;

}  // namespace

TApplication* Application() {
    return g_application;
}

TApplication::TApplication(platform::Backend& backend, const std::string& program_path)
    : TComponent(nullptr), backend_(backend) {
    if (g_application) throw EInvalidOperation("The application object exists already");
    g_application = this;
    title_ = application_title_from_path(program_path.empty() ? program_file_name() : program_path);
    accessible_root_ = std::make_unique<ApplicationAccessible>(*this);
    if (auto* layer = platform::a11y::layer()) layer->set_root(accessible_root_.get());
    hint_window_ = std::make_unique<HintWindow>(backend_);
    hint_show_timer_ = new TTimer(this);
    hint_show_timer_->SetEnabled(false);
    hint_show_timer_->OnTimer = [this](TObject*) { ShowHintNow(); };
    hint_hide_timer_ = new TTimer(this);
    hint_hide_timer_->SetEnabled(false);
    hint_hide_timer_->OnTimer = [this](TObject*) {
        hint_hide_timer_->SetEnabled(false);
        hint_window_->Hide();
    };
}

TApplication::~TApplication() {
    hint_window_->Hide();
    CloseMenu();
    closed_menus_.clear();
    // The screen reader loses the application before its windows go one by one.
    if (auto* layer = platform::a11y::layer()) layer->set_root(nullptr);
    // Forms and their designs go while the application object still answers them.
    DestroyComponents();
    hint_show_timer_ = hint_hide_timer_ = nullptr;
    hint_window_.reset();
    accessible_root_.reset();
    g_application = nullptr;
}

void TApplication::SetIcon(const gfx::Image& icon) {
    icon_ = icon;
    for (TForm* f : forms_)
        if (f->HandleAllocated()) backend_.set_icon(f->Handle(), icon.view());
}

void TApplication::FinishForm(TForm* form) {
    try {
        // The design was made at a text height of 13; another measured height scales it.
        form->ScaleToTextHeight();
        form->FinishLoading();
    } catch (...) {
        delete form;  // the form is ours (we own it); a failed design goes with it
        throw;
    }
    form->DoCreate();
    try {
        form->CreateHandle();
    } catch (...) {
        delete form;
        throw;
    }
    if (!main_form_) main_form_ = form;
}

void TApplication::FormCreated(TForm* form) {
    forms_.push_back(form);
}

void TApplication::FormDestroyed(TForm* form) {
    if (menu_owner_ == form) CloseMenu();
    forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
    modal_.erase(std::remove(modal_.begin(), modal_.end(), form), modal_.end());
    if (main_form_ == form) main_form_ = nullptr;
    if (active_window_ == form) active_window_ = nullptr;
    paint_failed_.erase(form);
    ControlRemoved(form);
}

void TApplication::TimerDestroyed(TTimer* timer) {
    timers_.erase(std::remove(timers_.begin(), timers_.end(), timer), timers_.end());
}

void TApplication::ControlRemoved(TControl* control) {
    for (const TControl* c = hint_control_; c; c = c->Parent()) {
        if (c != control) continue;
        hint_control_ = nullptr;
        CancelHint();
        break;
    }
}

TForm* TApplication::ActiveForm() const {
    if (!modal_.empty()) return modal_.back();
    return main_form_;
}

TForm* TApplication::FormOf(platform::WindowId window) const {
    for (TForm* f : forms_)
        if (f->Handle() == window) return f;
    return nullptr;
}

// --- the loop ---

void TApplication::Run() {
    if (main_form_ && !main_form_->IsShown()) Guarded([&] { main_form_->ShowForm(); });
    while (!terminated_)
        if (!HandleMessage()) break;
}

void TApplication::ProcessMessages() {
    while (!terminated_)
        if (!HandleMessage()) break;
}

bool TApplication::HandleMessage() {
    RepaintForms();
    const platform::TimePoint before = backend_.now();
    // A menu whose owner lost the focus waits only for what is queued already.
    const std::optional<platform::TimePoint> deadline =
        menu_ && menu_focus_lost_ ? before : NextDeadline();
    std::optional<platform::Event> event = backend_.wait_event(deadline);
    if (event) {
        Dispatch(*event);
        FireDueTimers();
        RepaintForms();
        return true;
    }
    if (menu_ && menu_focus_lost_) {
        CloseMenu();
        DropClosedMenus();
        RepaintForms();
        return true;
    }
    const bool fired = FireDueTimers();
    RepaintForms();
    if (fired) return true;
    // A backend that blocks has waited for the deadline (its clock moved on). One that returned
    // at once with nothing while its clock stood still has no more input.
    if (deadline && backend_.now() != before) return true;
    if (OnInputExhausted) {
        Guarded([&] { OnInputExhausted(); });
        if (const auto next = backend_.wait_event(NextDeadline())) {
            Dispatch(*next);
            FireDueTimers();
            RepaintForms();
            return true;
        }
    }
    return false;
}

void TApplication::DropClosedMenus() {
    if (dispatching_ == 0) closed_menus_.clear();
}

void TApplication::Dispatch(const platform::Event& event) {
    ++dispatching_;
    struct Done {
        TApplication& app;
        ~Done() {
            --app.dispatching_;
            app.DropClosedMenus();
        }
    } done{*this};
    if (std::holds_alternative<platform::QuitRequestEvent>(event)) {
        // The end of the session asks the main form whether it may close, and it always may.
        Guarded([&] {
            bool can_close = true;
            if (main_form_ && main_form_->OnCloseQuery)
                main_form_->OnCloseQuery(main_form_, can_close);
            Terminate();
        });
        return;
    }
    if (const auto* request = std::get_if<platform::AccessibleRequestEvent>(&event)) {
        Guarded([&] { DoAccessibleRequest(*request); });
        return;
    }
    if (menu_ && RouteToMenu(event)) return;
    const platform::WindowId window = platform::window_of(event);
    TForm* form = FormOf(window);
    if (const auto* focus = std::get_if<platform::FocusEvent>(&event);
        focus && focus->gained && form && !form->AcceptsInput())
        PassFocusToModal();
    // Keyboard input addressed to no window goes to the window that has the keyboard.
    if (!form && window == platform::kNoWindow &&
        (std::holds_alternative<platform::KeyEvent>(event) ||
         std::holds_alternative<platform::TextEvent>(event)))
        form = ActiveForm();
    if (!form) return;
    Guarded([&] { form->DispatchEvent(event); });
}

bool TApplication::RouteToMenu(const platform::Event& event) {
    const platform::WindowId window = platform::window_of(event);
    const bool for_menu = window == menu_->Handle();
    if (const auto* focus = std::get_if<platform::FocusEvent>(&event)) {
        if (focus->gained && (for_menu || (menu_owner_ && window == menu_owner_->Handle())))
            menu_focus_lost_ = false;
        if (!focus->gained && menu_owner_ && window == menu_owner_->Handle())
            menu_focus_lost_ = true;
        return for_menu;
    }
    if (for_menu || std::holds_alternative<platform::KeyEvent>(event) ||
        std::holds_alternative<platform::TextEvent>(event)) {
        TForm* menu = menu_.get();
        Guarded([&] { menu->DispatchEvent(event); });
        return true;
    }
    if (const auto* press = std::get_if<platform::MouseButtonEvent>(&event)) {
        if (press->down) CloseMenu();
        return true;  // a click elsewhere only closes the menu
    }
    if (std::holds_alternative<platform::CloseRequestEvent>(event)) {
        CloseMenu();
        return false;
    }
    // The pointer and the wheel over the other windows do nothing while a menu is open.
    return std::holds_alternative<platform::MouseMoveEvent>(event) ||
           std::holds_alternative<platform::MouseWheelEvent>(event) ||
           std::holds_alternative<platform::MouseLeaveEvent>(event);
}

void TApplication::OpenMenu(std::unique_ptr<TForm> menu, TForm* owner) {
    CloseMenu();
    CancelHint();
    for (TForm* f : forms_) f->CancelCapture();
    menu_owner_ = owner;
    menu_focus_lost_ = false;
    menu_ = std::move(menu);
    menu_->ShowForm();
}

void TApplication::CloseMenu() {
    if (!menu_) return;
    menu_->HideForm();
    closed_menus_.push_back(std::move(menu_));
    menu_owner_ = nullptr;
    menu_focus_lost_ = false;
}

std::optional<platform::TimePoint> TApplication::NextDeadline() const {
    std::optional<platform::TimePoint> next;
    for (const TTimer* t : timers_)
        if (auto d = t->Deadline(); d && (!next || *d < *next)) next = d;
    return next;
}

bool TApplication::FireDueTimers() {
    bool fired = false;
    const platform::TimePoint now = backend_.now();
    const std::vector<TTimer*> due = [&] {
        std::vector<TTimer*> list;
        for (TTimer* t : timers_)
            if (auto d = t->Deadline(); d && *d <= now) list.push_back(t);
        return list;
    }();
    for (TTimer* t : due) {
        // An earlier handler may have destroyed or stopped this timer.
        if (std::find(timers_.begin(), timers_.end(), t) == timers_.end()) continue;
        if (auto d = t->Deadline(); !d || *d > now) continue;
        fired = true;
        Guarded([&] { t->Expire(); });
    }
    return fired;
}

void TApplication::RepaintForms() {
    // Copy: a guard's report adds a form to the list.
    const std::vector<TForm*> forms = forms_;
    for (TForm* f : forms) {
        if (std::find(forms_.begin(), forms_.end(), f) == forms_.end()) continue;
        if (!f->IsShown() || !f->NeedsRepaint()) continue;
        try {
            f->Repaint();
            paint_failed_.erase(f);
        } catch (...) {
            // A form that cannot be drawn would otherwise report again after every box; it
            // reports once and is tried again quietly until it draws.
            if (paint_failed_.insert(f).second) HandleException(std::current_exception());
        }
    }
}

// --- errors ---

void TApplication::HandleException(std::exception_ptr error) {
    for (TForm* f : forms_) f->CancelCapture();
    CancelHint();
    CloseMenu();
    // The program is asked to end (and work may have stopped early for it): nobody waits for a
    // report any more, and the loop ends at the request.
    if (backend_.quit_pending()) return;
    // An error raised while reports are already open on top of each other (say, a box that
    // cannot be drawn) would open boxes without end: past a few it leaves the guard instead.
    if (reporting_ >= kMaxNestedReports) std::rethrow_exception(error);
    ++reporting_;
    struct Done {
        int& depth;
        ~Done() { --depth; }
    } done{reporting_};
    try {
        std::rethrow_exception(error);
    } catch (const EAbort&) {
        // Silent by design.
    } catch (const std::exception& e) {
        ShowException(e);
    } catch (...) {
        ShowException(std::runtime_error("Unknown error"));
    }
}

void TApplication::ShowException(const std::exception& error) {
    MessageBoxOptions options;
    options.caption = title_;
    options.text = running_error_text(error.what());
    options.icon = MessageIcon::Error;
    options.buttons = MessageButtons::Ok;
    MessageBox(*this, options);
}

void ShowStartupError(TApplication& application, const std::exception& error) {
    MessageBoxOptions options;
    options.caption = std::string(kStartupErrorCaption);
    options.text =
        startup_error_text(base::exception_class_name(error), raise_site_of(error), error.what());
    options.icon = MessageIcon::Error;
    options.buttons = MessageButtons::Ok;
    options.owned = false;
    MessageBox(application, options);
}

// --- modal forms ---

void TApplication::PassFocusToModal() {
    // A window under a box takes no keys, so a window manager that gives it the focus (Alt+Tab,
    // a click on its caption bar) would leave a keyboard user stuck: the box gets it instead.
    TForm* modal = ModalForm();
    if (modal && modal->HandleAllocated() && modal->IsShown())
        backend_.focus_window(modal->Handle());
}

TModalResult TApplication::RunModal(TForm& form, TForm* owner) {
    for (TForm* f : forms_) f->CancelCapture();
    CancelHint();
    CloseMenu();
    form.SetModalResult(mrNone);
    form.CreateHandle();
    modal_.push_back(&form);
    // Made modal before it is shown, so the window manager maps it as a box of its owner.
    if (owner && owner->HandleAllocated()) backend_.set_modal_for(form.Handle(), owner->Handle());
    form.ShowForm();
    if (!owner || !owner->HandleAllocated()) backend_.focus_window(form.Handle());
    // Leave the modal state however the loop ends.
    struct Restore {
        TApplication& app;
        TForm& form;
        TForm* owner;
        ~Restore() {
            if (form.HandleAllocated()) {
                if (owner && owner->HandleAllocated())
                    app.backend_.set_modal_for(form.Handle(), platform::kNoWindow);
                form.HideForm();
            }
            app.modal_.erase(std::remove(app.modal_.begin(), app.modal_.end(), &form),
                             app.modal_.end());
            if (owner && owner->HandleAllocated() && owner->IsShown()) {
                app.backend_.focus_window(owner->Handle());
                app.WindowActivated(owner);
                owner->MarkDirty();
            }
        }
    } restore{*this, form, owner};
    while (form.ModalResult() == mrNone && !terminated_)
        if (!HandleMessage()) break;
    return form.ModalResult();
}

// --- accessibility ---

platform::a11y::Node& TApplication::AccessibleRoot() const {
    return *accessible_root_;
}

platform::a11y::Node* TApplication::HintAccessible() const {
    return hint_window_ && hint_window_->Visible() ? hint_window_.get() : nullptr;
}

void TApplication::WindowActivated(TForm* form) {
    if (form == active_window_) return;
    if (TForm* old = active_window_) WindowDeactivated(old);
    active_window_ = form;
    platform::a11y::notify_window(*form, platform::a11y::WindowEvent::Activate);
    platform::a11y::notify_state(*form, platform::a11y::State::Active, true);
    if (TWinControl* focused = form->ActiveControl(); focused && focused->Focused())
        platform::a11y::notify_focus(*focused);
}

void TApplication::WindowDeactivated(TForm* form) {
    if (form != active_window_) return;
    active_window_ = nullptr;
    platform::a11y::notify_state(*form, platform::a11y::State::Active, false);
    platform::a11y::notify_window(*form, platform::a11y::WindowEvent::Deactivate);
}

void TApplication::DoAccessibleRequest(const platform::AccessibleRequestEvent& event) {
    platform::a11y::Node* node = platform::a11y::Node::find(event.node);
    if (!node) return;  // gone since it was asked
    // The window the node is in: a window under a modal box takes nothing, as for the user.
    for (platform::a11y::Node* n = node; n; n = n->accessible_parent()) {
        if (auto* form = dynamic_cast<TForm*>(n)) {
            if (!form->IsShown() || !form->AcceptsInput()) return;
            break;
        }
    }
    node->accessible_request(event.request);
}

// --- hints ---

void TApplication::SetShowHint(bool on) {
    show_hint_ = on;
    if (!on) CancelHint();
}

std::optional<std::string> TApplication::ShownHint() const {
    if (!hint_window_->Visible()) return std::nullopt;
    return hint_window_->Text();
}

platform::WindowId TApplication::HintWindowHandle() const {
    return hint_window_->Window();
}

void TApplication::CancelHint() {
    if (hint_show_timer_) hint_show_timer_->SetEnabled(false);
    if (hint_hide_timer_) hint_hide_timer_->SetEnabled(false);
    if (hint_window_) hint_window_->Hide();
}

void TApplication::HintMouseMove(TControl* control, gfx::Point form_point) {
    if (control == hint_control_) return;  // resting on (or moving within) the same control
    CancelHint();
    hint_control_ = control;
    if (!show_hint_ || !control || !control->ShowHint() || HintTextOf(control).empty()) return;
    if (TForm* form = control->ParentForm(); form && form->HandleAllocated()) {
        const gfx::Point origin = backend_.client_origin(form->Handle());
        hint_point_ = {origin.x + form_point.x, origin.y + form_point.y};
    }
    hint_show_timer_->SetInterval(HintPause);
    hint_show_timer_->SetEnabled(true);
}

void TApplication::ShowHintNow() {
    hint_show_timer_->SetEnabled(false);
    if (!hint_control_ || !hint_control_->Showing()) return;
    hint_window_->Show(HintTextOf(hint_control_),
                       {hint_point_.x, hint_point_.y + kHintBelowPointer});
    hint_hide_timer_->SetInterval(HintHidePause);
    hint_hide_timer_->SetEnabled(true);
}

}  // namespace ui
