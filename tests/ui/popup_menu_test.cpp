// Shortcut menus: where they open, how the keyboard and the mouse pick a command, what closes
// them, and how they look.

#include <string>
#include <vector>

#include "tests/ui/ui_fixture.h"
#include "ui/edit.h"
#include "ui/popup_menu.h"
#include "ui/speed_button.h"

namespace {

using ui_test::UiFixture;

// Fixture for every test below: a menu whose item 1 is the separator and item 2 the only disabled
// entry, a speed button and an edit. Each command appends its name to `chosen`, so the vector
// records which commands ran and in what order.
class PopupMenu : public UiFixture {
  public:
    PopupMenu() {
        menu = new ui::TPopupMenu(form);
        auto command = [this](const char* name) {
            // The inner handler keeps only the name pointer, which stays valid because every name
            // passed in is a string literal.
            return [this, name](ui::TObject*) { chosen.push_back(name); };
        };
        // Accelerators: O for Open, G for Greyed, E for Send, and S shared by Save and Sort; the
        // tests index items in this order, 0 to 5.
        menu->Items = {
            {"&Open", true, command("open")},    ui::kMenuSeparator,
            {"&Greyed", false, command("grey")}, {"&Save", true, command("save")},
            {"S&end", true, command("send")},    {"&Sort", true, command("sort")},
        };
        // These bounds cover form point 320,260, which APressElsewhereOnlyClosesIt clicks.
        button = Add<ui::TSpeedButton>(form, 300, 250, 80, 25);
        button->OnClick = [this](ui::TObject*) { chosen.push_back("button"); };
        edit = Add<ui::TEdit>(form, 10, 250, 100, 21);
        Show();
        // The edit holds the focus so that tests can show menu keys never reach it; Run settles
        // the resulting events before any test starts.
        edit->SetFocus();
        Run();
    }
    // Opens the menu at a point of the form.
    void Open(int x = 50, int y = 60) {
        // Popup takes desktop coordinates, so the form-relative point is shifted by the client
        // origin.
        const gfx::Point origin = backend.client_origin(Win());
        menu->Popup({origin.x + x, origin.y + y}, form);
        Run();
        ASSERT_NE(Menu(), nullptr);
    }
    platform::WindowId MenuWin() const { return Menu()->Handle(); }
    // A point of an item, in the menu window's coordinates.
    gfx::Point On(int item) const {
        // Centre of the item's rect: a rect at left 2, top 20, 100 wide and 18 high gives 52,29.
        // Menu() must be non-null, so call this only while the menu is open.
        const gfx::Rect r = Menu()->ItemRect(item);
        return {r.left + r.width / 2, r.top + r.height / 2};
    }

