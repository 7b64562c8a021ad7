#include "base/utf8.h"
#include "engine/engine_error.h"
#include "station/table.h"
#include "tests/ui/menu_text.h"
#include "ui/edit.h"
#include "ui/label.h"
#include "ui/speed_button.h"
#include "window_fixture.h"

namespace window::testing {
namespace {

using platform::KeyModifiers;
using platform::VK_RETURN;

std::vector<Station> stations() {
    return {{"SP9ABC"}, {"sp7żół"}, {"SQ5XYZ"}, {"SP1AAAAAAAA"}, {"HF0POL"}};
}

class SearchTest : public WindowTest {
  protected:
    void SetUp() override { Start(stations()); }
    std::string Status() const { return form->Label1->Caption(); }
    gfx::Color StatusColour() const { return form->Label1->Font().color; }
    std::string Current() const { return form->Table1->FieldValues("ZNAK").value_or("<null>"); }
    void ClearBox() { form->Edit1->SetText(""); }
    // Status frame Panel4 in client coordinates.
    int StatusPixels(gfx::Color colour) { return CountColour(272, 33 + 152, 337, 25, colour); }
};

TEST_F(SearchTest, StartsWithTheSearchBoxFocusedAndTheIdleStatus) {
    EXPECT_EQ(form->ActiveControl(), form->Edit1);
    EXPECT_EQ(Status(), "Szukanie znaku");
    EXPECT_EQ(StatusColour(), gfx::clWindowText);
    EXPECT_EQ(SearchCall, "");
}

// The search box has the edit's shortcut menu: a callsign pasted from it is searched for.
TEST_F(SearchTest, TheSearchBoxHasTheEditShortcutMenu) {
    backend.set_clipboard_text("sq5xyz");
    const gfx::Point p = form->Edit1->ClientToForm({10, 10});
    backend.click(Window(), p.x, p.y, platform::MouseButton::Right);
    Run();
    EXPECT_EQ(ui_test::MenuText(*app), "~Undo|-|~Cut|~Copy|Paste|~Delete|-|~Select All");
    Type("p");
    EXPECT_EQ(form->Edit1->Text(), "SQ5XYZ");
    Key(VK_RETURN);
    EXPECT_EQ(Current(), "SQ5XYZ");
}

TEST_F(SearchTest, EnterFindsTheStationIgnoringCaseAndShowsItAsStored) {
    Type("sp7żół");
    EXPECT_EQ(form->Edit1->Text(), "SP7ŻÓŁ");  // typed letters appear in upper case
    Key(VK_RETURN);
    EXPECT_EQ(Current(), "sp7żół");
    EXPECT_EQ(Status(), "Znaleziony znak sp7żół");
    EXPECT_EQ(StatusColour(), gfx::clBlue);
    EXPECT_GT(StatusPixels(gfx::clBlue), 50);
    EXPECT_EQ(StatusPixels(gfx::clRed), 0);
    // The query stays in the box and the focus where it was.
    EXPECT_EQ(form->Edit1->Text(), "SP7ŻÓŁ");
    EXPECT_EQ(form->ActiveControl(), form->Edit1);
}

TEST_F(SearchTest, NotFoundMessagesOfTheTwoPaths) {
    struct Case {
        const char* typed;
        bool by_button;
        const char* status;
    } cases[] = {
        {"SP0XX", false, "Brak w bazie szukanego znaku ! SP0XX"},
        {"SP0XX", true, "Brak w bazie szukanego znaku SP0XX"},
        {"", false, "Brak w bazie szukanego znaku ! "},
        {"", true, "Brak w bazie szukanego znaku "},
        {" sp9abc  ", false, "Brak w bazie szukanego znaku !  SP9ABC  "},  // spaces count
        {"SP9AB", false, "Brak w bazie szukanego znaku ! SP9AB"},  // a beginning is not enough
        {"SP9ABC*", true, "Brak w bazie szukanego znaku SP9ABC*"},
        // Twelve characters and more: only the first eleven are searched for and shown.
        {"SP1AAAAAAAAB", false, "Znaleziony znak SP1AAAAAAAA"},
        {"SP0XXXXXXXXYYY", true, "Brak w bazie szukanego znaku SP0XXXXXXXX"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ClearBox();
        form->Table1->First();
        Type(c.typed);
        if (c.by_button)
            Click(*form->SpeedButton1, 10, 10);
        else
            Key(VK_RETURN);
        EXPECT_EQ(Status(), c.status);
        bool found = std::string(c.status).starts_with("Znaleziony");
        EXPECT_EQ(StatusColour(), found ? gfx::clBlue : gfx::clRed);
        if (!found) {
            EXPECT_EQ(Current(), "HF0POL");  // the current station stays
            EXPECT_GT(StatusPixels(gfx::clRed), 50);
        }
        EXPECT_LE(base::utf8::length(SearchCall), 11u);
    }
}

TEST_F(SearchTest, EveryKeyWithCode13SearchesAndCtrlMDoesNot) {
    struct Case {
        const char* what;
        platform::VirtualKey key;
        KeyModifiers modifiers;
        bool searches;
    } cases[] = {
        {"Enter", VK_RETURN, {}, true},
        {"Shift+Enter", VK_RETURN, {.shift = true}, true},
        {"Ctrl+Enter", VK_RETURN, {.ctrl = true}, true},
        {"Alt+Enter", VK_RETURN, {.alt = true}, true},
        {"Ctrl+M", 'M', {.ctrl = true}, false},
        {"M", 'M', {}, false},
    };
    Type("SQ5XYZ");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        form->Table1->First();
        form->Label1->SetCaption("idle");
        Key(c.key, c.modifiers);
        EXPECT_EQ(Status(), c.searches ? "Znaleziony znak SQ5XYZ" : "idle");
        EXPECT_EQ(Current(), c.searches ? "SQ5XYZ" : "HF0POL");
    }
}

TEST_F(SearchTest, HeldEnterSearchesAgainOnEveryRepeat) {
    Type("SP9ABC");
    backend.key_down(Window(), VK_RETURN);
    Run();
    EXPECT_EQ(Current(), "SP9ABC");
    form->Table1->First();
    backend.key_down(Window(), VK_RETURN, {}, /*repeat=*/true);
    Run();
    EXPECT_EQ(Current(), "SP9ABC");
    EXPECT_EQ(Status(), "Znaleziony znak SP9ABC");
}

TEST_F(SearchTest, SearchingTheCurrentStationAgainFindsIt) {
    Type("sq5xyz");
    Key(VK_RETURN);
    form->Label1->SetCaption("idle");
    Key(VK_RETURN);
    EXPECT_EQ(Current(), "SQ5XYZ");
    EXPECT_EQ(Status(), "Znaleziony znak SQ5XYZ");
}

TEST_F(SearchTest, ButtonTakesNoFocus) {
    Type("SP9ABC");
    Click(*form->SpeedButton1, 40, 10);
    EXPECT_EQ(Status(), "Znaleziony znak SP9ABC");
    EXPECT_EQ(form->ActiveControl(), form->Edit1);
    Key(VK_RETURN);  // Enter repeats the same search
    EXPECT_EQ(Status(), "Znaleziony znak SP9ABC");
}

// A pending edit that cannot be saved stops the search before the status line is touched; the
// error goes to the application's report and the window goes on.
TEST_F(SearchTest, RefusedSaveOfAPendingEditReachesTheErrorBox) {
    form->Table1->Edit();
    form->Table1->FieldByName("ZNAK").SetAsString("SP9ABC");  // another station's callsign
    Type("SQ5XYZ");
    Key(VK_RETURN);  // the error box is shown and, with no more input, closed
    EXPECT_EQ(Status(), "Szukanie znaku");
    EXPECT_EQ(StatusColour(), gfx::clWindowText);
    EXPECT_EQ(form->Table1->State(), station::TDataSetState::dsEdit);
    EXPECT_FALSE(app->Terminated());
    form->Table1->Cancel();
    Key(VK_RETURN);
    EXPECT_EQ(Status(), "Znaleziony znak SQ5XYZ");
}

TEST_F(SearchTest, AltZPressesTheCloseButtonNotTheSearchButton) {
    Type("z");  // in the search box a z is text
    EXPECT_EQ(form->Edit1->Text(), "Z");
    EXPECT_FALSE(app->Terminated());
    Key('Z', {.alt = true});
    EXPECT_EQ(Status(), "Szukanie znaku");
    EXPECT_TRUE(app->Terminated());
}

}  // namespace
}  // namespace window::testing
