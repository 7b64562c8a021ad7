/*
 * Tests the texts of error boxes. running_error_text and startup_error_text each close a message
 * with a full stop by a different rule. startup_error_text also puts the exception class, the
 * module and an eight-digit hex offset in front, and cuts the whole text to kStartupErrorTextLimit
 * characters. raise_site_of reports the module and offset of an exception, and
 * application_title_from_path turns a program path into a title.
 */
#include "ui/error_text.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "base/utf8.h"
#include "ui/errors.h"

namespace {

// The two boxes add the closing full stop by different rules; one table shows them side by side.
struct FullStopCase {
    std::string message;
    std::string running;       // text of the box of a running program
    std::string startup_tail;  // what follows "...at 00000000.\n" in the start-up box
};

// The rows give the rules. The running box adds "." only when the last character's code is above
// '.': it adds one after "?", ":", "7", "/" and "ź", but none after ")", "!", a blank, a newline,
// "," or "." itself. The start-up box adds "." unless the message already ends in one. Neither
// adds anything to an empty message.
TEST(ErrorText, RunningAndStartupBoxesAddTheFullStopByTheirOwnRules) {
    const FullStopCase cases[] = {
        {"Table does not exist", "Table does not exist.", "Table does not exist."},
        {"engine failed (error $2108)", "engine failed (error $2108)",
         "engine failed (error $2108)."},
        {"", "", ""},
        {"Delete record?", "Delete record?.", "Delete record?."},
        {"Field:", "Field:.", "Field:."},
        {"Done.", "Done.", "Done."},
        {"Stop!", "Stop!", "Stop!."},
        {"trailing blank ", "trailing blank ", "trailing blank ."},
        {"two lines\n", "two lines\n", "two lines\n."},
        {"ends in digit 7", "ends in digit 7.", "ends in digit 7."},
        {"Brak pliku bazy: ź", "Brak pliku bazy: ź.", "Brak pliku bazy: ź."},
        {"a,", "a,", "a,."},   // ',' (44) is below '.' (46)
        {"a/", "a/.", "a/."},  // '/' (47) is above it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(ui::running_error_text(c.message), c.running);
        // Module "eterspis" and offset 0 give the fixed prefix, so only the tail varies between
        // rows.
        EXPECT_EQ(ui::startup_error_text("EDBEngineError", {"eterspis", 0}, c.message),
                  "Exception EDBEngineError in module eterspis at 00000000.\n" + c.startup_tail);
    }
}

// Offset 0x1a2bc is printed as eight upper-case hex digits, 0001A2BC. The limit covers the whole
// text, prefix included. The 'x' message is ASCII, so its byte size equals its character count.
// The 1000 two-byte "ż" letters exceed the limit together with the prefix; the cut keeps exactly
// the limit in characters and ends on a whole "ż".
TEST(ErrorText, StartupTextShowsOffsetInUpperCaseHexAndIsCutTo1023Characters) {
    EXPECT_EQ(ui::startup_error_text("EDatabaseError", {"libstation.so", 0x1a2bc}, "Table1: x"),
              "Exception EDatabaseError in module libstation.so at 0001A2BC.\nTable1: x.");

    // Cut in characters, not bytes: a long message of two-byte letters keeps 1023 characters.
    const std::string long_message(3000, 'x');
    const std::string cut = ui::startup_error_text("E", {"m", 0}, long_message);
    EXPECT_EQ(cut.size(), ui::kStartupErrorTextLimit);
    EXPECT_EQ(cut.back(), 'x');  // the full stop falls beyond the cut

    std::string polish;
    for (int i = 0; i < 1000; ++i) polish += "ż";
    const std::string cut_polish = ui::startup_error_text("E", {"m", 0}, polish);
    EXPECT_EQ(base::utf8::length(cut_polish), ui::kStartupErrorTextLimit);
    EXPECT_EQ(base::utf8::decode(cut_polish).back(), U'ż');
}

// A base::Exception reporting the class name "EDBEngineError", with the base constructors.
class TableMissing : public base::Exception {
  public:
    using base::Exception::Exception;
    const char* class_name() const noexcept override { return "EDBEngineError"; }
};

[[gnu::noinline]] void raise_table_missing() {
    throw TableMissing("Table does not exist");
}

TEST(ErrorText, RaiseSiteNamesTheModuleOfOurErrorsAndTheProgramForOthers) {
    try {
        raise_table_missing();
        // Reached only if raise_table_missing returns without throwing.
        FAIL();
    } catch (const std::exception& e) {
        // For this base::Exception the site is the program's file name, with no directory, and a
        // nonzero offset. For a std::runtime_error below, the module is "ui_text_tests" and the
        // offset is 0.
        const ui::RaiseSite site = ui::raise_site_of(e);
        EXPECT_EQ(site.module, ui::program_file_name());
        EXPECT_NE(site.offset, 0u);
        EXPECT_EQ(site.module.find('/'), std::string::npos);
    }
    const ui::RaiseSite foreign = ui::raise_site_of(std::runtime_error("x"));
    EXPECT_EQ(foreign.module, "ui_text_tests");
    EXPECT_EQ(foreign.offset, 0u);
}

// From the rows: the directory and everything from the first dot are dropped, and the rest is
// lower-cased after the first character, which keeps its case. So "sP9Abc.tar.gz" gives "sp9abc"
// and "ŻÓŁW.EXE" gives "Żółw", with Polish letters lower-cased too. ".hidden" gives an empty title
// because the dot comes first.
TEST(ErrorText, ApplicationTitleComesFromTheProgramFileName) {
    struct Case {
        std::string path, title;
    };
    const Case cases[] = {
        {"ABC.EXE", "Abc"},
        {"C:/Programs/ETERSPIS.EXE", "Eterspis"},
        {"/usr/bin/eterspis", "eterspis"},  // the first character keeps its case
        {"Eterspis", "Eterspis"},
        {"a.b.c", "a"},
        {"A.B.C", "A"},
        {"/opt/x/sP9Abc.tar.gz", "sp9abc"},
        {"ŻÓŁW.EXE", "Żółw"},
        {".hidden", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::application_title_from_path(c.path), c.title) << c.path;
}

}  // namespace
