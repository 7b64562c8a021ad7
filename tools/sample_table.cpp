/*
 * Fills a new station table from the seeded sample generator in one pass through the engine's bulk
 * loader. Each generated station is copied into a fresh blank record in field order and added,
 * progress is reported after each record, and the loader is finished once the generator is done.
 */
#include "tools/sample_table.h"

#include "engine/table_admin.h"
#include "tools/sample_generator.h"
#include "tools/station_layout.h"

namespace tools {

void write_sample_table(const std::filesystem::path& path, std::uint64_t seed, std::uint64_t count,
                        std::optional<TableDate> date,
                        const std::function<void(std::uint64_t written)>& on_progress) {
    engine::BulkLoader loader(path, station_fields(), station_tag());
    if (date) loader.set_date(date->year, date->month, date->day);
    SampleGenerator generator(seed, count);
    const engine::Record blank = loader.blank_record();
    while (!generator.done()) {
        StationText s = generator.next();
        // Starting from a copy of the blank record each time carries no value of the previous
        // station into any field.
        engine::Record record = blank;
        // Field positions as station_fields() lists them.
        record.set(0, s.znak);
        record.set(1, s.adres);
        record.set(2, s.imie);
        record.set(3, s.lok);
        record.set(4, s.woj);
        loader.add(record);
        if (on_progress) on_progress(generator.produced());
    }
    loader.finish();
}

}  // namespace tools
