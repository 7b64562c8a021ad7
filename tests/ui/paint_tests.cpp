// Pixels at the design's coordinates: panel bevels, labels, edit frames and selection, speed
// buttons flat and raised, pressed and not.

#include <set>

#include "tests/ui/ui_fixture.h"
#include "ui/bevel.h"
#include "ui/edit.h"
#include "ui/glyph.h"
#include "ui/label.h"
#include "ui/panel.h"
#include "ui/speed_button.h"

namespace {

using ui_test::UiFixture;

// Fixture with one helper: the distinct colours inside a rectangle of the form, gathered pixel by
// pixel through Pixel.
class Pixels : public UiFixture {
  public:
    // Colours seen inside a rectangle of the form.
    std::set<ui::Color> ColoursIn(int left, int top, int width, int height) const {
        // A set holds each colour once, so the tests check which colours occur, not how often; an
        // empty rectangle gives an empty set.
        std::set<ui::Color> seen;
        for (int y = top; y < top + height; ++y)
            for (int x = left; x < left + width; ++x) seen.insert(Pixel(x, y));
        return seen;
    }
};

TEST_F(Pixels, PanelBevelsAtTheirEdges) {
    auto* raised = Add<ui::TPanel>(form, 10, 10, 100, 50);  // the platform's panel: raised, 1 px
    raised->SetColor(ui::clAqua);
    auto* sunken = Add<ui::TPanel>(form, 150, 10, 100, 50);  // raised outside, lowered inside
    sunken->SetBevelInner(ui::bvLowered);
    Show();
    struct Case {
        int x, y;
        ui::Color colour;
    };
    // The raised panel spans x 10..109 and y 10..59: highlight on the top to x 108 and on the left
    // to y 58, while the corners (109, 10) and (10, 59) go to the shadow side. The sunken panel
    // repeats that outer ring at 150..249 and adds a lowered ring one pixel in, 151..248 by
    // 11..58, dark at top-left and light at bottom-right; (152, 12), inside both rings, is the
    // default face colour.
    const Case cases[] = {
        {10, 10, ui::clBtnHighlight},
        {108, 10, ui::clBtnHighlight},
        {109, 10, ui::clBtnShadow},
        {10, 59, ui::clBtnShadow},
        {109, 59, ui::clBtnShadow},
        {10, 58, ui::clBtnHighlight},
        {11, 11, ui::clAqua},
        {108, 58, ui::clAqua},
        {9, 9, ui::clBtnFace},
        {110, 60, ui::clBtnFace},
        // the sunken frame: light ring outside, dark ring inside
        {150, 10, ui::clBtnHighlight},
        {151, 11, ui::clBtnShadow},
        {248, 11, ui::clBtnHighlight},
        {248, 58, ui::clBtnHighlight},
        {249, 59, ui::clBtnShadow},
        {152, 12, ui::clBtnFace},
    };
    // x and y are added to the failure message so each failing case can be identified.
    for (const auto& c : cases) EXPECT_EQ(Pixel(c.x, c.y), c.colour) << c.x << "," << c.y;
}

TEST_F(Pixels, OpaqueLabelFillsItsBoxWithTheParentsColourAndTransparentOneDoesNot) {
    auto* panel = Add<ui::TPanel>(form, 0, 0, 300, 200);
    panel->SetColor(ui::clAqua);
    // This 10 x 10 is not what the test measures: the bounds are read after Show, once the label's
    // size follows its caption.
    auto* opaque = Add<ui::TLabel>(panel, 20, 20, 10, 10);
    ui::TFont yellow;
    yellow.color = ui::clYellow;
    opaque->SetFont(yellow);
    opaque->SetCaption("ETERSPIS");
    auto* clear = Add<ui::TLabel>(panel, 20, 100, 10, 10);
    clear->SetTransparent(true);
    clear->SetColor(ui::clRed);  // never shown: a transparent label paints no background
    clear->SetCaption("ETERSPIS");
    Show();
    const std::set<ui::Color> opaque_box =
        ColoursIn(opaque->Left(), opaque->Top(), opaque->Width(), opaque->Height());
    // The opaque label paints the panel's aqua rather than a colour of its own; its text is the
    // font's yellow.
    EXPECT_EQ(opaque_box, (std::set<ui::Color>{ui::clAqua, ui::clYellow}));
    const std::set<ui::Color> clear_box =
        ColoursIn(clear->Left(), clear->Top(), clear->Width(), clear->Height());
    // Only the panel's aqua and the default text colour appear: the label's red is never painted.
    // The next check also wants a 20 px strip right of the opaque label to be pure aqua.
    EXPECT_EQ(clear_box, (std::set<ui::Color>{ui::clAqua, ui::clWindowText}));
    // Nothing of the text spills out of the box.
    EXPECT_EQ(ColoursIn(opaque->Left() + opaque->Width(), opaque->Top(), 20, opaque->Height()),
              std::set<ui::Color>{ui::clAqua});
}

TEST_F(Pixels, AcceleratorLetterIsUnderlinedAndADoubleAmpersandIsNot) {
    auto* marked = Add<ui::TLabel>(form, 20, 20, 10, 10);
    marked->SetCaption("&Zamknij");
    auto* literal = Add<ui::TLabel>(form, 20, 60, 10, 10);
    literal->SetCaption("&&Zamknij");
    Show();
    const ui::FontMetrics m = ui::font_metrics(marked->Font());
    // The underline spans the letter's advance less the font overhang, so it stops where Z's own
    // pixels end.
    const int z = ui::text_width(marked->Font(), "Z") - m.overhang;
    // Underline row, counted from the label's top.
    const int row = m.underline_offset;
    // True only when every pixel of the run on the underline row has the text colour.
    auto underlined = [&](const ui::TLabel* l, int from, int length) {
        for (int x = from; x < from + length; ++x)
            if (Pixel(l->Left() + x, l->Top() + row) != ui::clWindowText) return false;
        return true;
    };
    EXPECT_TRUE(underlined(marked, 0, z));
    // Begins one pixel after the underline's end and checks three pixels of the following letters.
    EXPECT_FALSE(underlined(marked, z + 1, 3));  // only the marked letter
    // The marking & adds no width: the label is exactly as wide as the caption without it.
    EXPECT_EQ(marked->Width(), ui::text_width(marked->Font(), "Zamknij"));
    const int amp = ui::text_width(literal->Font(), "&");
    // With &&, a single & is drawn, so Z begins amp pixels in and has no underline beneath it.
    EXPECT_FALSE(underlined(literal, amp, z));
    EXPECT_EQ(literal->Width(), ui::text_width(literal->Font(), "&Zamknij"));
}

TEST_F(Pixels, EditHasASunkenTwoPixelFrameAndShowsItsSelectionOnlyWhenFocused) {
    auto* edit = Add<ui::TEdit>(form, 20, 20, 100, 21);
    edit->SetText("SP9ABC");
    edit->SetColor(ui::clLime);
    auto* other = Add<ui::TEdit>(form, 20, 60, 100, 21);
    form->SetActiveControl(edit);
    Show();
    struct Case {
        int x, y;
        ui::Color colour;
    };
    // The edit spans x 20..119 and y 20..40. The outer ring is shadow top and left, highlight
    // right and bottom, its top-right and bottom-left corners on the highlight side; the inner
    // ring at 21..118 by 21..39 is dark shadow top-left and light bottom-right; the lime client
    // begins at (22, 22).
    const Case frame[] = {
        {20, 20, ui::clBtnShadow},    {118, 20, ui::clBtnShadow},    {119, 20, ui::clBtnHighlight},
        {20, 40, ui::clBtnHighlight}, {119, 40, ui::clBtnHighlight}, {21, 21, ui::cl3DDkShadow},
        {117, 21, ui::cl3DDkShadow},  {118, 21, ui::cl3DLight},      {118, 39, ui::cl3DLight},
        {22, 22, ui::clLime},         {117, 38, ui::clLime},
    };
    for (const auto& c : frame) EXPECT_EQ(Pixel(c.x, c.y), c.colour) << c.x << "," << c.y;

    // Entered by the program, the whole text is selected: highlighted while focused.
    const std::set<ui::Color> focused = ColoursIn(22, 22, 96, 17);
    // 96 x 17 from (22, 22) is the client inside the two-pixel frame: 100 - 4 by 21 - 4.
    EXPECT_TRUE(focused.count(ui::clHighlight));
    EXPECT_TRUE(focused.count(ui::clHighlightText));
    // Tab moves the focus from edit to other, the next edit on the form.
    Key(platform::VK_TAB);
    ASSERT_TRUE(other->Focused());
    const std::set<ui::Color> unfocused = ColoursIn(22, 22, 96, 17);
    // The text is still drawn, in the plain text colour, but no longer highlighted.
    EXPECT_FALSE(unfocused.count(ui::clHighlight));
    EXPECT_TRUE(unfocused.count(ui::clWindowText));
}

TEST_F(Pixels, SpeedButtonsRaisedFlatHoveredAndPressed) {
    auto* raised = Add<ui::TSpeedButton>(form, 10, 10, 80, 27);
    raised->SetCaption("&Zamknij");
    auto* flat = Add<ui::TSpeedButton>(form, 110, 10, 41, 27);
    flat->SetFlat(true);
    flat->SetCaption("Info");
    Show();
    // Not flat: always raised, white outside top-left, black outside bottom-right.
    EXPECT_EQ(Pixel(10, 10), ui::clBtnHighlight);
    // The raised button spans 10..89 by 10..36: dark shadow on the outermost bottom-right pixel,
    // ordinary shadow one pixel in.
    EXPECT_EQ(Pixel(89, 36), ui::cl3DDkShadow);
    EXPECT_EQ(Pixel(88, 35), ui::clBtnShadow);
    // Flat: no frame until the pointer comes over it.
    EXPECT_EQ(Pixel(110, 10), ui::clBtnFace);
    // (120, 20) lies over the flat button, which spans 110..150 by 10..36.
    backend.mouse_move(Win(), 120, 20);
    Run();
    EXPECT_EQ(Pixel(110, 10), ui::clBtnHighlight);
    EXPECT_EQ(Pixel(150, 36), ui::clBtnShadow);

    // Pressed: sunken, and the caption moves one pixel right and down.
    auto ink = [&](const ui::TSpeedButton* b) {
        // Returns the first text-coloured pixel found row by row, skipping two pixels on each side
        // for the frame, or (-1, -1) if none is found.
        for (int y = 2; y < b->Height() - 2; ++y)
            for (int x = 2; x < b->Width() - 2; ++x)
                if (Pixel(b->Left() + x, b->Top() + y) == ui::clBtnText) return ui::Point{x, y};
        return ui::Point{-1, -1};
    };
    const ui::Point up = ink(flat);
    backend.mouse_down(Win(), 120, 20);
    Run();
    EXPECT_EQ(Pixel(110, 10), ui::clBtnShadow);
    EXPECT_EQ(Pixel(150, 36), ui::clBtnHighlight);
    // While pressed, the flat button draws sunken and its caption is shifted one pixel right and
    // down.
    EXPECT_EQ(ink(flat), (ui::Point{up.x + 1, up.y + 1}));
    // Dragged away while still held, the caption returns to its position before the press.
    backend.mouse_move(Win(), 300, 200, {.left = true});
    Run();
    EXPECT_EQ(ink(flat), up);
    backend.mouse_up(Win(), 300, 200);
    Run();
    EXPECT_EQ(Pixel(110, 10), ui::clBtnFace);  // the pointer has gone: no frame
}

TEST_F(Pixels, DisabledSpeedButtonShowsItsCaptionEmbossed) {
    auto* button = Add<ui::TSpeedButton>(form, 10, 10, 80, 27);
    button->SetCaption("Zapisz");
    button->SetEnabled(false);
    Show();
    // 12, 12 with 76 x 23 is the button's inside, two pixels in from each edge of its 80 x 27.
    const std::set<ui::Color> seen = ColoursIn(12, 12, 76, 23);
    // Embossed: the caption uses shadow and highlight, never the text colour.
    EXPECT_FALSE(seen.count(ui::clBtnText));
    EXPECT_TRUE(seen.count(ui::clBtnShadow));
    EXPECT_TRUE(seen.count(ui::clBtnHighlight));
}

TEST_F(Pixels, LoweredBevelBoxIsShadowAboveAndLeftLightBelowAndRight) {
    Add<ui::TBevel>(form, 136, 12, 161, 57);
    Show();
    struct Case {
        int x, y;
        ui::Color colour;
    };
    // The bevel spans 136..296 by 12..68. Shadow runs along the top to x 295 and down the left to
    // y 67; the top-right and bottom-left corners and the right and bottom edges are highlight;
    // the interior stays face.
    const Case cases[] = {
        {136, 12, ui::clBtnShadow}, {295, 12, ui::clBtnShadow},    {296, 12, ui::clBtnHighlight},
        {136, 67, ui::clBtnShadow}, {136, 68, ui::clBtnHighlight}, {296, 68, ui::clBtnHighlight},
        {137, 13, ui::clBtnFace},   {200, 40, ui::clBtnFace},
    };
    for (const auto& c : cases) EXPECT_EQ(Pixel(c.x, c.y), c.colour) << c.x << "," << c.y;
}

TEST_F(Pixels, DisabledSpeedButtonGreysItsPicture) {
    // A 6 x 5 picture: a black bar on a face-coloured ground (bottom-left pixel: transparent).
    ui::Image glyph(6, 5, ui::clBtnFace);
    for (int x = 1; x < 5; ++x) glyph.set(x, 2, ui::clBlack);
    // With clBtnFace as the transparent colour, each bar pixel turns to shadow and lights the
    // pixel one right and one down: the bar at x 1..4, y 2 gives shadow there and highlight at x
    // 2..5, y 3.
    const ui::Image grey = ui::DisabledGlyph(glyph, ui::clBtnFace);
    for (int x = 1; x < 5; ++x) {
        EXPECT_EQ(grey.at(x, 2), ui::clBtnShadow);
        EXPECT_EQ(grey.at(x + 1, 3), ui::clBtnHighlight);
    }
    // (1, 3) is below the bar's first pixel but right of no bar pixel, so it stays face.
    EXPECT_EQ(grey.at(1, 3), ui::clBtnFace);
    EXPECT_EQ(grey.at(0, 0), ui::clBtnFace);

    auto* button = Add<ui::TSpeedButton>(form, 10, 10, 30, 27);
    button->SetFlat(true);
    button->SetGlyph(glyph);
    // The picture is centred at offsets (30 - 6) / 2 = 12 and (27 - 5) / 2 = 11, so the first
    // check reads picture column 2, row 2, which lies on the bar.
    Show();
    // The picture is centred: its left at (30 - 6) / 2, its top at (27 - 5) / 2.
    EXPECT_EQ(Pixel(10 + 12 + 2, 10 + 11 + 2), ui::clBlack);
    button->SetEnabled(false);
    Run();
    EXPECT_EQ(Pixel(10 + 12 + 2, 10 + 11 + 2), ui::clBtnShadow);
    // Picture (5, 3): the highlight cast by bar pixel (4, 2).
    EXPECT_EQ(Pixel(10 + 12 + 5, 10 + 11 + 3), ui::clBtnHighlight);
}

}  // namespace
