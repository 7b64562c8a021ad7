#include <chrono>
#include <random>

#include "engine/table_admin.h"
#include "tools/command_line.h"
#include "tools/commands.h"
#include "tools/progress.h"
#include "tools/sample_generator.h"
#include "tools/station_layout.h"

namespace tools {

int run_sample(const std::vector<std::string>& args, Console& console) {
    const Command& self = command_named("sample");
    CommandLine line = parse_command_line(args, {"count", "seed"});
    if (line.help) return print_help(self, console);
    expect_positional(line, 1, self.usage);
    auto count_text = line.option("count");
    if (!count_text) throw UsageError("--count N is required");
    std::uint64_t count = parse_count(*count_text, "--count");
    if (count > SampleGenerator::max_count()) {
        throw UsageError("--count may be at most " + std::to_string(SampleGenerator::max_count()));
    }
    std::uint64_t seed = 0;
    if (auto seed_text = line.option("seed")) {
        seed = parse_count(*seed_text, "--seed");
    } else {
        seed = (std::uint64_t{std::random_device{}()} << 32) ^ std::random_device{}();
        console.err << "sample: seed " << seed << '\n';
    }

    auto start = std::chrono::steady_clock::now();
    engine::BulkLoader loader(line.positional[0], station_fields(), station_tag());
    SampleGenerator generator(seed, count);
    Progress progress(console.err, console.err_is_terminal, "sample: stations made", count);
    while (!generator.done()) {
        StationText s = generator.next();
        engine::Record record = loader.blank_record();
        // Field positions as station_fields() lists them.
        record.set(0, s.znak);
        record.set(1, s.adres);
        record.set(2, s.imie);
        record.set(3, s.lok);
        record.set(4, s.woj);
        loader.add(record);
        progress.update(generator.produced());
    }
    progress.finish();
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(1)) {
        console.err << "sample: building the index\n";
    }
    loader.finish();
    return kExitOk;
}

}  // namespace tools
