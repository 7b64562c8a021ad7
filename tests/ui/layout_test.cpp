// Bounds: aligned panels share the client area as the main window's frame does, panels keep
// their bevels out of the aligned area, labels size themselves to their captions, and designs
// scale to another text height.

#include "tests/ui/ui_fixture.h"
#include "ui/edit.h"
#include "ui/label.h"
#include "ui/panel.h"

namespace {

using ui_test::UiFixture;

gfx::Rect BoundsOf(const ui::TControl* c) {
    return c->BoundsRect();
}

class Layout : public UiFixture {
  public:
    // The window's four frame panels in design order, on a 623 x 410 client area.
    Layout() {
        form->SetClientSize(623, 410);
        client = Add<ui::TPanel>(form, 0, 33, 623, 360);
        client->SetAlign(ui::alClient);
        top = Add<ui::TPanel>(form, 0, 0, 623, 33);
        top->SetAlign(ui::alTop);
        strip = Add<ui::TPanel>(form, 7, 224, 609, 41);
        bottom = Add<ui::TPanel>(form, 0, 393, 623, 17);
        bottom->SetAlign(ui::alBottom);
    }
    ui::TPanel *client, *top, *strip, *bottom;
};

TEST_F(Layout, AlignedPanelsShareTheClientAreaAndUnalignedOnesKeepTheirPlace) {
    EXPECT_EQ(BoundsOf(top), (gfx::Rect{0, 0, 623, 33}));
    EXPECT_EQ(BoundsOf(bottom), (gfx::Rect{0, 393, 623, 17}));
    EXPECT_EQ(BoundsOf(client), (gfx::Rect{0, 33, 623, 360}));
    EXPECT_EQ(BoundsOf(strip), (gfx::Rect{7, 224, 609, 41}));

    // Another client size (a system with other frame metrics): only the client panel changes.
    form->SetClientSize(623, 400);
    EXPECT_EQ(BoundsOf(bottom), (gfx::Rect{0, 383, 623, 17}));
    EXPECT_EQ(BoundsOf(client), (gfx::Rect{0, 33, 623, 350}));
    EXPECT_EQ(BoundsOf(strip), (gfx::Rect{7, 224, 609, 41}));

    // A hidden aligned panel gives its room away.
    top->Hide();
    EXPECT_EQ(BoundsOf(client), (gfx::Rect{0, 0, 623, 383}));
}

TEST_F(Layout, TheFormsWindowTakesTheClientSizeAndItsCaption) {
    form->SetCaption("ETERSPIS");
    EXPECT_EQ(backend.client_size(Win()), (gfx::Size{623, 410}));
    EXPECT_EQ(backend.title(Win()), "ETERSPIS");
    EXPECT_FALSE(backend.visible(Win()));
    form->Show();  // as a control: the window shows
    EXPECT_TRUE(backend.visible(Win()));
    EXPECT_TRUE(form->IsShown());
    form->SetClientSize(600, 400);
    Run();
    EXPECT_EQ(backend.client_size(Win()), (gfx::Size{600, 400}));
    EXPECT_TRUE(backend.visible(Win()));
    const gfx::Image* frame = backend.last_frame(Win());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->width, 600);
    EXPECT_EQ(frame->height, 400);
}

TEST_F(Layout, PanelsKeepBevelsAndBorderOutOfTheAlignedArea) {
    auto* inner = Add<ui::TPanel>(strip, 0, 0, 10, 10);
    inner->SetAlign(ui::alClient);
    EXPECT_EQ(BoundsOf(inner), (gfx::Rect{1, 1, 607, 39}));
    strip->SetBevelInner(ui::bvLowered);
    strip->SetBevelWidth(2);
    strip->SetBorderWidth(3);
    EXPECT_EQ(BoundsOf(inner), (gfx::Rect{7, 7, 595, 27}));
}

