/*
 * Writes a sample station table of the requested size from a given seed or a random one, showing
 * progress while stations are written and then while the index is built.
 */
#include <random>

#include "tools/command_line.h"
#include "tools/commands.h"
#include "tools/progress.h"
#include "tools/sample_generator.h"
#include "tools/sample_table.h"

namespace tools {

int run_sample(const std::vector<std::string>& args, Console& console) {
    const Command& self = command_named("sample");
    CommandLine line = parse_command_line(args, {"count", "seed"});
    if (line.help) return print_help(self, console);
    expect_positional(line, 1, usage_line(self));
    auto count_text = line.option("count");
    if (!count_text) throw UsageError("--count N is required");
    std::uint64_t count = parse_count(*count_text, "--count");
    if (count > SampleGenerator::max_count()) {
        throw UsageError("--count may be at most " + std::to_string(SampleGenerator::max_count()));
    }
    std::uint64_t seed = 0;
    std::optional<TableDate> date;  // today's, unless the run must be repeatable
    if (auto seed_text = line.option("seed")) {
        seed = parse_count(*seed_text, "--seed");
        // With a seed the table date is fixed as well, so the date does not vary between runs that
        // repeat the same seed.
        date = kSeededSampleDate;
    } else {
        // Two random_device draws, the first shifted up 32 bits, make the seed; it is printed so
        // the run can be repeated with --seed.
        seed = (std::uint64_t{std::random_device{}()} << 32) ^ std::random_device{}();
        console.err << "sample: seed " << seed << '\n';
    }

    Progress progress(console.err, console.err_is_terminal, "sample: stations written", count);
    write_sample_table(line.positional[0], seed, count, date, [&](std::uint64_t written) {
        progress.update(written);
        // Once written reaches count, the writing is done and the note tells that the index build
        // has begun.
        if (written == count) progress.note("sample: building the index");
    });
    return kExitOk;
}

}  // namespace tools
