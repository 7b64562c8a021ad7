// Build step: writes the program icon as PNG files for the desktop's icon theme,
// FOLDER/NxN/apps/eterspis.png for each size N given.
//   eterspis-icon-files FOLDER N...

#include <charconv>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

#include "gfx/png.h"
#include "packaging/icon_scaling.h"
#include "resources/program_icon.h"

int main(int argc, char** argv) {
    // A folder and at least one size are required; exit status 2 marks bad arguments, and 1 marks
    // a failure while writing.
    if (argc < 3) {
        std::fprintf(stderr, "usage: eterspis-icon-files FOLDER SIZE...\n");
        return 2;
    }
    try {
        const std::filesystem::path folder = argv[1];
        // The icon is built once and scaled separately for each size.
        const gfx::Image icon = resources::ProgramIcon();
        for (int i = 2; i < argc; ++i) {
            std::string_view text = argv[i];
            int size = 0;
            auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
            // The end check rejects trailing text such as "32px", and size <= 0 rejects "0" and
            // "-16"; files for earlier sizes stay written.
            if (error != std::errc() || end != text.data() + text.size() || size <= 0) {
                std::fprintf(stderr, "eterspis-icon-files: bad size \"%s\"\n", argv[i]);
                return 2;
            }
            const std::string name = std::to_string(size) + "x" + std::to_string(size);
            // create_directories accepts folders that already exist, so the tool can be run again
            // on the same folder.
            std::filesystem::create_directories(folder / name / "apps");
            gfx::save_png(packaging::Scaled(icon, size, size),
                          folder / name / "apps" / "eterspis.png");
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "eterspis-icon-files: %s\n", e.what());
        return 1;
    }
    return 0;
}
