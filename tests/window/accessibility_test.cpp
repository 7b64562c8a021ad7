// What a screen reader is told about the main window: the tree it reads, the events it hears
// while the user works, and the requests it makes, on the headless backend with the recording
// accessibility layer.

#include <functional>

#include "platform/accessibility_recorder.h"
#include "station/table.h"
#include "ui/button.h"
#include "ui/data/db_edit.h"
#include "ui/data/db_grid.h"
#include "ui/data/db_navigator.h"
#include "ui/edit.h"
#include "ui/label.h"
#include "ui/message_box.h"
#include "ui/panel.h"
#include "ui/speed_button.h"
#include "window_fixture.h"

namespace window::testing {
namespace {

using platform::AccessibleRequestEvent;
using platform::KeyModifiers;
using platform::a11y::Request;
using platform::a11y::RequestKind;

std::vector<Station> stations() {
    return {{"SP9ABC", "ul. Źródlana 12", "Łukasz", "KO00AA", "K"},
            {"SQ5XYZ", "ul. Długa 1", "Zofia", "KO02MD", "W"},
            {"SP7ZOL", "ul. Ogrodowa 3", "Jan", "JO91AA", "E"}};
}

class AccessibilityTest : public WindowTest {
  protected:
    void SetUp() override {
        Start(stations());
        recorder.clear();
    }
    // The events since the last call.
    std::vector<std::string> Events() { return recorder.take(); }
    std::string Tree(const platform::a11y::Node& node) {
        return platform::a11y::dump_tree(node, {.states = true, .text = true});
    }
    // Asks what a screen reader asks, through the loop.
    void Ask(platform::a11y::Node& node, Request request) {
        backend.push_event(
            AccessibleRequestEvent{platform::kNoWindow, node.accessible_id(), std::move(request)});
        Run();
    }
    // Answers the next message box with a key, keeping the tree the screen reader found in it.
    void AnswerBoxWith(platform::VirtualKey key) {
        app->OnInputExhausted = [this, key] {
            auto* box = dynamic_cast<ui::TMessageForm*>(app->ModalForm());
            if (!box) return;
            box_tree = Tree(*box);
            backend.press_key(box->Handle(), key);
        };
    }

