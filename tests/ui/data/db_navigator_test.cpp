// The navigator: which buttons are enabled, what a click and a held button do, its hints, its
// layout and its pictures.

#include <chrono>

#include "db_edit_fixture.h"
#include "gfx/colors.h"
#include "resources/navigator_pictures.h"
#include "station/table.h"
#include "ui/message_box.h"

namespace record_view_test {

namespace {

using namespace std::chrono_literals;
using station::TDataSetState;
using namespace ui::data;

using Navigator = RecordViewFixture;

// Five stations in call-sign order with no addresses. The tests expect the table to open on SP1A.
const std::vector<Station> kFive = {
    {"SP1A"}, {"SP2B"}, {"SP3C"}, {"SP4D"}, {"SP5E"},
};

// Enabled movement buttons as text, e.g. "--NL" (First and Prior disabled).
std::string MoveButtons(const RecordViewFixture& f, const TDBNavigator& nav) {
    std::string s;
    const char letters[] = "FPNL";
    // Letters are picked by the button's value, so the text reads right only while nbFirst..nbLast
    // are 0..3.
    for (int k = nbFirst; k <= nbLast; ++k)
        s += nav.Button(TNavigateBtn(k))->Enabled() ? letters[k] : '-';
    return s;
}

TEST_F(Navigator, MovementButtonsFollowTheBeginAndEndOfTheTable) {
    Start(kFive);
    // Opened on the first record, the table is at its beginning, so First and Prior are off.
    EXPECT_EQ(MoveButtons(*this, *nav), "--NL");  // opened on the first station
    for (auto kind : {nbInsert, nbEdit, nbRefresh}) EXPECT_TRUE(Enabled(kind));
    EXPECT_FALSE(Enabled(nbPost));
    EXPECT_FALSE(Enabled(nbCancel));

    struct Step {
        TNavigateBtn press;
        std::string current;
        std::string buttons;
    };
    // The buttons follow the table's begin and end flags, which a move sets only when it runs into
    // an end. A Prior that lands on SP1A still shows "FPNL", and only the next Prior, which cannot
    // move, switches First and Prior off.
    const Step steps[] = {
        {nbNext, "SP2B", "FPNL"},  {nbLast, "SP5E", "FP--"}, {nbPrior, "SP4D", "FPNL"},
        {nbFirst, "SP1A", "--NL"}, {nbNext, "SP2B", "FPNL"}, {nbPrior, "SP1A", "FPNL"},
        {nbPrior, "SP1A", "--NL"},  // one more Prior finds the beginning without moving
    };
    for (const auto& s : steps) {
        Press(s.press);
        EXPECT_EQ(Current(), s.current);
        EXPECT_EQ(MoveButtons(*this, *nav), s.buttons) << "after moving to " << s.current;
    }
}

TEST_F(Navigator, AfterAFoundSearchAllFourMovesAreEnabledEvenOnTheFirstStation) {
    Start(kFive);
    // A successful Locate clears the begin flag even when it lands on the first record, so all
    // four moves are enabled.
    ASSERT_TRUE(table.Locate("ZNAK", "sp1a", station::loCaseInsensitive));
    EXPECT_EQ(MoveButtons(*this, *nav), "FPNL");
    // This Prior cannot move; it sets the begin flag, so First and Prior go off while the edit
    // still shows SP1A.
    Press(nbPrior);
    EXPECT_EQ(Current(), "SP1A");
    EXPECT_EQ(edits[0]->Text(), "SP1A");
    EXPECT_EQ(MoveButtons(*this, *nav), "--NL");
}

TEST_F(Navigator, EditPostAndCancelFollowTheTablesState) {
    Start(kFive);
    Press(nbEdit);
    EXPECT_EQ(table.State(), TDataSetState::dsEdit);
    EXPECT_FALSE(Enabled(nbEdit));
    EXPECT_TRUE(Enabled(nbPost));
    EXPECT_TRUE(Enabled(nbCancel));
    Press(nbPost);
    EXPECT_EQ(table.State(), TDataSetState::dsBrowse);
    EXPECT_TRUE(Enabled(nbEdit));
    EXPECT_FALSE(Enabled(nbPost));
    // A disabled button does nothing.
    Press(nbCancel);
    EXPECT_EQ(table.State(), TDataSetState::dsBrowse);
    // An empty error list means the press on the disabled button reported nothing either.
    EXPECT_TRUE(errors.empty());
}

TEST_F(Navigator, RefreshShowsWhatAnotherProgramWroteMeanwhile) {
    Start({{"SP1A", "GDANSK"}});
    // A second table object on the same file writes a new address that the first table has not
    // read yet.
    station::TTable elsewhere("Elsewhere");
    elsewhere.TableName = table_path;
    elsewhere.Open();
    elsewhere.Edit();
    elsewhere.FieldByName("ADRES").SetAsString("SOPOT");
    elsewhere.Post();
    // Until the refresh, the edit still shows the address read when the table was opened.
    EXPECT_EQ(edits[1]->Text(), "GDANSK");
    Press(nbRefresh);
    EXPECT_EQ(edits[1]->Text(), "SOPOT");
    // The refresh is expected to report exactly one change to the address edit.
    EXPECT_EQ(changes[1], 1);
}

TEST_F(Navigator, ClosedTableDisablesEveryButton) {
    Start(kFive);
    table.Close();
    // A closed table disables all kNavigateBtnCount buttons and empties every edit.
    for (int k = 0; k < kNavigateBtnCount; ++k) EXPECT_FALSE(Enabled(TNavigateBtn(k))) << k;
    for (auto* e : edits) EXPECT_EQ(e->Text(), "");
}

TEST_F(Navigator, NeverTakesTheFocus) {
    Start(kFive);
    Focus(edits[1]);
    Press(nbNext);
    // Pressing a navigator button leaves the focus in the edit that had it.
    EXPECT_TRUE(edits[1]->Focused());
    EXPECT_FALSE(nav->CanFocus());
}

TEST_F(Navigator, AShortClickOnNextMovesOneStation) {
    Start(kFive);
    auto& next = *nav->Button(nbNext);
    // An offset of (15, 13) is the middle of a 30 by 27 button.
    const auto p = At(next, 15, 13);
    backend.mouse_down(Win(), p.x, p.y);
    Run();
    // 399 ms is one less than the 400 ms repeat delay, so only the click on release moves the
    // table.
    backend.advance_clock(399ms);
    Run();
    backend.mouse_up(Win(), p.x, p.y);
    Run();
    EXPECT_EQ(Current(), "SP2B");
    EXPECT_FALSE(next.Repeating());
}

// Next and Prior repeat while held: once after 400 ms, then every 100 ms, and once more on
// the release over the button.
TEST_F(Navigator, HoldingNextOrPriorRepeatsAfter400msThenEvery100ms) {
    // The waits add up to 399, 400, 499 and 500 ms held. For Next from SP1A that gives no move, a
    // first repeat to SP2B, no move, and a second repeat to SP3C, and the release then moves once
    // more to SP4D. Prior does the same from SP5E downward.
    struct Case {
        TNavigateBtn kind;
        void (station::TTable::*start)();
        const char* held[4];  // after 399, 1, 99 and 1 ms
        const char* released;
    } cases[] = {
        {nbNext, &station::TTable::First, {"SP1A", "SP2B", "SP2B", "SP3C"}, "SP4D"},
        {nbPrior, &station::TTable::Last, {"SP5E", "SP4D", "SP4D", "SP3C"}, "SP2B"},
    };
    Start(kFive);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        (table.*c.start)();
        Run();
        auto& button = *nav->Button(c.kind);
        const auto p = At(button, 15, 13);
        backend.mouse_down(Win(), p.x, p.y);
        Run();
        const std::chrono::milliseconds waits[] = {399ms, 1ms, 99ms, 1ms};
        for (int i = 0; i < 4; ++i) {
            backend.advance_clock(waits[i]);
            Run();
            EXPECT_EQ(Current(), c.held[i]) << i;
        }
        backend.mouse_up(Win(), p.x, p.y);
        Run();
        EXPECT_EQ(Current(), c.released);
        // Another second after the release moves nothing, so the repeat timer has stopped.
        backend.advance_clock(1000ms);
        Run();
        EXPECT_EQ(Current(), c.released);
        EXPECT_FALSE(button.Repeating());
    }
}

// Only Prior and Next repeat: every other button acts once, when it is let go.
TEST_F(Navigator, NoOtherButtonRepeats) {
    Start(kFive);
    std::vector<TNavigateBtn> done;
    // Records every click the navigator reports, so a repeat would show up as extra entries.
    nav->OnClick = [&](ui::TObject*, TNavigateBtn kind) { done.push_back(kind); };
    for (auto kind : {nbFirst, nbLast, nbInsert, nbEdit, nbPost, nbCancel, nbRefresh}) {
        SCOPED_TRACE(kind);
        // SP3C is in the middle of the table, so neither end disables First or Last.
        ASSERT_TRUE(table.Locate("ZNAK", "SP3C", 0));  // First and Last are enabled here
        // Post and Cancel are enabled only while the table is editing.
        if (kind == nbPost || kind == nbCancel) table.Edit();
        Run();
        ASSERT_TRUE(Enabled(kind));
        auto& button = *nav->Button(kind);
        const auto p = At(button, 15, 13);
        done.clear();
        backend.mouse_down(Win(), p.x, p.y);
        Run();
        // Two seconds held is well past the 400 ms delay, yet these buttons report nothing until
        // released.
        for (int i = 0; i < 10; ++i) {
            backend.advance_clock(200ms);
            Run();
        }
        EXPECT_TRUE(done.empty());
        EXPECT_FALSE(button.Repeating());
        backend.mouse_up(Win(), p.x, p.y);
        Run();
        EXPECT_EQ(done, std::vector<TNavigateBtn>{kind});
        // Returns the table to browsing before the next kind, dropping any Insert or Edit the
        // click began.
        table.Cancel();
    }
}

TEST_F(Navigator, HoldingNextWithThePointerOffMovesNothingUntilItComesBack) {
    Start(kFive);
    auto& next = *nav->Button(nbNext);
    const auto on = At(next, 15, 13);
    // An offset of 60 lies below the 27-pixel-high button, so the pointer is off it while the left
    // button stays held.
    const auto off = At(next, 15, 60);
    backend.mouse_down(Win(), on.x, on.y);
    backend.mouse_move(Win(), off.x, off.y, {.left = true});
    Run();
    // A whole second with the pointer off the button: the repeat does not move the table.
    for (int i = 0; i < 10; ++i) {
        backend.advance_clock(100ms);
        Run();
    }
    EXPECT_EQ(Current(), "SP1A");
    backend.mouse_move(Win(), on.x, on.y, {.left = true});
    // Back over the button, one 100 ms tick moves exactly one station.
    backend.advance_clock(100ms);
    Run();
    EXPECT_EQ(Current(), "SP2B");
    backend.mouse_up(Win(), off.x, off.y);  // released off the button: no click
    Run();
    EXPECT_EQ(Current(), "SP2B");
    EXPECT_FALSE(next.Repeating());
}

TEST_F(Navigator, AnErrorWhileRepeatingStopsTheRepeatAndIsReported) {
    Start(kFive);
    Focus(edits[1]);
    // Typing this text into the address edit puts the table into editing.
    Type("ЖУК");  // the save before the move will fail
    auto& next = *nav->Button(nbNext);
    const auto p = At(next, 15, 13);
    backend.mouse_down(Win(), p.x, p.y);
    Run();
    // At 400 ms the first repeat tries to move, the failing save is reported once, and the repeat
    // stops.
    backend.advance_clock(400ms);
    Run();
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_FALSE(next.Repeating());
    // No further error in the next 500 ms shows that no repeat is still running; the table stays
    // editing on SP1A.
    backend.advance_clock(500ms);
    Run();
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(Current(), "SP1A");
    EXPECT_EQ(table.State(), TDataSetState::dsEdit);
}

TEST_F(Navigator, DeleteAsksFirstAndDeletesOnlyOnOk) {
    Start(kFive);
    // The Delete button is hidden by default, so every button is made visible first.
    nav->SetVisibleButtons(TButtonSet::All());
    Run();
    bool answer_ok = false;
    // Whenever the application runs out of input with a message form showing, records the form's
    // text and answers with Return (OK) or Escape.
    app.OnInputExhausted = [&] {
        if (auto* box = dynamic_cast<ui::TMessageForm*>(app.ModalForm())) {
            errors.push_back(box->Text());
            backend.press_key(backend.focused_window(),
                              answer_ok ? platform::VK_RETURN : platform::VK_ESCAPE);
        }
    };
    Press(nbDelete);
    // Escape answers no: the question was asked once and nothing was deleted.
    EXPECT_EQ(errors, std::vector<std::string>{"Delete record?"});
    EXPECT_EQ(Current(), "SP1A");
    answer_ok = true;
    Press(nbDelete);
    EXPECT_EQ(errors.size(), 2u);
    // After an OK the deleted SP1A is gone and the next station, SP2B, becomes current.
    EXPECT_EQ(Current(), "SP2B");
    EXPECT_EQ(edits[0]->Text(), "SP2B");
}

// Deleting goes through the grid's routine: with no record there is nothing to ask about, even
// when the deletion is called for in code while the button is disabled.
TEST_F(Navigator, DeleteOnAnEmptyTableAsksNothingAndDeletesNothing) {
    Start({});
    ASSERT_FALSE(Enabled(nbDelete));
    int clicks = 0;
    nav->OnClick = [&](ui::TObject*, TNavigateBtn) { ++clicks; };
    // Called directly in code, bypassing the disabled button; with no record it neither asks,
    // reports an error nor calls OnClick.
    nav->BtnClick(nbDelete);
    Run();
    EXPECT_TRUE(errors.empty());  // neither the question nor an error
    EXPECT_EQ(clicks, 0);
}

TEST_F(Navigator, NineButtonsShareTheWidthAndEachKindHasItsOwnHint) {
    Start(kFive);
    // The hints are given in button order, one for each of the ten kinds, including the hidden
    // Delete.
    nav->SetHints({"Pierwszy record", "Poprzedni record", "Następny record", "Ostatni record",
                   "Dodaj record", "Skasuj record", "Edytuj record", "Zapisz", "Kasuj edycję",
                   "Odswież bazę"});
    EXPECT_FALSE(nav->Button(nbDelete)->Visible());
    int left = 0;
    // The nine visible buttons sit side by side, each 30 by 27, at lefts 0, 30, … 240, with the
    // hidden Delete taking no place.
    for (int k = 0; k < kNavigateBtnCount; ++k) {
        if (k == nbDelete) continue;
        const auto& b = *nav->Button(TNavigateBtn(k));
        EXPECT_EQ(b.BoundsRect(), (gfx::Rect{left, 0, 30, 27})) << k;
        left += 30;
    }
    EXPECT_EQ(nav->Button(nbEdit)->Hint(), "Edytuj record");

    // Shown when the pointer rests on the Edit button.
    const auto p = At(*nav->Button(nbEdit), 15, 13);
    backend.mouse_move(Win(), p.x, p.y);
    Run();
    // Waiting one millisecond past HintPause is enough for the hint to show.
    backend.advance_clock(std::chrono::milliseconds(app.HintPause + 1));
    Run();
    EXPECT_EQ(app.ShownHint(), "Edytuj record");
}

// --- pictures ------------------------------------------------------------------------------

// The pixels of one colour inside a button, relative to their top-left-most corner, as art.
std::vector<std::string> InkOf(const gfx::Image& frame, const ui::TControl& button,
                               gfx::Color colour) {
    // Only the inside of the button is scanned, skipping 2 pixels on each side where its frame is
    // drawn.
    const gfx::Point o = button.ClientToForm({0, 0});
    // If no pixel matches, the bounds stay inverted and the loops below run zero times, giving
    // empty art.
    int min_x = 1 << 20, min_y = 1 << 20, max_x = -1, max_y = -1;
    for (int y = 2; y < button.Height() - 2; ++y)
        for (int x = 2; x < button.Width() - 2; ++x)
            if ((frame.at(o.x + x, o.y + y) & 0xFFFFFF) == colour) {
                min_x = std::min(min_x, x), max_x = std::max(max_x, x);
                min_y = std::min(min_y, y), max_y = std::max(max_y, y);
            }
    std::vector<std::string> art;
    // Each row inside the bounding box becomes '#' for the colour and '.' for any other, so equal
    // art means the same shape wherever it sits in the button.
    for (int y = min_y; y <= max_y; ++y) {
        std::string row;
        for (int x = min_x; x <= max_x; ++x)
            row += (frame.at(o.x + x, o.y + y) & 0xFFFFFF) == colour ? '#' : '.';
        art.push_back(row);
    }
    return art;
}

// Where the black ink inside a button begins (its top-left-most corner).
gfx::Point InkCorner(const gfx::Image& frame, const ui::TControl& button) {
    const gfx::Point o = button.ClientToForm({0, 0});
    // The smallest x and the smallest y are taken separately, so the corner need not be an inked
    // pixel; with no black it stays at 1 << 20 on both axes.
    gfx::Point corner{1 << 20, 1 << 20};
    for (int y = 2; y < button.Height() - 2; ++y)
        for (int x = 2; x < button.Width() - 2; ++x)
            if ((frame.at(o.x + x, o.y + y) & 0xFFFFFF) == gfx::clBlack)
                corner = {std::min(corner.x, x), std::min(corner.y, y)};
    return corner;
}

// The art of a kind, trimmed to its ink.
std::vector<std::string> TrimmedArt(int kind) {
    constexpr int n = resources::kNavigatorPictureSize;
    // Same bounding-box trim as InkOf, applied to the n × n art rows so the two can be compared
    // directly.
    int min_x = n, min_y = n, max_x = -1, max_y = -1;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (resources::NavigatorPictureArt(kind, y)[x] == '#') {
                min_x = std::min(min_x, x), max_x = std::max(max_x, x);
                min_y = std::min(min_y, y), max_y = std::max(max_y, y);
            }
    std::vector<std::string> art;
    for (int y = min_y; y <= max_y; ++y)
        art.emplace_back(resources::NavigatorPictureArt(kind, y).substr(min_x, max_x - min_x + 1));
    return art;
}

TEST_F(Navigator, EnabledButtonsShowTheirPictureInBlackAndDisabledOnesGreyed) {
    Start(kFive);  // First, Prior, Post and Cancel are disabled on the first station
    form->Repaint();
    const gfx::Image& frame = *backend.last_frame(Win());
    for (int k = 0; k < kNavigateBtnCount; ++k) {
        if (k == nbDelete) continue;
        const auto& b = *nav->Button(TNavigateBtn(k));
        SCOPED_TRACE(k);
        // An enabled button shows its art in black. A disabled one shows no black and draws the
        // same shape in the shadow colour.
        if (b.Enabled()) {
            EXPECT_EQ(InkOf(frame, b, gfx::clBlack), TrimmedArt(k));
        } else {
            EXPECT_TRUE(InkOf(frame, b, gfx::clBlack).empty());
            EXPECT_EQ(InkOf(frame, b, gfx::clBtnShadow), TrimmedArt(k));
        }
    }
}

TEST_F(Navigator, FlatButtonsShowARaisedFrameUnderThePointerAndSinkWhenPressed) {
    Start(kFive);
    auto& next = *nav->Button(nbNext);
    const auto corner = At(next, 0, 0);
    // Repaints and reads the button's top-left pixel, which shows the flat button's frame state.
    auto corner_colour = [&] {
        form->Repaint();
        return backend.last_frame(Win())->at(corner.x, corner.y) & 0xFFFFFF;
    };
    form->Repaint();
    const auto idle_ink = InkOf(*backend.last_frame(Win()), next, gfx::clBlack);
    const gfx::Point idle_corner = InkCorner(*backend.last_frame(Win()), next);
    // An idle flat button has no frame: its corner is the face colour.
    EXPECT_EQ(corner_colour(), gfx::clBtnFace);
    const auto p = At(next, 15, 13);
    backend.mouse_move(Win(), p.x, p.y);
    Run();
    EXPECT_EQ(corner_colour(), gfx::clBtnHighlight);
    backend.mouse_down(Win(), p.x, p.y);
    Run();
    // Pressed, the frame is reversed, with shadow at the top-left corner.
    EXPECT_EQ(corner_colour(), gfx::clBtnShadow);
    // Same picture, one pixel right and down.
    form->Repaint();
    const gfx::Image& frame = *backend.last_frame(Win());
    EXPECT_EQ(InkOf(frame, next, gfx::clBlack), idle_ink);
    // The shape is unchanged and its corner has moved by (1, 1) from the idle position.
    EXPECT_EQ(InkCorner(frame, next), (gfx::Point{idle_corner.x + 1, idle_corner.y + 1}));
    backend.mouse_up(Win(), p.x, p.y);
    Run();
}

}  // namespace

}  // namespace record_view_test
