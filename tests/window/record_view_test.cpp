// The record fields and the navigator in the main window: bound to the table at start, their
// change events reaching the Info panel, and the search seen by the navigator.

#include "station/table.h"
#include "ui/data/db_edit.h"
#include "ui/data/db_navigator.h"
#include "ui/edit.h"
#include "ui/panel.h"
#include "ui/speed_button.h"
#include "window_fixture.h"

namespace window::testing {
namespace {

using ui::data::TNavigateBtn;

class RecordViewTest : public WindowTest {
  protected:
    void SetUp() override {
        Start({{"SP9ZZZ", "ZAKOPANE"}, {"SP1AAA", "GDANSK"}, {"SP5MMM", "WARSZAWA"}});
    }
    void Press(TNavigateBtn kind) { Click(*form->DBNavigator1->Button(kind), 15, 13); }
    bool Enabled(TNavigateBtn kind) { return form->DBNavigator1->Button(kind)->Enabled(); }
    void ShowInfo() {
        Click(*form->SpeedButton2, 20, 13);
        ASSERT_TRUE(form->Panel6->Visible());
    }
};

TEST_F(RecordViewTest, TheFieldsShowTheFirstStationInCallsignOrderAtStart) {
    EXPECT_EQ(form->DBEdit1->Text(), "SP1AAA");
    EXPECT_EQ(form->DBEdit2->Text(), "GDANSK");
    EXPECT_EQ(form->DBEdit3->Text(), "");
    EXPECT_FALSE(Enabled(ui::data::nbFirst));
    EXPECT_FALSE(Enabled(ui::data::nbPrior));
    EXPECT_TRUE(Enabled(ui::data::nbNext));
    EXPECT_TRUE(Enabled(ui::data::nbEdit));
    EXPECT_FALSE(Enabled(ui::data::nbPost));
    // Limits come from the fields' sizes.
    const int limits[] = {11, 60, 10, 6, 3};
    ui::data::TDBEdit* edits[] = {form->DBEdit1, form->DBEdit2, form->DBEdit3, form->DBEdit4,
                                  form->DBEdit5};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(edits[i]->MaxLength(), limits[i]) << i;
}

TEST_F(RecordViewTest, InsertBlanksTheFieldsAndHidesTheInfoPanel) {
    ShowInfo();
    Press(ui::data::nbInsert);
    EXPECT_EQ(form->Table1->State(), station::TDataSetState::dsInsert);
    EXPECT_EQ(form->DBEdit1->Text(), "");
    EXPECT_FALSE(form->Panel6->Visible());
}

TEST_F(RecordViewTest, TypingIntoTheAddressHidesTheInfoPanel) {
    ShowInfo();
    Click(*form->DBEdit2, 120, 10);  // after the text, left of the panel
    EXPECT_TRUE(form->Panel6->Visible());
    Type("x");
    EXPECT_EQ(form->DBEdit2->Text(), "GDANSKX");
    EXPECT_FALSE(form->Panel6->Visible());
}

TEST_F(RecordViewTest, TabGoesThroughTheFieldsInDesignOrder) {
    form->DBEdit1->SetFocus();
    Run();
    for (auto* next : {form->DBEdit2, form->DBEdit3, form->DBEdit4, form->DBEdit5}) {
        Key(platform::VK_TAB);
        EXPECT_TRUE(next->Focused()) << next->Name();
    }
}

TEST_F(RecordViewTest, AfterAFoundSearchAllFourMovesAreEnabled) {
    Type("sp1aaa");
    Key(platform::VK_RETURN);
    EXPECT_EQ(form->DBEdit1->Text(), "SP1AAA");
    for (int k = ui::data::nbFirst; k <= ui::data::nbLast; ++k)
        EXPECT_TRUE(Enabled(TNavigateBtn(k))) << k;
    Press(ui::data::nbPrior);
    EXPECT_EQ(form->DBEdit1->Text(), "SP1AAA");
    EXPECT_FALSE(Enabled(ui::data::nbFirst));
}

TEST_F(RecordViewTest, TheNavigatorShowsItsHintsAndTheEditButtonsIsEdytujRecord) {
    const auto* edit = form->DBNavigator1->Button(ui::data::nbEdit);
    const auto p = edit->ClientToForm({15, 13});
    backend.mouse_move(Window(), p.x, p.y);
    Run();
    backend.advance_clock(std::chrono::milliseconds(app->HintPause + 1));
    Run();
    EXPECT_EQ(app->ShownHint(), "Edytuj record");
}

// Every button of the strip shows its own hint when the pointer rests on it, a disabled one
// too; the texts are read from the window's design, the hidden delete kind's excluded.
TEST_F(RecordViewTest, EveryNavigatorButtonShowsItsHintEnabledOrNot) {
    const struct {
        TNavigateBtn kind;
        const char* hint;
    } buttons[] = {
        {ui::data::nbFirst, "Pierwszy record"}, {ui::data::nbPrior, "Poprzedni record"},
        {ui::data::nbNext, "Następny record"},  {ui::data::nbLast, "Ostatni record"},
        {ui::data::nbInsert, "Dodaj record"},   {ui::data::nbEdit, "Edytuj record"},
        {ui::data::nbPost, "Zapisz"},           {ui::data::nbCancel, "Kasuj edycję"},
        {ui::data::nbRefresh, "Odswież bazę"},
    };
    ASSERT_FALSE(Enabled(ui::data::nbFirst));  // the first station: First and Prior are off
    ASSERT_FALSE(Enabled(ui::data::nbPost));
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.hint);
        const auto* button = form->DBNavigator1->Button(b.kind);
        const auto p = button->ClientToForm({15, 13});
        backend.mouse_move(Window(), p.x, p.y);
        Run();
        backend.advance_clock(std::chrono::milliseconds(app->HintPause + 1));
        Run();
        EXPECT_EQ(app->ShownHint(), b.hint);
    }
}

