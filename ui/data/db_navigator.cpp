#include "ui/data/db_navigator.h"

#include "resources/navigator_pictures.h"
#include "station/data_source.h"
#include "station/table.h"
#include "ui/application.h"
#include "ui/message_box.h"
#include "ui/timer.h"

namespace ui::data {

using station::TDataEvent;

const std::string& DefaultNavigatorHint(TNavigateBtn kind) {
    static const std::array<std::string, kNavigateBtnCount> hints = {
        "First record",  "Prior record", "Next record", "Last record", "Insert record",
        "Delete record", "Edit record",  "Post edit",   "Cancel edit", "Refresh data",
    };
    return hints[kind];
}

// --- one button ----------------------------------------------------------------------------

TNavButton::TNavButton(TDBNavigator& navigator, TNavigateBtn kind)
    : TSpeedButton(&navigator), kind_(kind) {
    SetGlyph(resources::NavigatorPicture(kind));
    SetNumGlyphs(2);
    OnClick = [&navigator, kind](TObject*) { navigator.BtnClick(kind); };
}

bool TNavButton::Repeating() const {
    return repeat_timer_ && repeat_timer_->Enabled();
}

void TNavButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TSpeedButton::MouseDown(button, shift, x, y);
    if (button != mbLeft || !IsPressed() || (kind_ != nbPrior && kind_ != nbNext)) return;
    if (!repeat_timer_) {
        repeat_timer_ = new TTimer(this);
        repeat_timer_->OnTimer = [this](TObject*) { RepeatExpired(); };
    }
    repeat_timer_->SetInterval(kFirstRepeatMs);
    repeat_timer_->SetEnabled(true);
}

void TNavButton::RepeatExpired() {
    repeat_timer_->SetInterval(kRepeatMs);
    if (!IsHeldDown() || !Enabled()) return;
    try {
        Click();
    } catch (...) {
        // The report is a modal box; a timer left running would fire again under it.
        StopRepeat();
        throw;
    }
}

void TNavButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft) StopRepeat();
    TSpeedButton::MouseUp(button, shift, x, y);
}

void TNavButton::CancelMode() {
    StopRepeat();
    TSpeedButton::CancelMode();
}

void TNavButton::StopRepeat() {
    if (repeat_timer_) repeat_timer_->SetEnabled(false);
}

// --- the strip -----------------------------------------------------------------------------

TDBNavigator::TDBNavigator(TComponent* AOwner) : TWinControl(AOwner) {
    for (int k = 0; k < kNavigateBtnCount; ++k) {
        auto kind = static_cast<TNavigateBtn>(k);
        auto* button = new TNavButton(*this, kind);
        button->SetHint(DefaultNavigatorHint(kind));
        button->SetEnabled(false);
        button->SetParent(this);
        buttons_[k] = button;
    }
    SetBounds(0, 0, 241, 25);
}

TDBNavigator::~TDBNavigator() = default;

void TDBNavigator::SetDataSource(station::TDataSource* source) {
    link_.SetDataSource(source);
    was_active_ = link_.Active();
    UpdateMoveButtons();
    UpdateEditButtons();
}

void TDBNavigator::SetVisibleButtons(TButtonSet buttons) {
    visible_ = buttons;
    for (int k = 0; k < kNavigateBtnCount; ++k)
        buttons_[k]->SetVisible(visible_.Contains(static_cast<TNavigateBtn>(k)));
    LayOutButtons();
}

void TDBNavigator::SetFlat(bool on) {
    flat_ = on;
    for (auto* button : buttons_) button->SetFlat(on);
}

void TDBNavigator::SetHints(std::vector<std::string> hints) {
    hints_ = std::move(hints);
    ApplyHints();
}

void TDBNavigator::ApplyHints() {
    // By kind, not by visible position: a hidden kind keeps its text.
    for (int k = 0; k < kNavigateBtnCount; ++k) {
        const auto kind = static_cast<TNavigateBtn>(k);
        const bool given = k < static_cast<int>(hints_.size()) && !hints_[k].empty();
        buttons_[k]->SetHint(given ? hints_[k] : DefaultNavigatorHint(kind));
    }
}

