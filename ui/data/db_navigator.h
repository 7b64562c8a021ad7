#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/data/control_link.h"
#include "ui/speed_button.h"
#include "ui/win_control.h"

namespace ui::data {

// The navigator's button kinds, in the order they stand.
enum TNavigateBtn : std::uint8_t {
    nbFirst,
    nbPrior,
    nbNext,
    nbLast,
    nbInsert,
    nbDelete,
    nbEdit,
    nbPost,
    nbCancel,
    nbRefresh,
};
inline constexpr int kNavigateBtnCount = 10;

// A set of button kinds.
class TButtonSet {
  public:
    constexpr TButtonSet() = default;
    constexpr TButtonSet(std::initializer_list<TNavigateBtn> kinds) {
        for (auto k : kinds) bits_ |= 1u << k;
    }
    static constexpr TButtonSet All() {
        TButtonSet s;
        s.bits_ = (1u << kNavigateBtnCount) - 1;
        return s;
    }
    constexpr bool Contains(TNavigateBtn k) const { return (bits_ & (1u << k)) != 0; }
    constexpr TButtonSet Without(TNavigateBtn k) const {
        TButtonSet s = *this;
        s.bits_ &= ~(1u << k);
        return s;
    }
    friend constexpr bool operator==(TButtonSet, TButtonSet) = default;

  private:
    unsigned bits_ = 0;
};

class TDBNavigator;

// One button of a navigator. Prior and Next repeat while held (the speed button's auto-repeat:
// the first repeat after 400 ms, then every 100 ms, each only while the pointer is over the
// button).
class TNavButton : public TSpeedButton {
  public:
    TNavButton(TDBNavigator& navigator, TNavigateBtn kind);
    TNavigateBtn Kind() const { return kind_; }

  private:
    TNavigateBtn kind_;
};

// A strip of picture buttons that move the table behind a data source and start, save and
// drop edits. The visible buttons share the width equally, side by side in kind order; the
// strip never takes the keyboard focus, so a field being typed into keeps it.
class TDBNavigator : public TWinControl {
  public:
    explicit TDBNavigator(TComponent* AOwner);
    ~TDBNavigator() override;

    station::TDataSource* DataSource() const { return link_.DataSource(); }
    void SetDataSource(station::TDataSource* source);

    TButtonSet VisibleButtons() const { return visible_; }
    void SetVisibleButtons(TButtonSet buttons);
    bool Flat() const { return flat_; }
    void SetFlat(bool on);
    // One hint per kind, in kind order: the n-th text goes to the n-th kind whether or not it is
    // visible. A missing or empty text leaves the kind's own hint.
    const std::vector<std::string>& Hints() const { return hints_; }
    void SetHints(std::vector<std::string> hints);

    // The button of a kind (hidden kinds have one too).
    TNavButton* Button(TNavigateBtn kind) const { return buttons_[kind]; }

    // Delete asks "Delete record?" first, and deletes only when the answer is OK.
    bool ConfirmDelete = true;

    // Performs the kind's operation on the table, if the table is open.
    void BtnClick(TNavigateBtn kind);
    // Raised after a button's operation.
    std::function<void(TObject* sender, TNavigateBtn kind)> OnClick;

    void SetBounds(int left, int top, int width, int height) override;

  protected:
    bool AcceptsFocus() const override { return false; }
    platform::a11y::Role DefaultAccessibleRole() const override {
        return platform::a11y::Role::ToolBar;
    }
    void Paint(gfx::Canvas& canvas) override;
    void EnabledChanged() override;

    // implementation details follow
  private:
    // The table's notices.
    void DataEvent(station::TDataEvent event, const station::DataEventInfo& info);
    void LayOutButtons();
    void ApplyHints();
    // First, Prior, Next, Last (and Delete) from BOF, EOF and emptiness.
    void UpdateMoveButtons();
    // Insert, Edit, Post, Cancel, Refresh from the state and whether the table may change.
    void UpdateEditButtons();

    ControlLink link_{[this](auto event, const auto& info) { DataEvent(event, info); }};
    std::array<TNavButton*, kNavigateBtnCount> buttons_{};
    TButtonSet visible_ = TButtonSet::All();
    std::vector<std::string> hints_;
    bool flat_ = false;
    bool was_active_ = false;
};

// The kinds' own hints, used where the navigator's list gives none.
const std::string& DefaultNavigatorHint(TNavigateBtn kind);

}  // namespace ui::data