    platform::a11y::Recorder recorder;
    std::string box_tree;
};

// Every part as a screen reader needs it: the frame, the record fields and the search box
// labelled by the captions beside them, the buttons with their click (Alt+Z on the close button
// only: the search button's Z is taken by it), the navigator as a tool bar with First and Prior
// disabled on the first record, the status bar named by its text, the grid as a table of the
// record window with its titles as column headers and the current row selected, its scroll bar.
TEST_F(AccessibilityTest, TheWindowAsAScreenReaderReadsIt) {
    EXPECT_EQ("\n" + Tree(app->AccessibleRoot()), R"(
application "eterspis" [enabled visible showing]
  frame "ETERSPIS" [active enabled visible showing]
    panel "" [enabled visible showing]
      label "ZNAK" [enabled visible showing]
      label "ADRES" [enabled visible showing]
      label "IMIĘ" [enabled visible showing]
      label "LOKATOR" [enabled visible showing]
      label "WOJEWÓDZTWO" [enabled visible showing]
      label "ETERSPIS" [enabled visible showing]
      filler "" [enabled visible showing]
      label "ETERSPIS" [enabled visible showing]
      table "" [enabled focusable visible showing manages-descendants] size=3x5
        column header "ZNAK" [enabled visible showing] at=-1,0
        column header "ADRES" [enabled visible showing] at=-1,1
        column header "IMIE" [enabled visible showing] at=-1,2
        column header "LOK" [enabled visible showing] at=-1,3
        column header "WOJ" [enabled visible showing] at=-1,4
        table cell "SP7ZOL" [enabled focusable visible showing selectable selected] at=0,0
        table cell "ul. Ogrodowa 3" [enabled focusable visible showing selectable selected] at=0,1
        table cell "Jan" [enabled focusable visible showing selectable selected] at=0,2
        table cell "JO91AA" [enabled focusable visible showing selectable selected] at=0,3
        table cell "E" [enabled focusable visible showing selectable selected] at=0,4
        table cell "SP9ABC" [enabled focusable visible showing selectable] at=1,0
        table cell "ul. Źródlana 12" [enabled focusable visible showing selectable] at=1,1
        table cell "Łukasz" [enabled focusable visible showing selectable] at=1,2
        table cell "KO00AA" [enabled focusable visible showing selectable] at=1,3
        table cell "K" [enabled focusable visible showing selectable] at=1,4
        table cell "SQ5XYZ" [enabled focusable visible showing selectable] at=2,0
        table cell "ul. Długa 1" [enabled focusable visible showing selectable] at=2,1
        table cell "Zofia" [enabled focusable visible showing selectable] at=2,2
        table cell "KO02MD" [enabled focusable visible showing selectable] at=2,3
        table cell "W" [enabled focusable visible showing selectable] at=2,4
        scroll bar "" [enabled visible showing vertical] value=0 of 0..4
      entry "ZNAK" [enabled focusable visible showing editable single-line] text="SP7ZOL" caret=0 labelled-by="ZNAK"
      entry "ADRES" [enabled focusable visible showing editable single-line] text="UL. OGRODOWA 3" caret=0 labelled-by="ADRES"
      entry "IMIĘ" [enabled focusable visible showing editable single-line] text="JAN" caret=0 labelled-by="IMIĘ"
      entry "LOKATOR" [enabled focusable visible showing editable single-line] text="JO91AA" caret=0 labelled-by="LOKATOR"
      entry "WOJEWÓDZTWO" [enabled focusable visible showing editable single-line] text="E" caret=0 labelled-by="WOJEWÓDZTWO"
      status bar "Szukanie znaku" [enabled visible showing]
        label "Szukanie znaku" [enabled visible showing]
    panel "" [enabled visible showing]
      tool bar "" [enabled visible showing]
        push button "Pierwszy record" [visible showing] action=click
        push button "Poprzedni record" [visible showing] action=click
        push button "Następny record" [enabled visible showing] action=click
        push button "Ostatni record" [enabled visible showing] action=click
        push button "Dodaj record" [enabled visible showing] action=click
        push button "Edytuj record" [enabled visible showing] action=click
        push button "Zapisz" [visible showing] action=click
        push button "Kasuj edycję" [visible showing] action=click
        push button "Odswież bazę" [enabled visible showing] action=click
      push button "Info" [enabled visible showing] action=click
    panel "" [enabled visible showing]
      label "Szukaj znaku" [enabled visible showing]
      push button "Zamknij" [enabled visible showing] action=click(<Alt>z)
      push button "Znajdź znak" [enabled visible showing] action=click
      entry "Szukaj znaku" [enabled focusable focused visible showing editable single-line] text="" caret=0 labelled-by="Szukaj znaku"
    panel "" [enabled visible showing]
)");
}

// What a screen reader hears, step by step, from the start (the search box focused, SP7ZOL the
// first station and current).
TEST_F(AccessibilityTest, WhatAScreenReaderHearsWhileTheUserWorks) {
    using Steps = std::function<void()>;
    struct Case {
        const char* what;
        Steps act;
        std::vector<std::string> events;
    };
    const KeyModifiers ctrl{.ctrl = true};
    const Case cases[] = {
        {"typing into the search box",
         [this] { Type("sq5"); },
         {
             "insert entry \"Szukaj znaku\" 0 \"S\"",
             "caret entry \"Szukaj znaku\" 1",
             "insert entry \"Szukaj znaku\" 1 \"Q\"",
             "caret entry \"Szukaj znaku\" 2",
             "insert entry \"Szukaj znaku\" 2 \"5\"",
             "caret entry \"Szukaj znaku\" 3",
         }},
        {"Enter finds the station",
         [this] {
             Type("sq5xyz");
             Events();
             Key(platform::VK_RETURN);
         },
         {
             "value scroll bar \"\" 2",
             "active-cell table \"\" 2,0 \"SQ5XYZ\"",
             "remove entry \"ZNAK\" 1 \"P7ZOL\"",
             "insert entry \"ZNAK\" 1 \"Q5XYZ\"",
             "remove entry \"ADRES\" 4 \"OGRODOWA 3\"",
             "insert entry \"ADRES\" 4 \"DŁUGA 1\"",
             "remove entry \"IMIĘ\" 0 \"JAN\"",
             "insert entry \"IMIĘ\" 0 \"ZOFIA\"",
             "remove entry \"LOKATOR\" 0 \"JO91AA\"",
             "insert entry \"LOKATOR\" 0 \"KO02MD\"",
             "remove entry \"WOJEWÓDZTWO\" 0 \"E\"",
             "insert entry \"WOJEWÓDZTWO\" 0 \"W\"",
             "state push button \"Pierwszy record\" enabled=1",
             "state push button \"Poprzedni record\" enabled=1",
             "name label \"Znaleziony znak SQ5XYZ\"",
             "name status bar \"Znaleziony znak SQ5XYZ\"",
             "announce \"Znaleziony znak SQ5XYZ\"",
         }},
        {"a search that finds nothing",
         [this] {
             Type("xx");
             Events();
             Key(platform::VK_RETURN);
         },
         {
             "name label \"Brak w bazie szukanego znaku ! XX\"",
             "name status bar \"Brak w bazie szukanego znaku ! XX\"",
             "announce \"Brak w bazie szukanego znaku ! XX\"",
         }},
        {"Tab into the grid, Down, Right",
         [this] {
             Key(platform::VK_TAB);
             Key(platform::VK_DOWN);
             Key(platform::VK_RIGHT);
         },
         {
             "focus table \"\"",
             "active-cell table \"\" 0,0 \"SP7ZOL\"",
             "value scroll bar \"\" 2",
             "active-cell table \"\" 1,0 \"SP9ABC\"",
             "remove entry \"ZNAK\" 2 \"7ZOL\"",
             "insert entry \"ZNAK\" 2 \"9ABC\"",
             "remove entry \"ADRES\" 4 \"OGRODOWA 3\"",
             "insert entry \"ADRES\" 4 \"ŹRÓDLANA 12\"",
             "remove entry \"IMIĘ\" 0 \"JAN\"",
             "insert entry \"IMIĘ\" 0 \"ŁUKASZ\"",
             "remove entry \"LOKATOR\" 0 \"JO91\"",
             "insert entry \"LOKATOR\" 0 \"KO00\"",
             "remove entry \"WOJEWÓDZTWO\" 0 \"E\"",
             "insert entry \"WOJEWÓDZTWO\" 0 \"K\"",
             "state push button \"Pierwszy record\" enabled=1",
             "state push button \"Poprzedni record\" enabled=1",
             "active-cell table \"\" 1,1 \"ul. Źródlana 12\"",
         }},
        {"the delete box, cancelled",
         [this, ctrl] {
             Key(platform::VK_TAB);
             Events();
             AnswerBoxWith(platform::VK_ESCAPE);
             Key(platform::VK_DELETE, ctrl);
         },
         {
             "child-added application \"eterspis\" alert \"Confirm\"",
             "window:create alert \"Confirm\"",
             "state frame \"ETERSPIS\" active=0",
             "window:deactivate frame \"ETERSPIS\"",
             "window:activate alert \"Confirm\"",
             "state alert \"Confirm\" active=1",
             "focus push button \"OK\"",
             "window:deactivate alert \"Confirm\"",
             "window:destroy alert \"Confirm\"",
             "child-removed application \"eterspis\" alert \"Confirm\"",
             "window:activate frame \"ETERSPIS\"",
             "state frame \"ETERSPIS\" active=1",
             "focus table \"\"",
         }},
        {"the Info panel shown and hidden",
         [this] {
             Click(*form->SpeedButton2, 5, 5);
             Click(*form->SpeedButton2, 5, 5);
         },
         {
             "state panel \"\" visible=1",
             "state panel \"\" showing=1",
             "state panel \"\" visible=0",
             "state panel \"\" showing=0",
         }},
    };
    const std::filesystem::path outside = old_cwd;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The program started afresh, in the same folder (no case changes the table).
        app.reset();
        std::filesystem::current_path(outside);
        recorder.clear();
        Launch();
        Events();
        c.act();
        const auto events = Events();
        EXPECT_EQ(events, c.events);
    }
}

// The box a screen reader finds when the grid asks before deleting: an alert named by its
// caption, modal, holding its text and its buttons, the default one focused.
TEST_F(AccessibilityTest, TheDeleteBoxAsAScreenReaderReadsIt) {
    Key(platform::VK_TAB);
    AnswerBoxWith(platform::VK_ESCAPE);
    Key(platform::VK_DELETE, {.ctrl = true});
    EXPECT_EQ(box_tree, R"(alert "Confirm" [active enabled visible showing modal]
  label "Delete record?" [enabled visible showing]
  push button "OK" [enabled focusable focused visible showing] action=click
  push button "Cancel" [enabled focusable visible showing] action=click
)");
}

// A screen reader's requests are done by the loop, and only on what the user could use then.
TEST_F(AccessibilityTest, RequestsDoWhatTheUserCouldDo) {
    // Text set through the screen reader goes in as typed (upper case), and the search button's
    // action searches.
    Ask(*form->Edit1, {RequestKind::SetText, 0, 0, "sq5xyz"});
    EXPECT_EQ(form->Edit1->Text(), "SQ5XYZ");
    Ask(*form->SpeedButton1, {RequestKind::DoAction});
    EXPECT_EQ(form->Label1->Caption(), "Znaleziony znak SQ5XYZ");

    // The navigator's buttons act while enabled, and not while disabled.
    ui::data::TNavButton* first = form->DBNavigator1->Button(ui::data::nbFirst);
    Ask(*first, {RequestKind::DoAction});
    EXPECT_EQ(form->Table1->FieldValues("ZNAK"), "SP7ZOL");
    ASSERT_FALSE(first->Enabled());
    Ask(*form->DBNavigator1->Button(ui::data::nbNext), {RequestKind::DoAction});
    Ask(*first, {RequestKind::DoAction});
    EXPECT_EQ(form->Table1->FieldValues("ZNAK"), "SP7ZOL");
    form->Table1->Next();
    Ask(*form->DBNavigator1->Button(ui::data::nbDelete), {RequestKind::DoAction});
    EXPECT_EQ(form->Table1->FieldValues("ZNAK"), "SP9ABC") << "the hidden Delete acted";

    // Taking the focus: a record field, a cell of the grid (which becomes the current cell).
    Ask(*form->DBEdit2, {RequestKind::GrabFocus});
    EXPECT_EQ(form->ActiveControl(), static_cast<ui::TWinControl*>(form->DBEdit2));
    Ask(*form->DBGrid1->accessible_cell(2, 2), {RequestKind::GrabFocus});
    EXPECT_EQ(form->ActiveControl(), form->DBGrid1);
    EXPECT_EQ(form->Table1->FieldValues("ZNAK"), "SQ5XYZ");
    EXPECT_EQ(form->DBGrid1->SelectedIndex(), 2);

    // A credit link jumps only while the Info panel shows it.
    Ask(*form->Label10, {RequestKind::DoAction});
    EXPECT_TRUE(opened_pages.empty());
    Ask(*form->SpeedButton2, {RequestKind::DoAction});
    Ask(*form->Label10, {RequestKind::DoAction});
    EXPECT_EQ(opened_pages, std::vector<std::string>{kDonorPage});
}

TEST_F(AccessibilityTest, RequestsForAWindowUnderABoxOrForAGoneNodeAreDropped) {
    std::uint64_t gone = 0;
    app->OnInputExhausted = [&] {
        auto* box = dynamic_cast<ui::TMessageForm*>(app->ModalForm());
        if (!box) return;
        if (gone == 0) {
            gone = box->Buttons()[0]->accessible_id();
            // The close button of the main window, under the box: nothing happens.
            backend.push_event(AccessibleRequestEvent{
                platform::kNoWindow, form->SpeedButton3->accessible_id(), {RequestKind::DoAction}});
            backend.press_key(box->Handle(), platform::VK_ESCAPE);
        }
    };
    Key(platform::VK_TAB);
    Key(platform::VK_DELETE, {.ctrl = true});
    ASSERT_NE(gone, 0u);
    EXPECT_FALSE(app->Terminated());
    EXPECT_EQ(platform::a11y::Node::find(gone), nullptr);
    // The box's OK button is gone with the box: its request finds nothing to do.
    backend.push_event(AccessibleRequestEvent{platform::kNoWindow, gone, {RequestKind::DoAction}});
    Run();
    EXPECT_EQ(form->Table1->FieldValues("ZNAK"), "SP7ZOL");
}

}  // namespace
}  // namespace window::testing
