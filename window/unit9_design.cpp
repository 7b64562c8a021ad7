// The window's design: every component with its settings, in the order of the design.

#include "station/data_source.h"
#include "station/table.h"
#include "ui/bevel.h"
#include "ui/data/db_edit.h"
#include "ui/data/db_grid.h"
#include "ui/data/db_navigator.h"
#include "ui/edit.h"
#include "ui/label.h"
#include "ui/panel.h"
#include "ui/speed_button.h"
#include "window/data_components.h"
#include "window/unit9.h"

namespace window {

namespace {

// Fonts for the large headings and fields, in the east-european character set, which fits accented
// captions such as IMIĘ and WOJEWÓDZTWO; the colour defaults to the window-text colour.
gfx::Font ArialBlack(int height, gfx::FontStyles style, gfx::Color color = gfx::clWindowText) {
    return gfx::Font{"Arial Black", height, style, gfx::EASTEUROPE_CHARSET, color};
}

// Fonts for the form's plain text, in the default character set; unlike ArialBlack, the colour
// must always be given.
gfx::Font SansSerif(int height, gfx::FontStyles style, gfx::Color color) {
    return gfx::Font{"MS Sans Serif", height, style, gfx::DEFAULT_CHARSET, color};
}

// The owner is always the form, while the parent is the panel or form the control sits in, so the
// two are passed separately; the returned pointer is what the form's member fields hold.
template <class T>
T* Make(ui::TComponent* owner, ui::TWinControl* parent, const char* name, int left, int top,
        int width, int height) {
    auto* control = new T(owner);
    control->SetName(name);
    control->SetBounds(left, top, width, height);
    control->SetParent(parent);
    return control;
}

ui::TLabel* MakeLabel(ui::TComponent* owner, ui::TWinControl* parent, const char* name, int left,
                      int top, int width, int height, const char* caption) {
    auto* label = Make<ui::TLabel>(owner, parent, name, left, top, width, height);
    label->SetCaption(caption);
    return label;
}

// The frame panels: a raised 1-pixel outer bevel, no caption, the window's font and colour.
ui::TPanel* MakePanel(ui::TComponent* owner, ui::TWinControl* parent, const char* name, int left,
                      int top, int width, int height) {
    // Only the outer bevel is raised here; Panel4 uses Make instead because it also needs a
    // lowered inner bevel.
    auto* panel = Make<ui::TPanel>(owner, parent, name, left, top, width, height);
    panel->SetBevelOuter(ui::bvRaised);
    panel->SetBevelInner(ui::bvNone);
    return panel;
}

}  // namespace

void TForm1Call::BuildDesign() {
    SetName("Form1Call");
    SetBounds(161, 105, 623, 410);
    SetCaption("ETERSPIS");
    SetColor(gfx::clBtnFace);
    SetFont(SansSerif(-11, {}, gfx::clWindowText));
    // FormCreate, which puts focus in the search box, runs through this event rather than being
    // called by the constructor.
    OnCreate = [this](ui::TObject* sender) { FormCreate(sender); };

    // The order matters: the frame makes the panels and DataSource1 that every later step uses,
    // and the captions must exist before BuildRecordView points Label2 to Label6 at their fields.
    BuildFrame();
    BuildRecordViewCaptions();
    BuildGrid();
    BuildRecordView();
    BuildSearchStrip();
    BuildInfoPanel();
}

void TForm1Call::BuildFrame() {
    // Panel2 takes 33 pixels at the top and Panel5 17 at the bottom, so the client-aligned Panel1
    // gets the rest: 410 − 33 − 17 = 360, the height given here.
    Panel1 = MakePanel(this, this, "Panel1", 0, 33, 623, 360);
    Panel1->SetAlign(ui::alClient);
    Panel1->SetTabOrder(0);
    Panel1->OnClick = [this](ui::TObject* sender) { Panel1Click(sender); };

    // Table1 and DataSource1 point into members of components the form holds, so those pointers
    // stay valid only as long as the components do; the table is not opened here.
    auto* table = new TableComponent(this);
    table->SetName("Table1");
    Table1 = &table->table;
    Table1->TableName = "stacje/sp.dbf";
    // ZNAK is both the index and the field that SearchCallsign locates on and DBEdit1 shows.
    Table1->IndexName = "ZNAK";
    auto* source = new DataSourceComponent(this);
    source->SetName("DataSource1");
    DataSource1 = &source->source;
    // Every data control binds to DataSource1, never to Table1 directly.
    DataSource1->SetDataSet(Table1);

    Panel2 = MakePanel(this, this, "Panel2", 0, 0, 623, 33);
    Panel2->SetAlign(ui::alTop);
    Panel2->SetTabOrder(1);

    // Panel3 is not aligned; it sits on the form over Panel1, from y 224 to 224 + 41 = 265, which
    // is exactly where the grid starts (Panel1's top 33 plus the grid's 232).
    Panel3 = MakePanel(this, this, "Panel3", 7, 224, 609, 41);
    Panel3->SetTabOrder(2);

    Panel5 = MakePanel(this, this, "Panel5", 0, 393, 623, 17);
    Panel5->SetAlign(ui::alBottom);
    Panel5->SetTabOrder(3);
}

void TForm1Call::BuildRecordViewCaptions() {
    Label2 = MakeLabel(this, Panel1, "Label2", 24, 20, 97, 41, "ZNAK");
    Label2->SetFont(ArialBlack(-29, {.bold = true}));
    Label3 = MakeLabel(this, Panel1, "Label3", 80, 82, 37, 13, "ADRES");
    Label4 = MakeLabel(this, Panel1, "Label4", 96, 109, 22, 13, "IMIĘ");
    Label5 = MakeLabel(this, Panel1, "Label5", 64, 133, 51, 13, "LOKATOR");
    Label6 = MakeLabel(this, Panel1, "Label6", 26, 160, 91, 13, "WOJEWÓDZTWO");

    // The shadowed title: the yellow copy comes first among the panel's controls, so the black
    // underlined text is painted over it, 2 pixels left and down.
    Label8 = MakeLabel(this, Panel1, "Label8", 466, 14, 139, 30, "ETERSPIS");
    Label8->SetFont(ArialBlack(-21, {.bold = true}, gfx::clYellow));
    // The bevel frames DBEdit1 with 8 pixels on each side: 136 + 8 = 144 and 144 + 145 + 8 = 297 =
    // 136 + 161 across, 12 + 8 = 20 and 20 + 41 + 8 = 69 = 12 + 57 down.
    Bevel2 = Make<ui::TBevel>(this, Panel1, "Bevel2", 136, 12, 161, 57);
    Bevel2->SetShape(ui::bsBox);
    Bevel2->SetStyle(ui::bsLowered);
    Label7 = MakeLabel(this, Panel1, "Label7", 464, 16, 139, 30, "ETERSPIS");
    Label7->SetFont(ArialBlack(-21, {.bold = true, .underline = true}));
    Label7->SetTransparent(true);
}

// The station list along the bottom of Panel1. Bound before Table1 opens, so the table's first
// window already has the grid's rows.
void TForm1Call::BuildGrid() {
    // Its bottom is at 232 + 120 = 352, inside Panel1's 360 pixels.
    DBGrid1 = Make<ui::data::TDBGrid>(this, Panel1, "DBGrid1", 7, 232, 609, 120);
    DBGrid1->SetBorderStyle(ui::data::bsNone);
    DBGrid1->SetColor(gfx::clBlack);
    DBGrid1->SetFont(SansSerif(-11, {}, gfx::clLime));
    DBGrid1->SetTitleFont(SansSerif(-11, {}, gfx::clWindowText));
    DBGrid1->SetTabOrder(0);
    DBGrid1->SetDataSource(DataSource1);
}

void TForm1Call::BuildRecordView() {
    // Each entry holds a reference to the member pointer, so the loop's assignment fills DBEdit1
    // to DBEdit5 themselves.
    struct FieldDesign {
        ui::data::TDBEdit*& edit;
        const char* name;
        const char* field;
        int left, top, width, height;
    };
    const FieldDesign fields[] = {
        {DBEdit1, "DBEdit1", "ZNAK", 144, 20, 145, 41},
        {DBEdit2, "DBEdit2", "ADRES", 136, 78, 417, 21},
        {DBEdit3, "DBEdit3", "IMIE", 136, 104, 121, 21},
        {DBEdit4, "DBEdit4", "LOK", 136, 130, 121, 21},
        {DBEdit5, "DBEdit5", "WOJ", 136, 156, 121, 21},
    };
    int tab_order = 1;  // the grid is 0
    for (const auto& f : fields) {
        f.edit = Make<ui::data::TDBEdit>(this, Panel1, f.name, f.left, f.top, f.width, f.height);
        f.edit->SetColor(gfx::clAqua);
        f.edit->SetCharCase(ui::ecUpperCase);
        // DBEdit1 to DBEdit5 get tab orders 1 to 5 within Panel1; Panel4 and Panel6 follow with 6
        // and 7.
        f.edit->SetTabOrder(tab_order++);
        f.edit->SetDataSource(DataSource1);
        f.edit->SetDataField(f.field);
    }
    // These come after the loop so that DBEdit1's yellow replaces the aqua every field was given.
    DBEdit1->SetColor(gfx::clYellow);
    DBEdit1->SetFont(ArialBlack(-24, {.bold = true}, gfx::clRed));
    DBEdit2->SetFont(SansSerif(-11, {}, gfx::clWindowText));
    // Only the first two fields hide the Info panel when their text changes.
    DBEdit1->OnChange = [this](ui::TObject* sender) { DBEdit1Change(sender); };
    DBEdit2->OnChange = [this](ui::TObject* sender) { DBEdit2Change(sender); };
    // The caption beside each field names it for a screen reader; no caption marks a letter, so
    // no accelerator comes of it.
    Label2->SetFocusControl(DBEdit1);
    Label3->SetFocusControl(DBEdit2);
    Label4->SetFocusControl(DBEdit3);
    Label5->SetFocusControl(DBEdit4);
    Label6->SetFocusControl(DBEdit5);

    // The navigator spans x 3 to 3 + 270 = 273 on Panel2, and the Info button in BuildInfoPanel
    // starts at 273, right beside it.
    DBNavigator1 = Make<ui::data::TDBNavigator>(this, Panel2, "DBNavigator1", 3, 3, 270, 27);
    DBNavigator1->SetDataSource(DataSource1);
    DBNavigator1->SetVisibleButtons(ui::data::TButtonSet::All().Without(ui::data::nbDelete));
    DBNavigator1->SetFlat(true);
    DBNavigator1->SetShowHint(true);
    // One text per kind, the hidden delete kind's included, so "Edytuj record" is Edit's.
    DBNavigator1->SetHints({"Pierwszy record", "Poprzedni record", "Następny record",
                            "Ostatni record", "Dodaj record", "Skasuj record", "Edytuj record",
                            "Zapisz", "Kasuj edycję", "Odswież bazę"});
}

void TForm1Call::BuildSearchStrip() {
    // Created in this order: the close button comes before the search button, so the
    // accelerator letter Z they share always reaches the close button.
    Label22 = MakeLabel(this, Panel3, "Label22", 10, 12, 107, 18, "Szukaj znaku");
    Label22->SetFont(ArialBlack(-13, {.bold = true}));

    SpeedButton3 = Make<ui::TSpeedButton>(this, Panel3, "SpeedButton3", 520, 8, 81, 27);
    SpeedButton3->SetCaption("&Zamknij");
    SpeedButton3->OnClick = [this](ui::TObject* sender) { SpeedButton3Click(sender); };

    SpeedButton1 = Make<ui::TSpeedButton>(this, Panel3, "SpeedButton1", 242, 8, 80, 27);
    SpeedButton1->SetCaption("&Znajdź znak");
    SpeedButton1->OnClick = [this](ui::TObject* sender) { SpeedButton1Click(sender); };

    // The box runs from 144 to 144 + 89 = 233, between its caption and the search button at 242.
    Edit1 = Make<ui::TEdit>(this, Panel3, "Edit1", 144, 8, 89, 26);
    Edit1->SetCharCase(ui::ecUpperCase);
    Edit1->SetColor(gfx::clLime);
    Edit1->SetFont(ArialBlack(-13, {}));
    // Whatever the box holds, SearchCallsign uses only its first 11 characters.
    Edit1->SetMaxLength(0);
    Edit1->SetTabOrder(0);
    Edit1->OnKeyDown = [this](ui::TObject* sender, std::uint16_t& key, ui::TShiftState shift) {
        Edit1KeyDown(sender, key, shift);
    };
    Label22->SetFocusControl(Edit1);

    // The status frame: raised outside, lowered inside, so it looks sunken.
    Panel4 = Make<ui::TPanel>(this, Panel1, "Panel4", 272, 152, 337, 25);
    Panel4->SetBevelOuter(ui::bvRaised);
    Panel4->SetBevelInner(ui::bvLowered);
    Panel4->SetTabOrder(6);
    // The status-bar role goes with the announcement SearchCallsign makes after each search.
    Panel4->SetAccessibleRole(platform::a11y::Role::StatusBar);
    Label1 = MakeLabel(this, Panel4, "Label1", 8, 4, 108, 16, "Szukanie znaku");
    Label1->SetFont(SansSerif(-13, {.bold = true}, gfx::clWindowText));
}

void TForm1Call::BuildInfoPanel() {
    SpeedButton2 = Make<ui::TSpeedButton>(this, Panel2, "SpeedButton2", 273, 3, 41, 27);
    SpeedButton2->SetCaption("Info");
    SpeedButton2->SetFlat(true);
    SpeedButton2->OnClick = [this](ui::TObject* sender) { SpeedButton2Click(sender); };

    // Hidden at start, matching InfoShown's initial false; when shown it overlays Panel1 from x
    // 272 to 449 and y 0 to 105, covering part of DBEdit2.
    Panel6 = Make<ui::TPanel>(this, Panel1, "Panel6", 272, 0, 177, 105);
    Panel6->SetVisible(false);
    Panel6->SetColor(gfx::clSilver);
    Panel6->SetBevelOuter(ui::bvRaised);
    Panel6->SetTabOrder(7);
    Panel6->OnClick = [this](ui::TObject* sender) { Panel6Click(sender); };

    // Bevel1 boxes the lower credit: its area, 8 to 169 across and 64 to 97 down, holds Label12,
    // which starts at 26, 70.
    Bevel1 = Make<ui::TBevel>(this, Panel6, "Bevel1", 8, 64, 161, 33);
    Bevel1->SetShape(ui::bsBox);
    Bevel1->SetStyle(ui::bsLowered);

    // A wrapped label wraps at its width: the bounds come last, once the font and caption are
    // set, or the label would keep the width its caption had in the window's font.
    Label9 = MakeLabel(this, Panel6, "Label9", 17, 9, 145, 13, "Podziękowanie dla kolegi");
    Label9->SetAlignment(ui::taCenter);
    Label9->SetFont(SansSerif(-11, {.bold = true}, gfx::clBlue));
    Label9->SetWordWrap(true);
    Label9->SetBounds(17, 9, 145, 13);

    // The click opens kDonorPage through OpenWebPage, and the label's link address is the same
    // constant.
    Label10 = MakeLabel(this, Panel6, "Label10", 63, 25, 0, 0, "BAZODAWCA");
    Label10->SetCursor(ui::crHandPoint);
    Label10->SetFont(SansSerif(-13, {.bold = true, .underline = true}, gfx::clRed));
    Label10->OnClick = [this](ui::TObject* sender) { Label10Click(sender); };
    Label10->SetLinkAddress(kDonorPage);

    Label11 = MakeLabel(this, Panel6, "Label11", 30, 42, 127, 13, "za udostępnienie bazy");
    Label11->SetFont(SansSerif(-11, {.bold = true}, gfx::clBlue));

    // As with Label10, the click goes through OpenWebPage to kAuthorPage, the page also set as the
    // link address.
    Label12 = MakeLabel(this, Panel6, "Label12", 26, 70, 0, 0, "AUTORNIK 2005");
    Label12->SetCursor(ui::crHandPoint);
    Label12->SetFont(SansSerif(-16, {.bold = true, .italic = true, .underline = true}, gfx::clRed));
    Label12->OnClick = [this](ui::TObject* sender) { Label12Click(sender); };
    Label12->SetLinkAddress(kAuthorPage);
}

}  // namespace window
