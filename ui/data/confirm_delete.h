#pragma once

namespace station {
class TTable;
}

namespace ui::data {

// Deletes the current record, by default only after the user chose OK in the "Confirm" box
// "Delete record?" (OK and Cancel; Enter takes OK). Nothing is asked and nothing deleted when
// the table holds no record or may not be changed, or when asking is wanted but no application
// runs to ask in. True when the record was deleted.
bool DeleteCurrentRecord(station::TTable& table, bool ask = true);

}  // namespace ui::data