TEST_F(Layout, LabelsSizeThemselvesToTheirCaptionsAsTheDesignMeasuredThem) {
    struct Case {
        const char* caption;
        int height_px;
        bool bold;
        int width, height;
    };
    // Captions of the design and the sizes the design gives them.
    const Case cases[] = {
        {"ADRES", -11, false, 37, 13},
        {"IMIĘ", -11, false, 22, 13},
        {"LOKATOR", -11, false, 51, 13},
        {"WOJEWÓDZTWO", -11, false, 91, 13},
        {"za udostępnienie bazy", -11, true, 127, 13},
        {"Szukanie znaku", -13, true, 108, 16},
    };
    for (const auto& c : cases) {
        auto* label = Add<ui::TLabel>(client, 10, 10, 1, 1);
        ui::TFont font;
        font.height = c.height_px;
        font.style.bold = c.bold;
        label->SetFont(font);
        label->SetCaption(c.caption);
        EXPECT_EQ(label->Width(), c.width) << c.caption;
        EXPECT_EQ(label->Height(), c.height) << c.caption;
    }
}

TEST_F(Layout, RightAlignedLabelKeepsItsRightEdgeAndWrappedLabelGrowsDownwards) {
    auto* right = Add<ui::TLabel>(client, 100, 10, 50, 13);
    right->SetAlignment(ui::taRightJustify);
    right->SetCaption("WOJEWÓDZTWO");
    EXPECT_EQ(right->Left() + right->Width(), 150);

    auto* wrapped = Add<ui::TLabel>(client, 10, 40, 60, 13);
    wrapped->SetWordWrap(true);
    wrapped->SetCaption("Podziękowanie dla kolegi");
    EXPECT_EQ(wrapped->Width(), 60);
    EXPECT_GT(wrapped->Height(), 13);
    EXPECT_EQ(wrapped->Height() % 13, 0);

    // Wide enough, the same caption stays on one line.
    wrapped->SetWidth(200);
    EXPECT_EQ(wrapped->Height(), 13);
}

TEST_F(Layout, ScalingMovesAndSizesInProportionAndScalesOwnFontsOnly) {
    auto* edit = Add<ui::TEdit>(strip, 144, 8, 89, 26);
    ui::TFont own;
    own.height = -13;
    auto* label = Add<ui::TLabel>(strip, 10, 12, 107, 18);
    label->SetFont(own);
    strip->ScaleBy(16, 13);
    // 7*16/13 = 8.6, 224*16/13 = 275.7, (7+609)*16/13 = 758.2, (224+41)*16/13 = 326.2
    EXPECT_EQ(BoundsOf(strip), (gfx::Rect{9, 276, 749, 50}));
    EXPECT_EQ(label->Font().height, -16);
    EXPECT_EQ(edit->Font().height, -11);  // the parent's font, which scaling leaves to its owner
    EXPECT_EQ(edit->Left(), 177);         // 144*16/13 = 177.2
}

// A form whose design was made with a text height of 13 but whose font measures 16.
class LargerTextForm : public ui::TForm {
  public:
    explicit LargerTextForm(ui::TComponent* owner) : ui::TForm(owner) {
        ui::TFont font;
        font.height = -13;  // text height 16
        SetFont(font);
        SetTextHeight(13);
        panel = new ui::TPanel(this);
        panel->SetParent(this);
        panel->SetBounds(13, 26, 130, 13);
    }
    ui::TPanel* panel;
};

TEST(FormScaling, AFormWhoseFontMeasuresOtherThanTheDesignIsScaledWhenMade) {
    platform::HeadlessBackend backend;
    ui::TApplication app(backend, "eterspis");
    auto* form = app.CreateForm<LargerTextForm>();
    EXPECT_EQ(form->panel->BoundsRect(), (gfx::Rect{16, 32, 160, 16}));
    EXPECT_EQ(form->Font().height, -16);
    auto* plain = app.CreateForm<ui::TForm>();  // measured 13: left alone
    EXPECT_EQ(plain->Font().height, -11);
}

TEST_F(Layout, EditHeightFollowsItsFontLineHeightPlusEight) {
    auto* edit = Add<ui::TEdit>(strip, 144, 8, 89, 10);
    ui::TFont font;
    font.height = -13;
    edit->SetFont(font);
    EXPECT_EQ(edit->Height(), gfx::text_height(font) + 8);
    edit->SetParentFont(true);
    EXPECT_EQ(edit->Height(), 21);  // the window font's line of 13
}

}  // namespace