// Root may write any file: the program runs in an unprivileged child on a table only it can read.
TEST_F(WindowTest, OnATableThatMayOnlyBeReadTheFieldsRefuseTypingAndEditingIsGreyed) {
    MakeTable({{"SP1AAA", "GDANSK"}, {"SP2BBB", "TORUN"}});
    station::testing::make_read_only(dir.path());
    const int failed_step = station::testing::run_as_nobody([&] {
        Launch();
        int code = 0;
        auto check = [&](bool ok, int fail) {
            if (!ok && code == 0) code = fail;
        };
        auto* nav = form->DBNavigator1;
        check(!form->Table1->CanModify(), 11);
        for (auto kind : {ui::data::nbInsert, ui::data::nbEdit, ui::data::nbPost,
                          ui::data::nbCancel, ui::data::nbRefresh})
            check(!nav->Button(kind)->Enabled(), 12);
        // Insert and Edit show their pictures greyed: shadow, no black ink.
        for (auto kind : {ui::data::nbInsert, ui::data::nbEdit}) {
            const ui::TControl& b = *nav->Button(kind);
            const gfx::Point at = b.ClientToForm({2, 2});
            check(CountColour(at.x, at.y, b.Width() - 4, b.Height() - 4, gfx::clBlack) == 0, 13);
            check(CountColour(at.x, at.y, b.Width() - 4, b.Height() - 4, gfx::clBtnShadow) > 0, 14);
        }
        Click(*form->DBEdit2, 120, 10);
        Type("x");
        Key(platform::VK_BACK);
        Key(platform::VK_DELETE);
        check(form->DBEdit2->Text() == "GDANSK", 15);
        check(form->Table1->State() == station::TDataSetState::dsBrowse, 16);
        Click(*nav->Button(ui::data::nbNext), 15, 13);
        check(form->DBEdit1->Text() == "SP2BBB", 17);
        return code;
    });
    EXPECT_EQ(failed_step, 0);
}

}  // namespace
}  // namespace window::testing
