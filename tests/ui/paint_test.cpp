// Pixels at the design's coordinates: panel bevels, labels, edit frames and selection, speed
// buttons flat and raised, pressed and not.

#include <set>

#include "gfx/glyph.h"
#include "tests/ui/ui_fixture.h"
#include "ui/bevel.h"
#include "ui/edit.h"
#include "ui/label.h"
#include "ui/panel.h"
#include "ui/speed_button.h"

namespace {

using ui_test::UiFixture;

// Fixture adding one helper: the distinct colours in a rectangle of the form, read pixel by pixel
// through Pixel.
class Pixels : public UiFixture {
  public:
    // Colours seen inside a rectangle of the form.
    std::set<gfx::Color> ColoursIn(int left, int top, int width, int height) const {
        // A set keeps each colour once, so tests compare which colours appear, not how many pixels
        // have each; a zero width or height gives an empty set.
        std::set<gfx::Color> seen;
        for (int y = top; y < top + height; ++y)
            for (int x = left; x < left + width; ++x) seen.insert(Pixel(x, y));
        return seen;
    }
};

TEST_F(Pixels, PanelBevelsAtTheirEdges) {
    auto* raised = Add<ui::TPanel>(form, 10, 10, 100, 50);  // the platform's panel: raised, 1 px
    raised->SetColor(gfx::clAqua);
    auto* sunken = Add<ui::TPanel>(form, 150, 10, 100, 50);  // raised outside, lowered inside
    sunken->SetBevelInner(ui::bvLowered);
    Show();
    struct Case {
        int x, y;
        gfx::Color colour;
    };
    // The raised panel covers x 10..109 and y 10..59. Highlight runs along the top to x 108 and
    // down the left to y 58; the corners (109, 10) and (10, 59) belong to the shadow side. The
    // sunken panel has the same outer ring at 150..249 and a lowered ring one pixel in, 151..248
    // by 11..58, shadow at its top-left and highlight at its bottom-right; (152, 12), inside both,
    // shows the default face colour.
    const Case cases[] = {
        {10, 10, gfx::clBtnHighlight},
        {108, 10, gfx::clBtnHighlight},
        {109, 10, gfx::clBtnShadow},
        {10, 59, gfx::clBtnShadow},
        {109, 59, gfx::clBtnShadow},
        {10, 58, gfx::clBtnHighlight},
        {11, 11, gfx::clAqua},
        {108, 58, gfx::clAqua},
        {9, 9, gfx::clBtnFace},
        {110, 60, gfx::clBtnFace},
        // the sunken frame: light ring outside, dark ring inside
        {150, 10, gfx::clBtnHighlight},
        {151, 11, gfx::clBtnShadow},
        {248, 11, gfx::clBtnHighlight},
        {248, 58, gfx::clBtnHighlight},
        {249, 59, gfx::clBtnShadow},
        {152, 12, gfx::clBtnFace},
    };
    // x and y go into the failure message so the failing case can be told apart.
    for (const auto& c : cases) EXPECT_EQ(Pixel(c.x, c.y), c.colour) << c.x << "," << c.y;
}

TEST_F(Pixels, OpaqueLabelFillsItsBoxWithTheParentsColourAndTransparentOneDoesNot) {
    auto* panel = Add<ui::TPanel>(form, 0, 0, 300, 200);
    panel->SetColor(gfx::clAqua);
    // The 10 x 10 given here is not what gets measured: the bounds are read after Show, when the
    // label's size follows its caption.
    auto* opaque = Add<ui::TLabel>(panel, 20, 20, 10, 10);
    ui::TFont yellow;
    yellow.color = gfx::clYellow;
    opaque->SetFont(yellow);
    opaque->SetCaption("ETERSPIS");
    auto* clear = Add<ui::TLabel>(panel, 20, 100, 10, 10);
    clear->SetTransparent(true);
    clear->SetColor(gfx::clRed);  // never shown: a transparent label paints no background
    clear->SetCaption("ETERSPIS");
    Show();
    const std::set<gfx::Color> opaque_box =
        ColoursIn(opaque->Left(), opaque->Top(), opaque->Width(), opaque->Height());
    // The opaque label fills with the panel's aqua rather than a colour of its own, and its text
    // is the font's yellow.
    EXPECT_EQ(opaque_box, (std::set<gfx::Color>{gfx::clAqua, gfx::clYellow}));
    const std::set<gfx::Color> clear_box =
        ColoursIn(clear->Left(), clear->Top(), clear->Width(), clear->Height());
    // Only the panel's aqua and the default text colour: the red set on the label is never drawn.
    // The check after this one also requires a 20 px strip right of the opaque label to be plain
    // aqua.
    EXPECT_EQ(clear_box, (std::set<gfx::Color>{gfx::clAqua, gfx::clWindowText}));
    // Nothing of the text spills out of the box.
    EXPECT_EQ(ColoursIn(opaque->Left() + opaque->Width(), opaque->Top(), 20, opaque->Height()),
              std::set<gfx::Color>{gfx::clAqua});
}

TEST_F(Pixels, AcceleratorLetterIsUnderlinedAndADoubleAmpersandIsNot) {
    auto* marked = Add<ui::TLabel>(form, 20, 20, 10, 10);
    marked->SetCaption("&Zamknij");
    auto* literal = Add<ui::TLabel>(form, 20, 60, 10, 10);
    literal->SetCaption("&&Zamknij");
    Show();
    const gfx::FontMetrics m = gfx::font_metrics(marked->Font());
    // The underline spans the letter's advance minus the font overhang, so it ends with Z's own
    // pixels.
    const int z = gfx::text_width(marked->Font(), "Z") - m.overhang;
    // Row of the underline, counted from the label's top.
    const int row = m.underline_offset;
    // True only if every pixel of the run on the underline row is the text colour.
    auto underlined = [&](const ui::TLabel* l, int from, int length) {
        for (int x = from; x < from + length; ++x)
            if (Pixel(l->Left() + x, l->Top() + row) != gfx::clWindowText) return false;
        return true;
    };
    EXPECT_TRUE(underlined(marked, 0, z));
    // Starts one pixel past the underline's end and checks three pixels of the following letters.
    EXPECT_FALSE(underlined(marked, z + 1, 3));  // only the marked letter
    // The marking & takes no width: the label is as wide as the caption without it.
    EXPECT_EQ(marked->Width(), gfx::text_width(marked->Font(), "Zamknij"));
    const int amp = gfx::text_width(literal->Font(), "&");
    // With &&, one & is drawn, so Z starts amp pixels in, and no underline runs under it.
    EXPECT_FALSE(underlined(literal, amp, z));
    EXPECT_EQ(literal->Width(), gfx::text_width(literal->Font(), "&Zamknij"));
}

TEST_F(Pixels, EditHasASunkenTwoPixelFrameAndShowsItsSelectionOnlyWhenFocused) {
    auto* edit = Add<ui::TEdit>(form, 20, 20, 100, 21);
    edit->SetText("SP9ABC");
    edit->SetColor(gfx::clLime);
    auto* other = Add<ui::TEdit>(form, 20, 60, 100, 21);
    form->SetActiveControl(edit);
    Show();
    struct Case {
        int x, y;
        gfx::Color colour;
    };
    // The edit covers x 20..119 and y 20..40. Outer ring: shadow top and left, highlight right and
    // bottom, with the top-right and bottom-left corners on the highlight side. Inner ring at
    // 21..118 by 21..39: dark shadow top-left, light bottom-right. The lime client starts at (22,
    // 22).
    const Case frame[] = {
        {20, 20, gfx::clBtnShadow},     {118, 20, gfx::clBtnShadow},
        {119, 20, gfx::clBtnHighlight}, {20, 40, gfx::clBtnHighlight},
        {119, 40, gfx::clBtnHighlight}, {21, 21, gfx::cl3DDkShadow},
        {117, 21, gfx::cl3DDkShadow},   {118, 21, gfx::cl3DLight},
        {118, 39, gfx::cl3DLight},      {22, 22, gfx::clLime},
        {117, 38, gfx::clLime},
    };
    for (const auto& c : frame) EXPECT_EQ(Pixel(c.x, c.y), c.colour) << c.x << "," << c.y;

    // Entered by the program, the whole text is selected: highlighted while focused.
    const std::set<gfx::Color> focused = ColoursIn(22, 22, 96, 17);
    // The rectangle 96 x 17 from (22, 22) is the client inside the two-pixel frame: 100 - 4 by 21
    // - 4.
    EXPECT_TRUE(focused.count(gfx::clHighlight));
    EXPECT_TRUE(focused.count(gfx::clHighlightText));
    // Tab moves the focus from edit to other, the next edit on the form.
    Key(platform::VK_TAB);
    ASSERT_TRUE(other->Focused());
    const std::set<gfx::Color> unfocused = ColoursIn(22, 22, 96, 17);
    // The text is still there but without highlight, drawn in the plain text colour.
    EXPECT_FALSE(unfocused.count(gfx::clHighlight));
    EXPECT_TRUE(unfocused.count(gfx::clWindowText));
}

TEST_F(Pixels, SpeedButtonsRaisedFlatHoveredAndPressed) {
    auto* raised = Add<ui::TSpeedButton>(form, 10, 10, 80, 27);
    raised->SetCaption("&Zamknij");
    auto* flat = Add<ui::TSpeedButton>(form, 110, 10, 41, 27);
    flat->SetFlat(true);
    flat->SetCaption("Info");
    Show();
    // Not flat: always raised, white outside top-left, black outside bottom-right.
    EXPECT_EQ(Pixel(10, 10), gfx::clBtnHighlight);
    // The raised button spans 10..89 by 10..36: dark shadow on the outermost bottom-right,
    // ordinary shadow one pixel in.
    EXPECT_EQ(Pixel(89, 36), gfx::cl3DDkShadow);
    EXPECT_EQ(Pixel(88, 35), gfx::clBtnShadow);
    // Flat: no frame until the pointer comes over it.
    EXPECT_EQ(Pixel(110, 10), gfx::clBtnFace);
    // (120, 20) is over the flat button, which spans 110..150 by 10..36.
    backend.mouse_move(Win(), 120, 20);
    Run();
    EXPECT_EQ(Pixel(110, 10), gfx::clBtnHighlight);
    EXPECT_EQ(Pixel(150, 36), gfx::clBtnShadow);

    // Pressed: sunken, and the caption moves one pixel right and down.
    auto ink = [&](const ui::TSpeedButton* b) {
        // Finds the first text-coloured pixel scanning row by row, skipping two pixels on every
        // side for the frame; gives (-1, -1) when there is none.
        for (int y = 2; y < b->Height() - 2; ++y)
            for (int x = 2; x < b->Width() - 2; ++x)
                if (Pixel(b->Left() + x, b->Top() + y) == gfx::clBtnText) return gfx::Point{x, y};
        return gfx::Point{-1, -1};
    };
    const gfx::Point up = ink(flat);
    backend.mouse_down(Win(), 120, 20);
    Run();
    EXPECT_EQ(Pixel(110, 10), gfx::clBtnShadow);
    EXPECT_EQ(Pixel(150, 36), gfx::clBtnHighlight);
    // Pressed, the flat button draws sunken and its caption shifts one pixel right and down.
    EXPECT_EQ(ink(flat), (gfx::Point{up.x + 1, up.y + 1}));
    // Dragged off while held, the caption goes back to where it was before the press.
    backend.mouse_move(Win(), 300, 200, {.left = true});
    Run();
    EXPECT_EQ(ink(flat), up);
    backend.mouse_up(Win(), 300, 200);
    Run();
    EXPECT_EQ(Pixel(110, 10), gfx::clBtnFace);  // the pointer has gone: no frame
}

TEST_F(Pixels, DisabledSpeedButtonShowsItsCaptionEmbossed) {
    auto* button = Add<ui::TSpeedButton>(form, 10, 10, 80, 27);
    button->SetCaption("Zapisz");
    button->SetEnabled(false);
    Show();
    // 12, 12 with 76 x 23 is the button's inside, two pixels in from each edge of its 80 x 27.
    const std::set<gfx::Color> seen = ColoursIn(12, 12, 76, 23);
    // Embossed: the caption is drawn in shadow and highlight, never in the text colour.
    EXPECT_FALSE(seen.count(gfx::clBtnText));
    EXPECT_TRUE(seen.count(gfx::clBtnShadow));
    EXPECT_TRUE(seen.count(gfx::clBtnHighlight));
}

TEST_F(Pixels, LoweredBevelBoxIsShadowAboveAndLeftLightBelowAndRight) {
    Add<ui::TBevel>(form, 136, 12, 161, 57);
    Show();
    struct Case {
        int x, y;
        gfx::Color colour;
    };
    // The bevel covers 136..296 by 12..68. Shadow runs along the top to x 295 and down the left to
    // y 67; the top-right and bottom-left corners and the right and bottom edges are highlight;
    // the inside stays face.
    const Case cases[] = {
        {136, 12, gfx::clBtnShadow}, {295, 12, gfx::clBtnShadow},    {296, 12, gfx::clBtnHighlight},
        {136, 67, gfx::clBtnShadow}, {136, 68, gfx::clBtnHighlight}, {296, 68, gfx::clBtnHighlight},
        {137, 13, gfx::clBtnFace},   {200, 40, gfx::clBtnFace},
    };
    for (const auto& c : cases) EXPECT_EQ(Pixel(c.x, c.y), c.colour) << c.x << "," << c.y;
}

TEST_F(Pixels, DisabledSpeedButtonGreysItsPicture) {
    // A 6 x 5 picture: a black bar on a face-coloured ground (bottom-left pixel: transparent).
    gfx::Image glyph(6, 5, gfx::clBtnFace);
    for (int x = 1; x < 5; ++x) glyph.set(x, 2, gfx::clBlack);
    // With clBtnFace as the transparent colour, each bar pixel becomes shadow and lights the pixel
    // one right and one down: the bar at x 1..4, y 2 gives shadow there and highlight at x 2..5, y
    // 3.
    const gfx::Image grey = gfx::DisabledGlyph(glyph, gfx::clBtnFace);
    for (int x = 1; x < 5; ++x) {
        EXPECT_EQ(grey.at(x, 2), gfx::clBtnShadow);
        EXPECT_EQ(grey.at(x + 1, 3), gfx::clBtnHighlight);
    }
    // (1, 3) lies below the bar's first pixel but is right of no bar pixel, so it keeps the face
    // colour.
    EXPECT_EQ(grey.at(1, 3), gfx::clBtnFace);
    EXPECT_EQ(grey.at(0, 0), gfx::clBtnFace);

    auto* button = Add<ui::TSpeedButton>(form, 10, 10, 30, 27);
    button->SetFlat(true);
    button->SetGlyph(glyph);
    // Centring gives offsets (30 - 6) / 2 = 12 and (27 - 5) / 2 = 11, so the first check reads
    // picture column 2, row 2: a pixel of the bar.
    Show();
    // The picture is centred: its left at (30 - 6) / 2, its top at (27 - 5) / 2.
    EXPECT_EQ(Pixel(10 + 12 + 2, 10 + 11 + 2), gfx::clBlack);
    button->SetEnabled(false);
    Run();
    EXPECT_EQ(Pixel(10 + 12 + 2, 10 + 11 + 2), gfx::clBtnShadow);
    // Picture (5, 3): the highlight cast by bar pixel (4, 2).
    EXPECT_EQ(Pixel(10 + 12 + 5, 10 + 11 + 3), gfx::clBtnHighlight);
}

}  // namespace