    ui::TPopupMenu* menu = nullptr;
    ui::TSpeedButton* button = nullptr;
    ui::TEdit* edit = nullptr;
    std::vector<std::string> chosen;
};

TEST_F(PopupMenu, OpensAtThePointWithoutTakingTheKeyboard) {
    Open(50, 60);
    const gfx::Point origin = backend.client_origin(Win());
    EXPECT_TRUE(backend.visible(MenuWin()));
    EXPECT_EQ(backend.kind(MenuWin()), platform::WindowKind::Menu);
    EXPECT_EQ(backend.position(MenuWin()), (gfx::Point{origin.x + 50, origin.y + 60}));
    // The form keeps the keyboard focus while the menu shows.
    EXPECT_EQ(backend.focused_window(), Win());
    // In MenuText, items are joined by '|', '-' is the separator, '~' marks a disabled item,
    // brackets mark the highlight, and "(closed)" means no menu.
    EXPECT_EQ(MenuText(), "Open|-|~Greyed|Save|Send|Sort");
    EXPECT_TRUE(menu->IsOpen());
}

TEST_F(PopupMenu, NearTheDesktopsEdgeItOpensLeftOfAndAboveThePoint) {
    const gfx::Point origin = backend.client_origin(Win());
    // A point near the desktop's bottom-right corner, so the menu is expected with its
    // bottom-right corner at the point.
    menu->Popup({1020, 760}, form);
    Run();
    ASSERT_NE(Menu(), nullptr);
    EXPECT_EQ(backend.position(MenuWin()),
              (gfx::Point{1020 - Menu()->Width(), 760 - Menu()->Height()}));
    EXPECT_LT(origin.x, 1020);
}

TEST_F(PopupMenu, ArrowsMoveTheHighlightOverEveryItemButSeparators) {
    Open();
    const struct {
        platform::VirtualKey key;
        const char* menu;
    } steps[] = {
        {platform::VK_DOWN, "[Open]|-|~Greyed|Save|Send|Sort"},
        {platform::VK_DOWN, "Open|-|[~Greyed]|Save|Send|Sort"},
        {platform::VK_DOWN, "Open|-|~Greyed|[Save]|Send|Sort"},
        {platform::VK_END, "Open|-|~Greyed|Save|Send|[Sort]"},
        {platform::VK_DOWN, "[Open]|-|~Greyed|Save|Send|Sort"},  // round to the top
        {platform::VK_UP, "Open|-|~Greyed|Save|Send|[Sort]"},
        {platform::VK_HOME, "[Open]|-|~Greyed|Save|Send|Sort"},
    };
    for (const auto& s : steps) {
        Key(s.key);
        EXPECT_EQ(MenuText(), s.menu);
    }
    EXPECT_TRUE(chosen.empty());
}

TEST_F(PopupMenu, EnterChoosesAnEnabledItemAndEscChoosesNothing) {
    Open();
    Key(platform::VK_DOWN);
    Key(platform::VK_DOWN);
    Key(platform::VK_RETURN);  // the disabled one: nothing, the menu stays
    EXPECT_EQ(MenuText(), "Open|-|[~Greyed]|Save|Send|Sort");
    Key(platform::VK_DOWN);
    Key(platform::VK_RETURN);
    EXPECT_EQ(MenuText(), "(closed)");
    EXPECT_EQ(chosen, std::vector<std::string>{"save"});
    EXPECT_EQ(edit->Text(), "");  // the keys never reached the focused edit

    Open();
    Key(platform::VK_ESCAPE);
    EXPECT_EQ(MenuText(), "(closed)");
    EXPECT_EQ(chosen.size(), 1u);
    EXPECT_TRUE(edit->Focused());
}

TEST_F(PopupMenu, AnItemsLetterChoosesItAndASharedLetterMovesBetweenItsItems) {
    Open();
    // O belongs to one item only, so typing it chooses at once.
    Type("o");
    EXPECT_EQ(chosen, std::vector<std::string>{"open"});
    EXPECT_EQ(MenuText(), "(closed)");

    Open();
    Type("s");
    EXPECT_EQ(MenuText(), "Open|-|~Greyed|[Save]|Send|Sort");
    // A second 's' moves on to the next item sharing the letter, and upper case 'S' matches too,
    // cycling back to Save.
    Type("s");
    EXPECT_EQ(MenuText(), "Open|-|~Greyed|Save|Send|[Sort]");
    Type("S");
    EXPECT_EQ(MenuText(), "Open|-|~Greyed|[Save]|Send|Sort");
    Type("g");  // a disabled item's letter only highlights it
    EXPECT_EQ(MenuText(), "Open|-|[~Greyed]|Save|Send|Sort");
    Type("x");  // no item's letter: nothing, and nothing typed into the edit
    // Alt with an item's letter also chooses it: E is Send's letter.
    Key('E', kAlt);
    EXPECT_EQ(chosen, (std::vector<std::string>{"open", "send"}));
    EXPECT_EQ(edit->Text(), "");
}

TEST_F(PopupMenu, ThePointerHighlightsAndAReleaseOnAnEnabledItemChooses) {
    Open();
    backend.mouse_move(MenuWin(), On(3).x, On(3).y);
    Run();
    EXPECT_EQ(MenuText(), "Open|-|~Greyed|[Save]|Send|Sort");
    // Leaving the menu window clears the pointer highlight.
    backend.push_event(platform::MouseLeaveEvent{MenuWin()});
    Run();
    EXPECT_EQ(MenuText(), "Open|-|~Greyed|Save|Send|Sort");
    backend.click(MenuWin(), On(2).x, On(2).y);  // disabled
    backend.click(MenuWin(), On(1).x, On(1).y);  // the separator
    Run();
    EXPECT_TRUE(chosen.empty());
    EXPECT_NE(Menu(), nullptr);
    // A release of the right button chooses as the left one does.
    backend.click(MenuWin(), On(4).x, On(4).y, platform::MouseButton::Right);
    Run();
    EXPECT_EQ(chosen, std::vector<std::string>{"send"});
    EXPECT_EQ(MenuText(), "(closed)");
}

TEST_F(PopupMenu, APressElsewhereOnlyClosesIt) {
    Open();
    // The first press only closes the menu; the button under the point does not fire.
    backend.click(Win(), 320, 260);  // the speed button
    Run();
    EXPECT_EQ(MenuText(), "(closed)");
    EXPECT_TRUE(chosen.empty());
    backend.click(Win(), 320, 260);  // with the menu gone, the button works again
    Run();
    EXPECT_EQ(chosen, std::vector<std::string>{"button"});
}

TEST_F(PopupMenu, LosingTheFocusClosesItUnlessTheFocusWentToTheMenu) {
    Open();
    // Focus moving from the form to the menu, and back, keeps it open; only a loss with no gain by
    // the menu closes it.
    backend.push_event(platform::FocusEvent{Win(), false});
    backend.push_event(platform::FocusEvent{MenuWin(), true});
    Run();
    EXPECT_NE(Menu(), nullptr);
    backend.push_event(platform::FocusEvent{MenuWin(), false});
    backend.push_event(platform::FocusEvent{Win(), true});
    Run();
    EXPECT_NE(Menu(), nullptr);
    backend.push_event(platform::FocusEvent{Win(), false});
    Run();
    EXPECT_EQ(MenuText(), "(closed)");
    EXPECT_TRUE(chosen.empty());
}

TEST_F(PopupMenu, DestroyingItsOwnerClosesIt) {
    Open();
    delete menu;
    // Run lets the application handle the menu window's removal before the check.
    Run();
    EXPECT_EQ(MenuText(), "(closed)");
}

// A raised frame, the highlighted item in the selection colour, a disabled one embossed.
TEST_F(PopupMenu, LooksLikeAClassicMenu) {
    Open();
    // Highlights item 0 so the frame shows the selection colour on Open.
    Key(platform::VK_DOWN);
    const gfx::Image* frame = backend.last_frame(MenuWin());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->width, Menu()->Width());
    // Outer light edge, inner highlight edge, dark shadow at the bottom-right corner.
    EXPECT_EQ(frame->at(0, 0), gfx::cl3DLight);
    EXPECT_EQ(frame->at(1, 1), gfx::clBtnHighlight);
    EXPECT_EQ(frame->at(frame->width - 1, frame->height - 1), gfx::cl3DDkShadow);
    // Counts the pixels of an item's rect that have exactly the given colour.
    auto count = [&](int item, gfx::Color colour) {
        const gfx::Rect r = Menu()->ItemRect(item);
        int n = 0;
        for (int y = r.top; y < r.bottom(); ++y)
            for (int x = r.left; x < r.right(); ++x) n += frame->at(x, y) == colour;
        return n;
    };
    const gfx::Rect open = Menu()->ItemRect(0);
    // The highlight must fill more than half of Open's rect.
    EXPECT_GT(count(0, gfx::clHighlight), open.width * open.height / 2);
    EXPECT_GT(count(0, gfx::clHighlightText), 10);
    EXPECT_GT(count(2, gfx::clBtnShadow), 10);  // the disabled text and its light copy
    EXPECT_GT(count(2, gfx::clBtnHighlight), 10);
    // An enabled item draws no shadow colour, unlike the embossed disabled one.
    EXPECT_EQ(count(3, gfx::clBtnShadow), 0);
    EXPECT_GT(count(3, gfx::clWindowText), 10);
}

}  // namespace
