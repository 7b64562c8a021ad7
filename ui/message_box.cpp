/*
 * Builds and runs the modal message box. The constructor turns the chosen button set into buttons,
 * picks the cancel and default buttons and wires the close box. Layout then measures the wrapped
 * text, places the icon, the text and a centred row of buttons, and sizes the client area. Paint
 * redraws the icon and text from what Layout stored, and the accessibility overrides put a text
 * node ahead of the form's own children. MessageBox runs the form modally and maps a run that ends
 * without a choice to the cancel result.
 */
#include "ui/message_box.h"

#include <algorithm>

#include "gfx/caption_draw.h"
#include "ui/application.h"
#include "ui/button.h"

namespace ui {

namespace {

constexpr int kMargin = 12;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;
constexpr int kIconGap = 12;
constexpr int kMinClientWidth = 120;

struct ButtonSpec {
    const char* caption;
    TModalResult result;
};

// Returns the buttons left to right with "&" marking their letters; Ok, and any value the switch
// does not name, gives the single OK button, so the list is never empty.
std::vector<ButtonSpec> SpecsOf(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::OkCancel:
            return {{"OK", mrOk}, {"Cancel", mrCancel}};
        case MessageButtons::YesNo:
            return {{"&Yes", mrYes}, {"&No", mrNo}};
        case MessageButtons::YesNoCancel:
            return {{"&Yes", mrYes}, {"&No", mrNo}, {"Cancel", mrCancel}};
        case MessageButtons::RetryCancel:
            return {{"&Retry", mrRetry}, {"Cancel", mrCancel}};
        case MessageButtons::Ok:
            break;
    }
    return {{"OK", mrOk}};
}

// The widest a line of text may grow before it wraps: a share of the desktop, as message boxes
// have always been sized.
int MaxTextWidth() {
    // Without an application a 1024-pixel desktop is assumed: 1024*5/8 = 640, minus 24 of margins
    // and 32 of icon, gives 584. A 1920-pixel desktop gives 1144, clamped to 600.
    int desktop = 1024;
    if (auto* app = Application()) desktop = app->Backend().desktop_bounds().width;
    return std::clamp(desktop * 5 / 8 - 2 * kMargin - kMessageIconSize, 200, 600);
}

}  // namespace

TMessageForm::TMessageForm(const MessageBoxOptions& options)
    : TForm(nullptr,
            options.owned ? platform::WindowKind::Dialog : platform::WindowKind::StandaloneDialog),
      options_(options) {
    SetCaption(options.caption);
    const auto specs = SpecsOf(options.buttons);
    for (std::size_t i = 0; i < specs.size(); ++i) {
        auto* b = new TButton(this);
        b->SetParent(this);
        b->SetCaption(specs[i].caption);
        b->SetModalResult(specs[i].result);
        buttons_.push_back(b);
        // Only a button whose result is mrCancel sets this, so Yes/No keeps mrNone and has no way
        // to cancel.
        if (specs[i].result == mrCancel) cancel_result_ = mrCancel;
    }
    // A lone button is also the cancel button, so Esc answers a single OK.
    if (specs.size() == 1) cancel_result_ = specs[0].result;
    for (TButton* b : buttons_)
        if (b->ModalResult() == cancel_result_) b->SetCancel(true);
    // A negative index becomes 0 and one past the end becomes the last button: 5 with Yes/No picks
    // index 1. The list holds at least one button, so size() - 1 cannot wrap.
    const std::size_t def = std::min<std::size_t>(
        static_cast<std::size_t>(std::max(options.default_button, 0)), buttons_.size() - 1);
    buttons_[def]->SetDefault(true);
    SetActiveControl(buttons_[def]);
    // With no cancel result the close box is refused through caNone; otherwise closing gives the
    // same result as the cancel button.
    OnClose = [this](TObject*, TCloseAction& action) {
        if (cancel_result_ == mrNone)
            action = caNone;  // a box without a way to cancel ignores its close box
        else
            SetModalResult(cancel_result_);
    };
    Layout();
}

void TMessageForm::Layout() {
    const TFont& font = Font();
    max_text_width_ = MaxTextWidth();
    // The wrap width is kept in max_text_width_ so that Paint wraps the text into the same lines.
    const auto lines = gfx::LayoutCaption(options_.text, font, max_text_width_);
    int text_w = 0;
    for (const auto& l : lines) text_w = std::max(text_w, gfx::text_width(font, l.text));
    const int text_h = gfx::text_height(font) * static_cast<int>(lines.size());

    const bool has_icon = options_.icon != MessageIcon::None;
    icon_box_ =
        has_icon ? gfx::Rect{kMargin, kMargin, kMessageIconSize, kMessageIconSize} : gfx::Rect{};
    const int text_left = has_icon ? icon_box_.right() + kIconGap : kMargin;
    int text_top = kMargin;
    // Text shorter than the icon is centred against it: one 16-pixel line gives text_top = 12 +
    // (32 - 16) / 2 = 20.
    if (has_icon && text_h < kMessageIconSize) text_top += (kMessageIconSize - text_h) / 2;
    text_at_ = {text_left, text_top};

    const int n = static_cast<int>(buttons_.size());
    // Three buttons take 3*75 + 2*6 = 237 pixels.
    const int row_w = n * kButtonWidth + (n - 1) * kButtonGap;
    const int content_bottom = std::max(text_top + text_h, has_icon ? icon_box_.bottom() : 0);
    const int buttons_top = content_bottom + kMargin;
    const int width =
        std::max({text_left + text_w + kMargin, row_w + 2 * kMargin, kMinClientWidth});
    const int height = buttons_top + kButtonHeight + kMargin;
    SetClientSize(width, height);
    // The accessible text node is rebuilt on each layout so that its rectangle matches the placed
    // text.
    text_node_ = std::make_unique<TextAccessible>(*this, options_.text,
                                                  gfx::Rect{text_left, text_top, text_w, text_h});
    // The row is centred in the client width; it starts at 12 when the buttons set the width.
    int x = (width - row_w) / 2;
    for (TButton* b : buttons_) {
        b->SetBounds(x, buttons_top, kButtonWidth, kButtonHeight);
        x += kButtonWidth + kButtonGap;
    }
}

int TMessageForm::accessible_child_count() const {
    // The text node comes first, so the form's own children move up by one index.
    return 1 + TForm::accessible_child_count();
}

platform::a11y::Node* TMessageForm::accessible_child(int index) const {
    if (index == 0) return text_node_.get();
    return TForm::accessible_child(index - 1);
}

void TMessageForm::Paint(gfx::Canvas& canvas) {
    TForm::Paint(canvas);
    if (options_.icon != MessageIcon::None)
        DrawMessageIcon(canvas, icon_box_.left, icon_box_.top, options_.icon);
    const TFont& font = Font();
    int y = text_at_.y;
    // The text is laid out again with the stored width, giving the same lines Layout measured.
    for (const auto& line : gfx::LayoutCaption(options_.text, font, max_text_width_)) {
        canvas.text_out(text_at_.x, y, line.text, font);
        y += gfx::text_height(font);
    }
}

TModalResult MessageBox(TApplication& application, const MessageBoxOptions& options) {
    TMessageForm box(options);
    // An owned box is modal over the active form; a box without owner runs with no parent form.
    const TModalResult result =
        application.RunModal(box, options.owned ? application.ActiveForm() : nullptr);
    // mrNone means the run ended with no button chosen: the box's cancel result is returned, or
    // mrCancel when the box has none.
    if (result == mrNone) return box.CancelResult() != mrNone ? box.CancelResult() : mrCancel;
    return result;
}

}  // namespace ui
