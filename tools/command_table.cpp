/*
 * Holds the table of subcommands the tool dispatches on and prints help from. Each entry binds a
 * name to the words that follow it on the command line, a one-line summary for the tool's help,
 * the command's own help text and the function that runs it and returns its exit code. Every text
 * member is a string_view over a string literal, so the entries refer to text that lasts for the
 * whole program and copying a Command copies no characters. The order of the entries is the order
 * in which the help lists the commands.
 */
#include "tools/commands.h"

namespace tools {

// Returns one vector built on the first call. The language runs a function-local static's
// initialiser once, even when several threads make that first call together. Each later call
// returns the same object, so callers may keep references into it for as long as the program runs.
const std::vector<Command>& all_commands() {
    // Each braced entry fills Command in member order: name, usage, summary, details, run. The
    // details are adjacent literals that the compiler joins into one, each piece ending in a line
    // break, so the help prints line by line as laid out here; a new entry's details should end in
    // a line break too. Nothing here checks names for duplicates. The sample entry's province list
    // holds Polish letters, so this source must stay UTF-8 for those bytes to print as intended.
    static const std::vector<Command> commands = {
        {"create", "TABLE", "create a new, empty station table",
         "Creates TABLE as an empty dBASE IV table (code page 1250) with the station fields\n"
         "ZNAK C(11), ADRES C(60), IMIE C(10), LOK C(6), WOJ C(3) and the production index\n"
         "beside it, holding the unique tag ZNAK on ZNAK; the index is named after the table\n"
         "in capitals (SP.MDX for sp.dbf). An existing file is never overwritten.\n",
         run_create},
        {"import", "TABLE FILE.csv", "add the stations of a CSV file",
         "Adds the stations of a UTF-8 CSV file (RFC 4180 quoting, byte order mark allowed)\n"
         "to TABLE. The first row names the columns: field names of the table in any order and\n"
         "letter case; ZNAK is required, other fields may be left out. Each rejected row is\n"
         "reported on standard error as FILE.csv:LINE: reason (duplicate or missing callsign,\n"
         "character outside code page 1250, wrong number of cells, bad quoting, a quoted cell\n"
         "taking in a line that reads as a row); a row that ran over several lines, through a\n"
         "quoted line break or a stray quote, names them all. Texts longer than their field\n"
         "are cut and reported the same way. A summary line ends the report. A row longer than\n"
         "64 KiB stops the import (it is no list of stations, or a quote is missing its\n"
         "partner); the rows before it stay added. TABLE must have the index tag ZNAK the\n"
         "program opens it on.\n"
         "Rows go in a chunk at a time (up to a million stations, held in memory meanwhile):\n"
         "other programs' writes to TABLE wait only while a chunk is written, and what is\n"
         "reported of a chunk's rows comes then, in line order.\n"
         "FILE.csv must be a regular file, or - for standard input; a pipe or a device given\n"
         "by name is refused unopened.\n"
         "Exit code 0 when every row went in, 1 when some were rejected.\n",
         run_import},
        {"export", "TABLE [--spreadsheet]", "write the stations as CSV to standard output",
         "Writes the live stations of TABLE in callsign order to standard output as UTF-8 CSV:\n"
         "a header row with the field names, then one row per station; blank fields are empty\n"
         "cells. The cells are exact, so the file imports back as it was; on a terminal, control\n"
         "characters are shown escaped (\\x1B).\n"
         "Every live station goes out: should the index have lost some, they follow the others\n"
         "in record order, each is named on standard error (the first thousand; a closing line\n"
         "counts them all) and the exit code is 1 (eterspis-table reindex TABLE then repairs\n"
         "the index). Whole records past the record count (an append cut short before it\n"
         "counted them) are not written; they are counted on standard error, the exit code is\n"
         "1, and reindex counts them in. When the index cannot be used (missing, unreadable,\n"
         "damaged) the stations go out in record order, with the reason, and the exit code is\n"
         "1; so is it when the table file holds fewer records than it counts (it was cut\n"
         "short). The export reads the index in parts, each under the index's shared lock\n"
         "(writers wait for one part at most), so other programs may add stations meanwhile:\n"
         "stations they are adding are written (or left to the next export), and not called\n"
         "lost.\n"
         "--spreadsheet: for opening in a spreadsheet program, which would run a cell that\n"
         "begins with =, +, -, @, a tab or a carriage return as a formula: such cells get a '\n"
         "before them and show as text. Do not import such a file back: the ' would be kept.\n",
         run_export},
        {"check", "TABLE", "check the table and its index against each other",
         "Verifies the header, the records and the whole production index of TABLE against\n"
         "each other, and that the index has the tag ZNAK the program opens the table on.\n"
         "Prints one line per finding on standard output. Lines beginning with \"note:\" tell\n"
         "of a sound table (dBASE keeps the keys of deleted records until the table is\n"
         "packed). A table file with holes (parts never written) is reported as such without\n"
         "comparing its records. Tables of more than 10,000,000 records are refused.\n"
         "The check takes no lock; when other programs write to TABLE while it runs, it checks\n"
         "again after a pause, until it gets a pass during which nobody wrote. When they keep\n"
         "writing for about ten seconds, what their writing cannot explain (the header's\n"
         "flags) is still reported, with a line beginning with \"busy:\". A lock over the\n"
         "whole file (another program has the table open) is said on standard error.\n"
         "Each finding that reindex mends ends with the command to run.\n"
         "Exit code 0 when the table is sound, 1 when something was found, 2 when other\n"
         "programs kept writing for about ten seconds and nothing else was found (it says so).\n",
         run_check},
        {"reindex", "TABLE", "rebuild the production index from the records",
         "Rebuilds the production index of TABLE from its live records, keeping the tags'\n"
         "definitions. When the index is missing or cannot be read, a new one is made with\n"
         "the station table's unique tag ZNAK. The new index keeps the old one's owner, group\n"
         "and mode. A table that no longer names its index (another program saved it) names\n"
         "it again, and one that declares no code page is given Windows-1250; both are said.\n"
         "First the record count is set to the whole records the file holds: records that an\n"
         "interrupted append wrote past the count are counted in, and this is reported.\n"
         "When live records share a callsign, the one that comes first in the file is indexed;\n"
         "each such key is printed with the record numbers left out of the index, and the exit\n"
         "code is 1: delete the ones to drop (eterspis-table delete TABLE RECNO) and reindex\n"
         "again. A table file with holes (parts never written) or of more than 10,000,000\n"
         "records is refused.\n",
         run_reindex},
        {"delete", "TABLE RECNO", "delete one record by its number",
         "Marks record RECNO of TABLE deleted and removes its key from the index, as the\n"
         "program's delete does, and prints the record's number and callsign. Record numbers\n"
         "count from 1 in file order; check, reindex and export name records by them. Use it\n"
         "to settle two live stations with the same callsign: delete the one to drop. A\n"
         "record that a user is editing (locked) is left alone. TABLE must have the index\n"
         "tag ZNAK.\n"
         "Exit code 0 when the record was deleted, 1 when it was deleted already.\n",
         run_delete},
        {"sample", "TABLE --count N [--seed S]", "create a table of N synthetic stations",
         "Creates TABLE (which must not exist) holding N synthetic Polish stations with\n"
         "distinct callsigns: prefixes SP, SQ, SO, SN, SR, 3Z and HF, a call-area digit and a\n"
         "suffix of one to three letters (four for very long lists); street or village\n"
         "addresses with postal codes; Polish first names; six-character QTH locators around\n"
         "the station's town; and the province as a three-letter code:\n"
         "  DSL dolnośląskie   KPM kujawsko-pomorskie  LBL lubelskie    LBS lubuskie\n"
         "  LDZ łódzkie        MLP małopolskie         MAZ mazowieckie  OPO opolskie\n"
         "  PKR podkarpackie   PDL podlaskie           POM pomorskie    SLK śląskie\n"
         "  SWK świętokrzyskie WMZ warmińsko-mazurskie WLK wielkopolskie ZPM zachodniopomorskie\n"
         "The same seed and count give the same files, byte for byte (their headers carry a\n"
         "fixed date); without --seed a random seed is chosen and reported, and the headers\n"
         "carry today's date.\n",
         run_sample},
        {"find", "TABLE CALLSIGN", "print the station with this callsign",
         "Prints, as one CSV row, the first station in callsign order whose callsign equals\n"
         "CALLSIGN ignoring letter case (Polish letters included), the search the program's\n"
         "window makes. Exit code 1, with nothing printed, when no station matches.\n",
         run_find},
    };
    // The reference stays valid after return because the vector is static; its string_views refer
    // to literals, not to the vector's storage.
    return commands;
}

}  // namespace tools
