/*
 * Deletes the table's current record, by default only after an OK/Cancel question; with asking on,
 * any answer but mrOk leaves the record in place.
 */
#include "ui/data/confirm_delete.h"

#include "station/table.h"
#include "ui/application.h"
#include "ui/message_box.h"

namespace ui::data {

bool DeleteCurrentRecord(station::TTable& table, bool ask) {
    if (table.IsEmpty() || !table.CanModify()) return false;
    if (ask) {
        TApplication* app = Application();
        if (!app) return false;
        MessageBoxOptions box;
        box.caption = "Confirm";
        box.text = "Delete record?";
        box.icon = MessageIcon::Question;
        box.buttons = MessageButtons::OkCancel;
        // Button 0 of the OK/Cancel pair is OK, so Enter confirms.
        box.default_button = 0;
        if (MessageBox(*app, box) != mrOk) return false;
    }
    table.Delete();
    return true;
}

}  // namespace ui::data
