/*
 * Runs the window's behaviour: the constructor records the form in Form1Call and builds the
 * design, whose events call the handlers here. A callsign typed in Edit1 is looked up in Table1's
 * ZNAK field when Enter is pressed or the search button is clicked, and Label1 shows the outcome
 * in blue or red. The Info button toggles Panel6. Clicks on Panel1, Panel6 or the close button,
 * and edits in DBEdit1 or DBEdit2, hide it. The credit labels open their pages through
 * OpenWebPage.
 */
#include "window/unit9.h"

#include "base/utf8.h"
#include "platform/open_url.h"
#include "station/table.h"
#include "ui/accessible.h"
#include "ui/edit.h"
#include "ui/label.h"
#include "ui/panel.h"

namespace window {

TForm1Call* Form1Call = nullptr;
std::string SearchCall;
std::function<void(const std::string& url)> OpenWebPage = [](const std::string& url) {
    platform::open_url(url);
};

namespace {
constexpr std::uint16_t kEnterKey = 13;
constexpr const char* kFoundPrefix = "Znaleziony znak ";
constexpr const char* kNotFoundAfterEnter = "Brak w bazie szukanego znaku ! ";
constexpr const char* kNotFoundAfterClick = "Brak w bazie szukanego znaku ";
}  // namespace

TForm1Call::TForm1Call(ui::TComponent* AOwner) : ui::TForm(AOwner) {
    // Set before BuildDesign, so the global already names this form while its components are made;
    // a second form would replace it.
    Form1Call = this;
    BuildDesign();
}

void TForm1Call::FormCreate(ui::TObject*) {
    SetActiveControl(Edit1);
}

// --- the callsign search ----------------------------------------------------------------------

void TForm1Call::Edit1KeyDown(ui::TObject*, std::uint16_t& Key, ui::TShiftState) {
    if (Key == kEnterKey) SearchCallsign(kNotFoundAfterEnter);
}

void TForm1Call::SpeedButton1Click(ui::TObject*) {
    SearchCallsign(kNotFoundAfterClick);
}

void TForm1Call::SearchCallsign(const char* not_found_prefix) {
    // The query is the box's text as it stands, cut to the first 11 characters.
    SearchCall = std::string(base::utf8::prefix(Edit1->Text(), kSearchCallLength));
    // On a match the caption shows the field's stored value rather than the query.
    if (Table1->Locate("ZNAK", SearchCall, station::loCaseInsensitive)) {
        Label1->SetFontColor(gfx::clBlue);
        Label1->SetCaption(kFoundPrefix + Table1->FieldValues("ZNAK").value_or(""));
    } else {
        Label1->SetFontColor(gfx::clRed);
        Label1->SetCaption(not_found_prefix + SearchCall);
    }
    // The status changes away from the search box, where a screen reader does not look.
    ui::Announce(*Label1, Label1->Caption());
}

// --- the Info panel ---------------------------------------------------------------------------

void TForm1Call::SpeedButton2Click(ui::TObject*) {
    InfoShown = !InfoShown;
    Panel6->SetVisible(InfoShown);
}

void TForm1Call::HideInfoPanel() {
    Panel6->SetVisible(false);
}

void TForm1Call::Panel1Click(ui::TObject*) {
    HideInfoPanel();
}
void TForm1Call::Panel6Click(ui::TObject*) {
    HideInfoPanel();
}
void TForm1Call::DBEdit1Change(ui::TObject*) {
    HideInfoPanel();
}
void TForm1Call::DBEdit2Change(ui::TObject*) {
    HideInfoPanel();
}

void TForm1Call::Label10Click(ui::TObject*) {
    OpenWebPage(kDonorPage);
}
void TForm1Call::Label12Click(ui::TObject*) {
    OpenWebPage(kAuthorPage);
}

// --- closing ----------------------------------------------------------------------------------

void TForm1Call::SpeedButton3Click(ui::TObject*) {
    HideInfoPanel();
    Form1Call->Close();
}

}  // namespace window
