// Accelerators: Alt+letter and characters no control takes are offered through the form in
// design order, non-windowed controls of a container before its windowed ones; the first speed
// button whose caption marks the letter acts as if clicked.

#include <string>

#include "tests/ui/ui_fixture.h"
#include "ui/accelerator.h"
#include "ui/edit.h"
#include "ui/panel.h"
#include "ui/speed_button.h"

namespace {

using ui_test::UiFixture;

// Focusable, but takes no typed characters (like the grid).
class CharRefuser : public ui::TWinControl {
  public:
    explicit CharRefuser(ui::TComponent* owner) : ui::TWinControl(owner) { SetTabStop(true); }
    std::u32string pressed;

  protected:
    void DefaultKeyPress(char32_t key) override { pressed += key; }
};

class Accelerators : public UiFixture {
  protected:
    // A search strip as the window has it: label, close button, search button, edit; and a
    // grid-like control elsewhere on the form.
    Accelerators() {
        strip = Add<ui::TPanel>(form, 0, 100, 400, 41);
        refuser = Add<CharRefuser>(form, 0, 200, 100, 50);
        close = Add<ui::TSpeedButton>(strip, 300, 8, 81, 27);
        close->SetCaption("&Zamknij");
        search = Add<ui::TSpeedButton>(strip, 200, 8, 80, 27);
        search->SetCaption("&Znajdź znak");
        edit = Add<ui::TEdit>(strip, 100, 8, 89, 26);
        close->OnClick = [this](ui::TObject*) { log += "close;"; };
        search->OnClick = [this](ui::TObject*) { log += "search;"; };
    }

    ui::TPanel* strip;
    CharRefuser* refuser;
    ui::TSpeedButton *close, *search;
    ui::TEdit* edit;
    std::string log;
};

TEST_F(Accelerators, AltZReachesTheFirstButtonMarkingZWhateverHasTheFocus) {
    form->SetActiveControl(edit);
    Show();
    Key('Z', kAlt);
    EXPECT_EQ(log, "close;");
    EXPECT_EQ(edit->Text(), "");
    form->FocusControl(refuser, ui::FocusReason::Program);
    Key('Z', kAlt);
    EXPECT_EQ(log, "close;close;");
}

TEST_F(Accelerators, TypedLetterIsTextInAnEditButAnAcceleratorWhereNoCharactersAreTaken) {
    form->SetActiveControl(edit);
    Show();
    Type("z");
    EXPECT_EQ(edit->Text(), "z");
    EXPECT_EQ(log, "");
    form->FocusControl(refuser, ui::FocusReason::Program);
    Type("Z");
    EXPECT_EQ(log, "close;");
    Type("q");  // no caption marks q: the control gets it after all
    EXPECT_EQ(refuser->pressed, U"q");
}

TEST_F(Accelerators, AltGrTypesLettersAndFiresNoAccelerator) {
    form->SetActiveControl(refuser);
    Show();
    // AltGr+z on a Polish keyboard: the key goes down with AltGr and types "ż".
    backend.key_down(Win(), 'Z', kAltGr);
    backend.type_text(Win(), "ż");
    backend.key_up(Win(), 'Z', kAltGr);
    Run();
    EXPECT_EQ(log, "");
    EXPECT_EQ(refuser->pressed, U"ż");
}

TEST_F(Accelerators, DisabledHiddenOrUnshownButtonsAreSkippedForTheNextOne) {
    form->SetActiveControl(edit);
    Show();
    close->SetEnabled(false);
    Key('Z', kAlt);
    EXPECT_EQ(log, "search;");
    close->SetEnabled(true);
    close->Hide();
    Key('Z', kAlt);
    EXPECT_EQ(log, "search;search;");
    strip->Hide();
    Key('Z', kAlt);
    EXPECT_EQ(log, "search;search;");
}

TEST_F(Accelerators, NonWindowedControlsOfAContainerComeBeforeItsWindowedOnes) {
    // A windowed panel created before the buttons, holding its own Z button: the strip's own
    // speed buttons are still asked first.
    auto* inner = Add<ui::TPanel>(strip, 0, 0, 90, 41);
    strip->SetBounds(0, 100, 400, 41);
    auto* inner_button = Add<ui::TSpeedButton>(inner, 2, 2, 40, 20);
    inner_button->SetCaption("&Zoom");
    inner_button->OnClick = [this](ui::TObject*) { log += "zoom;"; };
    // Move the inner panel to the front of the strip's design order.
    inner->SetParent(nullptr);
    close->SetParent(nullptr);
    search->SetParent(nullptr);
    edit->SetParent(nullptr);
    inner->SetParent(strip);
    close->SetParent(strip);
    search->SetParent(strip);
    edit->SetParent(strip);
    form->SetActiveControl(edit);
    Show();
    Key('Z', kAlt);
    EXPECT_EQ(log, "close;");
    close->SetEnabled(false);
    search->SetEnabled(false);
    Key('Z', kAlt);
    EXPECT_EQ(log, "close;zoom;");
}

TEST_F(Accelerators, AltSpaceAndAltWithoutALetterOfferNothing) {
    auto* spaced = Add<ui::TSpeedButton>(strip, 0, 0, 20, 20);
    spaced->SetCaption("& ");
    spaced->OnClick = [this](ui::TObject*) { log += "space;"; };
    form->SetActiveControl(edit);
    Show();
    Key(platform::VK_SPACE, kAlt);
    Key(platform::VK_F2, kAlt);
    EXPECT_EQ(log, "");
}

TEST_F(Accelerators, AHandlerThatSwallowsTheKeyStopsTheAccelerator) {
    edit->OnKeyDown = [](ui::TObject*, std::uint16_t& key, ui::TShiftState) { key = 0; };
    form->SetActiveControl(edit);
    Show();
    Key('Z', kAlt);
    EXPECT_EQ(log, "");
}

TEST(AcceleratorCaption, MarkedLetterUnderlinedAndDoubleAmpersandLiteral) {
    struct Case {
        std::string caption, shown;
        std::optional<std::size_t> underlined;
        std::optional<char32_t> letter;
    };
    const Case cases[] = {
        {"&Zamknij", "Zamknij", 0, U'Z'},
        {"&Znajdź znak", "Znajdź znak", 0, U'Z'},
        {"Zapi&sz", "Zapisz", 4, U's'},
        {"Fish && &Chips", "Fish & Chips", 7, U'C'},
        {"A&&B", "A&B", std::nullopt, std::nullopt},
        {"Info", "Info", std::nullopt, std::nullopt},
        {"&Źródło", "Źródło", 0, U'Ź'},
        {"trailing&", "trailing&", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        const ui::ShownCaption shown = ui::shown_caption(c.caption);
        EXPECT_EQ(shown.text, c.shown);
        EXPECT_EQ(shown.underlined, c.underlined);
        EXPECT_EQ(ui::accelerator_of(c.caption), c.letter);
    }
    EXPECT_TRUE(ui::is_accelerator(U'z', "&Zamknij"));
    EXPECT_TRUE(ui::is_accelerator(U'ź', "&Źródło"));
    EXPECT_FALSE(ui::is_accelerator(U'z', "&Źródło"));
    EXPECT_FALSE(ui::is_accelerator(U'a', "Zamknij"));
}

}  // namespace
