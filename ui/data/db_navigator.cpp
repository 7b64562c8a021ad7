/*
 * Builds the navigator's ten picture buttons, lays out the visible ones across its width, and
 * turns a button click into the matching call on the table reached through the data link. The
 * strip's own enabled state and the link's data events feed UpdateMoveButtons and
 * UpdateEditButtons. These enable each button from whether the link is active, BOF, EOF,
 * emptiness, CanModify and whether the link is editing. BtnClick does nothing without an open
 * table, and raises OnClick only after the operation has run.
 */
#include "ui/data/db_navigator.h"

#include "resources/navigator_pictures.h"
#include "station/data_source.h"
#include "station/table.h"
#include "ui/application.h"
#include "ui/data/confirm_delete.h"

namespace ui::data {

using station::TDataEvent;

const std::string& DefaultNavigatorHint(TNavigateBtn kind) {
    // Indexed by the kind's value, so the texts must stay in TNavigateBtn order, one for each of
    // the kNavigateBtnCount kinds.
    static const std::array<std::string, kNavigateBtnCount> hints = {
        "First record",  "Prior record", "Next record", "Last record", "Insert record",
        "Delete record", "Edit record",  "Post edit",   "Cancel edit", "Refresh data",
    };
    // There is no range check: kind must be below kNavigateBtnCount.
    return hints[kind];
}

// --- one button ----------------------------------------------------------------------------

TNavButton::TNavButton(TDBNavigator& navigator, TNavigateBtn kind)
    : TSpeedButton(&navigator), kind_(kind) {
    SetGlyph(resources::NavigatorPicture(kind));
    SetNumGlyphs(2);
    SetAutoRepeat(kind == nbPrior || kind == nbNext);
    // A click goes through BtnClick, so clicking a button and calling BtnClick in code do the same
    // thing.
    OnClick = [&navigator, kind](TObject*) { navigator.BtnClick(kind); };
}

// --- the strip -----------------------------------------------------------------------------

TDBNavigator::TDBNavigator(TComponent* AOwner) : TWinControl(AOwner) {
    for (int k = 0; k < kNavigateBtnCount; ++k) {
        auto kind = static_cast<TNavigateBtn>(k);
        auto* button = new TNavButton(*this, kind);
        button->SetHint(DefaultNavigatorHint(kind));
        // Every button starts disabled; SetDataSource, EnabledChanged and the data events enable
        // them.
        button->SetEnabled(false);
        button->SetParent(this);
        buttons_[k] = button;
    }
    // The buttons all exist by now, so this SetBounds lays them out: 241 / 10 gives 24 each with 1
    // over, so the first button is 25 wide.
    SetBounds(0, 0, 241, 25);
}

TDBNavigator::~TDBNavigator() = default;

void TDBNavigator::SetDataSource(station::TDataSource* source) {
    link_.SetDataSource(source);
    // Remembered so that a later StateChange refreshes the move buttons only when the link's
    // activity really flips.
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
    // With no visible kind there is nothing to lay out, and this also keeps the division below
    // from dividing by zero.
    if (count == 0) return;
    // Equal shares; pixels left over go one each to the first buttons.
    const int share = Width() / count;
    // For example, width 243 with 10 visible gives share 24 and extra 3, so the first three
    // visible buttons are 25 wide and the rest 24.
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
    // When the link is inactive, live is false and the && stops before table is used.
    const bool live = Enabled() && link_.Active();
    const bool up = live && !table->Bof();
    const bool down = live && !table->Eof();
    buttons_[nbFirst]->SetEnabled(up);
    buttons_[nbPrior]->SetEnabled(up);
    buttons_[nbNext]->SetEnabled(down);
    buttons_[nbLast]->SetEnabled(down);
    // Delete needs an active link, a table that may change and a current record to remove.
    buttons_[nbDelete]->SetEnabled(live && table->CanModify() && !table->IsEmpty());
}

void TDBNavigator::UpdateEditButtons() {
    // DataSet() is reached only when the link is active, because && stops early.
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
    // A missing or closed table ignores the click, and OnClick is not raised either.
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
            // When DeleteCurrentRecord returns false, the function returns at once and OnClick is
            // not raised.
            if (!DeleteCurrentRecord(*table, ConfirmDelete)) return;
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

void TDBNavigator::DataEvent(TDataEvent event, const station::DataEventInfo&) {
    switch (event) {
        case TDataEvent::StateChange:
            // A state change can open or close the table, so the move buttons follow only then;
            // the edit buttons depend on the editing state and are always refreshed.
            if (link_.Active() != was_active_) {
                was_active_ = link_.Active();
                UpdateMoveButtons();
            }
            UpdateEditButtons();
            break;
        // Moving or reloading changes BOF, EOF and emptiness but not the editing state, so only
        // the move buttons need refreshing.
        case TDataEvent::DataSetChange:
        case TDataEvent::DataSetScroll:
            UpdateMoveButtons();
            break;
        default:
            break;
    }
}

}  // namespace ui::data