void TDBNavigator::SetBounds(int left, int top, int width, int height) {
    TWinControl::SetBounds(left, top, width, height);
    LayOutButtons();
}

void TDBNavigator::LayOutButtons() {
    if (!buttons_[0]) return;  // still being made
    int count = 0;
    for (int k = 0; k < kNavigateBtnCount; ++k) count += visible_.Contains(TNavigateBtn(k));
    if (count == 0) return;
    // Equal shares; pixels left over go one each to the first buttons.
    const int share = Width() / count;
    int extra = Width() - share * count;
    int x = 0;
    for (int k = 0; k < kNavigateBtnCount; ++k) {
        if (!visible_.Contains(TNavigateBtn(k))) continue;
        const int w = share + (extra > 0 ? 1 : 0);
        if (extra > 0) --extra;
        buttons_[k]->SetBounds(x, 0, w, Height());
        x += w;
    }
}

void TDBNavigator::Paint(gfx::Canvas& canvas) {
    canvas.fill_rect(ClientRect(), Color());
}

void TDBNavigator::EnabledChanged() {
    TWinControl::EnabledChanged();
    UpdateMoveButtons();
    UpdateEditButtons();
}

void TDBNavigator::UpdateMoveButtons() {
    station::TTable* table = link_.DataSet();
    const bool live = Enabled() && link_.Active();
    const bool up = live && !table->Bof();
    const bool down = live && !table->Eof();
    buttons_[nbFirst]->SetEnabled(up);
    buttons_[nbPrior]->SetEnabled(up);
    buttons_[nbNext]->SetEnabled(down);
    buttons_[nbLast]->SetEnabled(down);
    buttons_[nbDelete]->SetEnabled(live && table->CanModify() && !table->IsEmpty());
}

void TDBNavigator::UpdateEditButtons() {
    const bool can_modify = Enabled() && link_.Active() && link_.DataSet()->CanModify();
    const bool editing = link_.Editing();
    buttons_[nbInsert]->SetEnabled(can_modify);
    buttons_[nbEdit]->SetEnabled(can_modify && !editing);
    buttons_[nbPost]->SetEnabled(can_modify && editing);
    buttons_[nbCancel]->SetEnabled(can_modify && editing);
    buttons_[nbRefresh]->SetEnabled(can_modify);
}

void TDBNavigator::BtnClick(TNavigateBtn kind) {
    station::TTable* table = link_.DataSet();
    if (!table || !table->Active()) return;
    switch (kind) {
        case nbFirst:
            table->First();
            break;
        case nbPrior:
            table->Prior();
            break;
        case nbNext:
            table->Next();
            break;
        case nbLast:
            table->Last();
            break;
        case nbInsert:
            table->Insert();
            break;
        case nbDelete:
            if (ConfirmDelete && !DeleteConfirmed()) return;
            table->Delete();
            break;
        case nbEdit:
            table->Edit();
            break;
        case nbPost:
            table->Post();
            break;
        case nbCancel:
            table->Cancel();
            break;
        case nbRefresh:
            table->Refresh();
            break;
    }
    if (OnClick) OnClick(this, kind);
}

bool TDBNavigator::DeleteConfirmed() const {
    TApplication* app = Application();
    if (!app) return false;
    MessageBoxOptions box;
    box.caption = "Confirm";
    box.text = "Delete record?";
    box.icon = MessageIcon::Question;
    box.buttons = MessageButtons::OkCancel;
    return MessageBox(*app, box) == mrOk;
}

void TDBNavigator::Link::DataEvent(TDataEvent event, const station::DataEventInfo&) {
    switch (event) {
        case TDataEvent::StateChange:
            if (Active() != navigator_.was_active_) {
                navigator_.was_active_ = Active();
                navigator_.UpdateMoveButtons();
            }
            navigator_.UpdateEditButtons();
            break;
        case TDataEvent::DataSetChange:
        case TDataEvent::DataSetScroll:
            navigator_.UpdateMoveButtons();
            break;
        default:
            break;
    }
}

}  // namespace ui::data
