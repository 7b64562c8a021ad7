#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ui/event_types.h"
#include "ui/form.h"

namespace station {
class TTable;
class TDataSource;
}  // namespace station

namespace ui {
class TPanel;
class TLabel;
class TBevel;
class TEdit;
class TSpeedButton;
}  // namespace ui

namespace ui::data {
class TDBGrid;
class TDBEdit;
class TDBNavigator;
}  // namespace ui::data

namespace window {

class TableComponent;
class DataSourceComponent;

// The program's one window. Its design (components and settings) is built by the constructor;
// the handlers below are bound to the components' events by name.
class TForm1Call : public ui::TForm {
  public:
    explicit TForm1Call(ui::TComponent* AOwner);

    // Components, in the order of the design.
    ui::TPanel* Panel1 = nullptr;
    ui::TLabel* Label2 = nullptr;
    ui::TLabel* Label3 = nullptr;
    ui::TLabel* Label4 = nullptr;
    ui::TLabel* Label5 = nullptr;
    ui::TLabel* Label6 = nullptr;
    ui::data::TDBGrid* DBGrid1 = nullptr;
    ui::data::TDBEdit* DBEdit1 = nullptr;
    ui::data::TDBEdit* DBEdit2 = nullptr;
    ui::data::TDBEdit* DBEdit3 = nullptr;
    ui::data::TDBEdit* DBEdit4 = nullptr;
    ui::data::TDBEdit* DBEdit5 = nullptr;
    station::TTable* Table1 = nullptr;
    station::TDataSource* DataSource1 = nullptr;
    ui::TLabel* Label7 = nullptr;
    ui::TBevel* Bevel2 = nullptr;
    ui::TLabel* Label8 = nullptr;
    ui::TPanel* Panel2 = nullptr;
    ui::data::TDBNavigator* DBNavigator1 = nullptr;
    ui::TPanel* Panel3 = nullptr;
    ui::TLabel* Label22 = nullptr;
    ui::TSpeedButton* SpeedButton3 = nullptr;
    ui::TSpeedButton* SpeedButton1 = nullptr;
    ui::TEdit* Edit1 = nullptr;
    ui::TPanel* Panel4 = nullptr;
    ui::TLabel* Label1 = nullptr;
    ui::TPanel* Panel5 = nullptr;
    ui::TSpeedButton* SpeedButton2 = nullptr;
    ui::TPanel* Panel6 = nullptr;
    ui::TLabel* Label9 = nullptr;
    ui::TLabel* Label10 = nullptr;
    ui::TLabel* Label11 = nullptr;
    ui::TLabel* Label12 = nullptr;
    ui::TBevel* Bevel1 = nullptr;

    // Handlers.
    void FormCreate(ui::TObject* Sender);
    void Edit1KeyDown(ui::TObject* Sender, std::uint16_t& Key, ui::TShiftState Shift);
    void SpeedButton1Click(ui::TObject* Sender);
    void SpeedButton2Click(ui::TObject* Sender);
    void SpeedButton3Click(ui::TObject* Sender);
    void Panel1Click(ui::TObject* Sender);
    void Panel6Click(ui::TObject* Sender);
    void DBEdit1Change(ui::TObject* Sender);
    void DBEdit2Change(ui::TObject* Sender);
    void Label10Click(ui::TObject* Sender);
    void Label12Click(ui::TObject* Sender);

    // Hides the Info panel; InfoShown is left as it is.
    void HideInfoPanel();

    bool InfoShownForTesting() const { return InfoShown; }

  private:
    void BuildDesign();
    void BuildFrame();
    void BuildRecordViewCaptions();
    void BuildGrid();
    // The five record fields on Panel1 and the navigator on Panel2, bound to DataSource1.
    void BuildRecordView();
    void BuildSearchStrip();
    void BuildInfoPanel();
    // The callsign search both search handlers run, with their own not-found prefix.
    void SearchCallsign(const char* not_found_prefix);

    bool InfoShown = false;
};

// The one window, empty until it has been built.
extern TForm1Call* Form1Call;

// The last query: at most the first 11 characters of the search box.
extern std::string SearchCall;
inline constexpr std::size_t kSearchCallLength = 11;

// Opens a web page in the user's browser without waiting for it; its outcome is not examined.
// Tests replace it to see which page was asked for.
extern std::function<void(const std::string& url)> OpenWebPage;

// The web pages of the credit labels.
inline constexpr const char* kDonorPage = "http://www.sp-stacje.pl/BAZODAWCA/";
inline constexpr const char* kAuthorPage = "http://www.autornik.pl";

}  // namespace window
