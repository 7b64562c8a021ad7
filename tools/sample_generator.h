#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tools {

// One station as text (UTF-8), the five fields of the station record in table order.
struct StationText {
    std::string znak;   // callsign
    std::string adres;  // postal address
    std::string imie;   // first name of the operator
    std::string lok;    // six-character QTH locator, upper case
    std::string woj;    // province code, see kProvinceCodes
};

// The province codes the generator writes into WOJ: three ASCII letters per voivodeship.
inline constexpr const char* kProvinceCodes[] = {
    "DSL",  // dolnośląskie
    "KPM",  // kujawsko-pomorskie
    "LBL",  // lubelskie
    "LBS",  // lubuskie
    "LDZ",  // łódzkie
    "MLP",  // małopolskie
    "MAZ",  // mazowieckie
    "OPO",  // opolskie
    "PKR",  // podkarpackie
    "PDL",  // podlaskie
    "POM",  // pomorskie
    "SLK",  // śląskie
    "SWK",  // świętokrzyskie
    "WMZ",  // warmińsko-mazurskie
    "WLK",  // wielkopolskie
    "ZPM",  // zachodniopomorskie
};

// The callsign prefixes the generator uses.
inline constexpr const char* kCallsignPrefixes[] = {"SP", "SQ", "SO", "SN", "SR", "3Z", "HF"};

// A deterministic list of synthetic, plausible Polish stations with pairwise distinct callsigns.
// Callsigns are a prefix, a digit and a suffix of one to three letters (four when the list is
// too long for the shorter ones); each address is a street or village address with a postal
// code and town, and the locator and province code fit the town. The same seed and count give
// the same list; the stations come in no particular order, as in a table filled over the years.
class SampleGenerator {
  public:
    // Most stations the generator can make distinct.
    static std::size_t max_count();

    // Throws std::invalid_argument when count exceeds max_count().
    SampleGenerator(std::uint64_t seed, std::size_t count);

    std::size_t count() const { return count_; }
    std::size_t produced() const { return produced_; }
    bool done() const { return produced_ == count_; }

    // The next station; must not be called when done().
    StationText next();

  private:
    std::uint64_t permute(std::uint64_t index) const;
    bool preferred(std::uint64_t callsign_index) const;
    std::string callsign(std::uint64_t callsign_index) const;
    StationText station(std::uint64_t callsign_index) const;

    std::uint64_t seed_;
    std::size_t count_;
    std::size_t produced_ = 0;
    std::uint64_t space_;         // callsign indexes in use: [0, space_)
    unsigned half_bits_;          // the permutation works on 2 * half_bits_ bit numbers
    std::uint64_t position_ = 0;  // next index into the permutation
    int pass_ = 0;                // 0: preferred callsigns, 1: the others
};

}  // namespace tools
