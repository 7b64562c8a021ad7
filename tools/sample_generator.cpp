/*
 * Builds a reproducible list of synthetic Polish stations from a seed. Callsign indexes in [0,
 * space_) map one to one onto callsigns, and a keyed permutation walks that range so the callsigns
 * come out scattered. A first pass keeps only indexes whose prefix is drawn as preferred and a
 * second pass keeps the rest, so no callsign repeats. Each station's town, address, name and
 * locator come from a Random seeded only by the seed and the index. All randomness goes through
 * mix(), so the output depends on no standard-library distribution.
 */
#include "tools/sample_generator.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string_view>

#include "base/utf8.h"

namespace tools {
namespace {

// --- word lists -----------------------------------------------------------------------------

struct Town {
    std::string_view name;
    int lat, lon;               // centre, in 1/10000 degree
    int first_code, last_code;  // postal codes as five-digit numbers, 31042 for "31-042"
    int province;               // index into kProvinceCodes
    int weight;                 // how often the town is drawn, roughly its population
};

// The enumerators follow the order of kProvinceCodes and kCallArea, so one value indexes both
// arrays.
enum Province { DSL, KPM, LBL, LBS, LDZ, MLP, MAZ, OPO, PKR, PDL, POM, SLK, SWK, WMZ, WLK, ZPM };

// A town's postal range is drawn uniformly. A first_code of 1 prints as "00-001", and a larger
// weight makes the town proportionally likelier in pick_town.
constexpr Town kTowns[] = {
    {"Warszawa", 522297, 210122, 1, 4999, MAZ, 180},
    {"Kraków", 500647, 199450, 30001, 31999, MLP, 80},
    {"Łódź", 517592, 194560, 90001, 94999, LDZ, 67},
    {"Wrocław", 511079, 170385, 50001, 54999, DSL, 64},
    {"Poznań", 524064, 169252, 60001, 61999, WLK, 53},
    {"Gdańsk", 543520, 186466, 80001, 80999, POM, 47},
    {"Szczecin", 534285, 145528, 70001, 71999, ZPM, 40},
    {"Bydgoszcz", 531235, 180084, 85001, 85999, KPM, 34},
    {"Lublin", 512465, 225684, 20001, 20999, LBL, 34},
    {"Białystok", 531325, 231688, 15001, 15999, PDL, 30},
    {"Katowice", 502649, 190238, 40001, 40999, SLK, 29},
    {"Gdynia", 545189, 185305, 81001, 81699, POM, 24},
    {"Częstochowa", 508118, 191203, 42200, 42299, SLK, 22},
    {"Radom", 514027, 211471, 26600, 26699, MAZ, 21},
    {"Toruń", 530138, 185984, 87100, 87199, KPM, 20},
    {"Sosnowiec", 502863, 191041, 41200, 41219, SLK, 20},
    {"Kielce", 508661, 206286, 25001, 25999, SWK, 19},
    {"Rzeszów", 500412, 219991, 35001, 35999, PKR, 19},
    {"Gliwice", 502945, 186714, 44100, 44199, SLK, 18},
    {"Olsztyn", 537784, 204801, 10001, 10900, WMZ, 17},
    {"Bielsko-Biała", 498224, 190584, 43300, 43399, SLK, 17},
    {"Zielona Góra", 519356, 155062, 65001, 65999, LBS, 14},
    {"Opole", 506751, 179213, 45001, 45999, OPO, 13},
    {"Gorzów Wielkopolski", 527368, 152288, 66400, 66499, LBS, 12},
    {"Elbląg", 541522, 194088, 82300, 82399, WMZ, 12},
    {"Płock", 525463, 197065, 9400, 9499, MAZ, 12},
    {"Wałbrzych", 507714, 162843, 58300, 58399, DSL, 11},
    {"Tarnów", 500121, 209858, 33100, 33199, MLP, 11},
    {"Koszalin", 541944, 161722, 75001, 75999, ZPM, 10},
    {"Kalisz", 517611, 180910, 62800, 62899, WLK, 10},
    {"Legnica", 512070, 161619, 59200, 59299, DSL, 10},
    {"Włocławek", 526483, 190677, 87800, 87899, KPM, 10},
    {"Grudziądz", 534837, 187536, 86300, 86399, KPM, 9},
    {"Słupsk", 544641, 170287, 76200, 76299, POM, 9},
    {"Nowy Sącz", 496175, 207153, 33300, 33399, MLP, 8},
    {"Jelenia Góra", 509044, 157194, 58500, 58599, DSL, 8},
    {"Siedlce", 521676, 222902, 8100, 8199, MAZ, 8},
    {"Konin", 522230, 182511, 62500, 62599, WLK, 7},
    {"Piotrków Trybunalski", 514052, 197030, 97300, 97399, LDZ, 7},
    {"Suwałki", 541118, 229309, 16400, 16499, PDL, 7},
    {"Gniezno", 525348, 175826, 62200, 62299, WLK, 7},
    {"Głogów", 516636, 160845, 67200, 67299, DSL, 7},
    {"Przemyśl", 497838, 227678, 37700, 37799, PKR, 6},
    {"Zamość", 507231, 232519, 22400, 22499, LBL, 6},
    {"Chełm", 511431, 234716, 22100, 22199, LBL, 6},
    {"Łomża", 531781, 220593, 18400, 18499, PDL, 6},
    {"Leszno", 518406, 165749, 64100, 64199, WLK, 6},
    {"Ełk", 538284, 223647, 19300, 19399, WMZ, 6},
    {"Mielec", 502872, 214239, 39300, 39399, PKR, 6},
    {"Pabianice", 516645, 193546, 95200, 95299, LDZ, 6},
    {"Kędzierzyn-Koźle", 503497, 182261, 47200, 47299, OPO, 6},
    {"Biała Podlaska", 520324, 231165, 21500, 21599, LBL, 6},
    {"Ostrołęka", 530840, 215740, 7400, 7499, MAZ, 5},
    {"Starachowice", 510374, 210712, 27200, 27299, SWK, 5},
    {"Skierniewice", 519549, 201583, 96100, 96199, LDZ, 5},
    {"Puławy", 514164, 219694, 24100, 24199, LBL, 5},
    {"Krosno", 496887, 217706, 38400, 38499, PKR, 5},
    {"Kołobrzeg", 541757, 155834, 78100, 78199, ZPM, 5},
    {"Sopot", 544418, 185601, 81701, 81899, POM, 4},
    {"Nysa", 504746, 173344, 48300, 48399, OPO, 4},
    {"Świnoujście", 539105, 142474, 72600, 72699, ZPM, 4},
    {"Żary", 516421, 151370, 68200, 68299, LBS, 4},
    {"Zakopane", 492992, 199496, 34500, 34504, MLP, 3},
    {"Żywiec", 496856, 191924, 34300, 34399, SLK, 3},
    {"Giżycko", 540381, 217664, 11500, 11599, WMZ, 3},
    {"Augustów", 538433, 229792, 16300, 16399, PDL, 3},
    {"Łowicz", 521072, 199447, 99400, 99499, LDZ, 3},
    {"Sandomierz", 506826, 217489, 27600, 27699, SWK, 2},
};

// Eighty-five percent of street addresses draw from this list and get the "ul. " prefix.
constexpr std::string_view kStreets[] = {
    "Źródlana",        "Łąkowa",
    "Żeromskiego",     "Mickiewicza",
    "Słowackiego",     "Kościuszki",
    "Piłsudskiego",    "Wiśniowa",
    "Różana",          "Jaśminowa",
    "Ogrodowa",        "Polna",
    "Leśna",           "Krótka",
    "Długa",           "Słoneczna",
    "Kwiatowa",        "Szkolna",
    "Kolejowa",        "Górna",
    "Spółdzielcza",    "Bohaterów Westerplatte",
    "Armii Krajowej",  "Grunwaldzka",
    "Żwirki i Wigury", "Piaskowa",
    "Łączna",          "Młyńska",
    "Świerkowa",       "Brzozowa",
    "Dębowa",          "Klonowa",
    "Sosnowa",         "Kasztanowa",
    "Wrzosowa",        "Żytnia",
    "Miodowa",         "Reymonta",
    "Konopnickiej",    "Orzeszkowej",
    "Sienkiewicza",    "Prusa",
    "Kopernika",       "Chopina",
    "Moniuszki",       "Matejki",
    "Traugutta",       "Kilińskiego",
    "Okrzei",          "3 Maja",
    "11 Listopada",    "Wojska Polskiego",
    "Jana Pawła II",   "Rycerska",
    "Żurawia",         "Pszczela",
    "Czereśniowa",     "Jarzębinowa",
    "Nadrzeczna",      "Zielona",
    "Cicha",           "Wesoła",
    "Spokojna",        "Ślusarska",
    "Kuźnicza",        "Tęczowa",
    "Poziomkowa",      "Malinowa",
    "Grzybowa",
};
// Eight percent of street addresses use these with "al. ".
constexpr std::string_view kAvenues[] = {"Niepodległości", "Wolności", "Róż", "Pokoju",
                                         "Solidarności"};
// The remaining seven percent of street addresses use these with "os. ".
constexpr std::string_view kEstates[] = {"Słoneczne", "Tysiąclecia",  "Piastów",
                                         "Kalinowe",  "Złota Jesień", "Widok"};
// Fifteen percent of addresses are a village from this list with a number from 1 to 180 instead of
// a street.
constexpr std::string_view kVillages[] = {
    "Zalesie", "Dąbrówka",  "Wola Rafałowska", "Nowa Wieś", "Stara Wieś", "Górki",     "Łęki",
    "Brzezie", "Olszyny",   "Mszana",          "Łazy",      "Żabno",      "Świątniki", "Ruda",
    "Kępa",    "Głęboczek", "Zagórze",         "Lipnik",    "Bór",        "Źrebce",
};

// Drawn for 88% of stations; the rest draw from kWomenNames.
constexpr std::string_view kMenNames[] = {
    "Łukasz",   "Grzegorz",  "Krzysztof", "Wojciech",  "Paweł",      "Piotr",      "Tomasz",
    "Jan",      "Andrzej",   "Marek",     "Michał",    "Jerzy",      "Zbigniew",   "Stanisław",
    "Józef",    "Tadeusz",   "Ryszard",   "Mirosław",  "Jarosław",   "Bogdan",     "Leszek",
    "Zdzisław", "Kazimierz", "Władysław", "Czesław",   "Sławomir",   "Bartłomiej", "Maciej",
    "Dariusz",  "Mariusz",   "Robert",    "Rafał",     "Jacek",      "Artur",      "Adam",
    "Kamil",    "Mateusz",   "Dawid",     "Sebastian", "Przemysław", "Radosław",   "Zenon",
    "Henryk",   "Edward",    "Witold",    "Bolesław",  "Mieczysław", "Ignacy",     "Błażej",
};
constexpr std::string_view kWomenNames[] = {
    "Małgorzata", "Agnieszka", "Anna",     "Katarzyna", "Ewa",    "Joanna", "Magdalena",
    "Barbara",    "Elżbieta",  "Krystyna", "Jadwiga",   "Halina", "Dorota", "Beata",
    "Grażyna",    "Teresa",    "Urszula",  "Danuta",    "Iwona",  "Zofia",  "Bożena",
    "Jolanta",    "Renata",    "Łucja",    "Ilona",
};

// Share of each prefix in the list, per thousand of the callsigns drawn: SP and SQ are the
// everyday prefixes, HF only marks special-event stations.
constexpr int kPrefixWeights[] = {1000, 800, 450, 350, 150, 300, 60};
// kPrefixWeights is indexed by the same prefix index, so the two arrays must stay the same length.
constexpr int kPrefixCount = std::size(kCallsignPrefixes);
// Integer average of the weights: 3110 / 7 = 444.
constexpr int kAveragePrefixWeight = [] {
    int sum = 0;
    for (int w : kPrefixWeights) sum += w;
    return sum / kPrefixCount;
}();

// Callsign indexes: prefix and digit are the index modulo 70; the rest counts the suffixes,
// first those of one to three letters, then four-letter ones.
constexpr std::uint64_t kPrefixDigits = kPrefixCount * 10;
// 26 + 676 + 17576 = 18278 suffixes of one to three letters.
constexpr std::uint64_t kShortSuffixes = 26 + 26 * 26 + 26 * 26 * 26;
// 456976 four-letter suffixes.
constexpr std::uint64_t kLongSuffixes = 26 * 26 * 26 * 26;
// 70 * 18278 = 1279460 short callsigns; indexes below this use the short suffixes.
constexpr std::uint64_t kShortSpace = kPrefixDigits * kShortSuffixes;
// 1279460 + 70 * 456976 = 33267780 callsigns in all, which is max_count().
constexpr std::uint64_t kFullSpace = kShortSpace + kPrefixDigits * kLongSuffixes;
// Spreads the four-letter suffixes over the alphabet; prime, so coprime to 26^4.
constexpr std::uint64_t kLongSuffixStride = 104729;

// address() draws again until the whole address fits this many characters.
constexpr int kAddressWidth = 60;  // width of ADRES in characters

// --- random numbers -------------------------------------------------------------------------

// Our own mixing and ranges instead of <random> distributions, whose results differ between
// standard libraries: the same seed must give the same file everywhere.
std::uint64_t mix(std::uint64_t x) {
    // Fixed additive and multiplicative constants; changing any of them changes every generated
    // file for every seed.
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// A counter-based generator: each call mixes the next counter value, so a given state always
// yields the same sequence.
class Random {
  public:
    explicit Random(std::uint64_t state) : state_(state) {}
    std::uint64_t next() { return mix(state_++ * 0x2545F4914F6CDD1DULL); }
    // Uniform enough in [0, n) for word choices.
    int below(int n) {
        // This uses the top 32 bits as a fraction of 2^32 scaled by n; a top half of 0x80000000
        // with n = 100 gives 50.
        return static_cast<int>(((next() >> 32) * static_cast<std::uint64_t>(n)) >> 32);
    }
    // True with probability p out of 100.
    bool percent(int p) { return below(100) < p; }
    template <typename T, std::size_t N>
    const T& pick(const T (&items)[N]) {
        // The array length is taken from the type, so adding a word to a list needs no other
        // change.
        return items[below(static_cast<int>(N))];
    }

  private:
    std::uint64_t state_;
};

// The call area (the digit of a callsign) each province belongs to.
constexpr int kCallArea[] = {
    6,  // DSL
    2,  // KPM
    8,  // LBL
    3,  // LBS
    7,  // LDZ
    9,  // MLP
    5,  // MAZ
    6,  // OPO
    8,  // PKR
    4,  // PDL
    2,  // POM
    9,  // SLK
    7,  // SWK
    4,  // WMZ
    3,  // WLK
    1,  // ZPM
};

// A town weighted by size; area 0 stands for anywhere.
const Town& pick_town(Random& random, int area) {
    // Digits 1 to 9 select towns whose province has that call area. Area 0 accepts every town, and
    // a callsign digit of 0 matches no province, so such stations can live anywhere.
    auto in_area = [area](const Town& t) { return area == 0 || kCallArea[t.province] == area; };
    int total = 0;
    for (const Town& t : kTowns) {
        if (in_area(t)) total += t.weight;
    }
    // Weighted pick: with area 1, Szczecin 40, Koszalin 10, Kołobrzeg 5 and Świnoujście 4 give a
    // total of 59; r = 45 skips Szczecin (r becomes 5) and returns Koszalin.
    int r = random.below(total);
    for (const Town& t : kTowns) {
        if (!in_area(t)) continue;
        if (r < t.weight) return t;
        r -= t.weight;
    }
    // Reached only if the loop above returns nothing.
    return kTowns[0];
}

std::string two_digits(int n) {
    // n must be in 0..99; 4 gives "04".
    return {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
}

std::string postal_code(int code) {
    // 31042 → "31" + "-" + "0" + "42" = "31-042", and 1 → "00-001".
    return two_digits(code / 1000) + "-" + std::to_string(code % 1000 / 100) +
           two_digits(code % 100);
}

std::string street_address(Random& random) {
    std::string out;
    // 0–84 gives a street, 85–92 an avenue and 93–99 an estate.
    int kind = random.below(100);
    if (kind < 85) {
        out = "ul. " + std::string(random.pick(kStreets));
    } else if (kind < 93) {
        out = "al. " + std::string(random.pick(kAvenues));
    } else {
        out = "os. " + std::string(random.pick(kEstates));
    }
    // House numbers are mostly small; about half of the homes are flats.
    int house = random.percent(80) ? 1 + random.below(60) : 1 + random.below(250);
    out += " " + std::to_string(house);
    // Five percent of house numbers get a letter suffix a, b or c.
    if (random.percent(5)) out.push_back(static_cast<char>('a' + random.below(3)));
    // Forty-five percent of addresses are flats numbered 1 to 120, for example "ul. Polna 12/3".
    if (random.percent(45)) out += "/" + std::to_string(1 + random.below(120));
    return out;
}

std::string address(Random& random, const Town& town) {
    for (;;) {
        std::string place = random.percent(15) ? std::string(random.pick(kVillages)) + " " +
                                                     std::to_string(1 + random.below(180))
                                               : street_address(random);
        // Uniform over the inclusive range; Zakopane's 34500..34504 gives five possible codes.
        int code = town.first_code + random.below(town.last_code - town.first_code + 1);
        std::string out = place + ", " + postal_code(code) + " " + std::string(town.name);
        // Too long an address is drawn again in full. The Random state has advanced, so the next
        // try differs, and the draws made by the failed try still count toward every later field
        // of the station.
        if (base::utf8::length(out) <= kAddressWidth) return out;
    }
}

// Six-character Maidenhead locator of a point given in 1/10000 degree.
std::string locator(int lat, int lon) {
    // Offsets make both coordinates non-negative so integer division gives the field, square and
    // subsquare.
    int x = lon + 1800000;  // from 180 W
    int y = lat + 900000;   // from 90 S
    std::string out(6, ' ');
    // Fields are 20° of longitude by 10° of latitude; Warszawa (522297, 210122) gives x = 2010122
    // and y = 1422297, so 'K' and 'O'.
    out[0] = static_cast<char>('A' + x / 200000);
    out[1] = static_cast<char>('A' + y / 100000);
    // Squares are 2° by 1°; for Warszawa 10122 / 20000 = 0 and 22297 / 10000 = 2, giving "02".
    out[2] = static_cast<char>('0' + x % 200000 / 20000);
    out[3] = static_cast<char>('0' + y % 100000 / 10000);
    // Each square splits into 24 subsquares per axis; for Warszawa 10122 * 24 / 20000 = 12 → 'M'
    // and 2297 * 24 / 10000 = 5 → 'F', so the full locator is KO02MF.
    out[4] = static_cast<char>('A' + x % 20000 * 24 / 20000);
    out[5] = static_cast<char>('A' + y % 10000 * 24 / 10000);
    return out;
}

// The stations live around their town, inside the country's bounding box.
std::string station_locator(Random& random, const Town& town) {
    // The point lies within ±0.15° latitude and ±0.25° longitude of the town centre, then is
    // clamped to the box, so border towns do not produce points abroad.
    int lat = std::clamp(town.lat - 1500 + random.below(3001), 490100, 548300);
    int lon = std::clamp(town.lon - 2500 + random.below(5001), 141300, 241400);
    return locator(lat, lon);
}

}  // namespace

// --- the generator --------------------------------------------------------------------------

std::size_t SampleGenerator::max_count() {
    return kFullSpace;
}

SampleGenerator::SampleGenerator(std::uint64_t seed, std::size_t count)
    : seed_(mix(seed)), count_(count) {
    // Past kFullSpace the permutation could not supply count distinct indexes.
    if (count > kFullSpace) {
        throw std::invalid_argument("at most " + std::to_string(kFullSpace) +
                                    " distinct stations can be generated");
    }
    // Room for the preferred prefixes to supply the whole list in the first pass, with a
    // margin; four-letter suffixes join only when the short ones do not give that room.
    std::uint64_t wanted = static_cast<std::uint64_t>(count) * 1000 * 5 / 4 / kAveragePrefixWeight;
    // The lower clamp keeps every short callsign in play; the space grows into four-letter
    // suffixes only past about 454000 stations.
    space_ = std::clamp<std::uint64_t>(wanted, kShortSpace, kFullSpace);
    // half_bits_ becomes the smallest h with 4^h ≥ space_; for 1279460 that is 11, since 4^10 =
    // 1048576 is too small and 4^11 = 4194304 is enough.
    half_bits_ = 1;
    while ((std::uint64_t{1} << (2 * half_bits_)) < space_) ++half_bits_;
}

// A bijection of [0, space_): a four-round Feistel network on 2 * half_bits_ bits, applied
// again while the result falls outside the space (cycle walking).
std::uint64_t SampleGenerator::permute(std::uint64_t index) const {
    // Selects one half of the 2 * half_bits_-bit number.
    const std::uint64_t mask = (std::uint64_t{1} << half_bits_) - 1;
    do {
        std::uint64_t left = index >> half_bits_;
        std::uint64_t right = index & mask;
        for (std::uint64_t round = 0; round < 4; ++round) {
            // The round number shifted into the high byte gives each of the four rounds its own
            // keyed function, and the mask keeps f within one half.
            std::uint64_t f = mix(seed_ ^ (round << 56) ^ right) & mask;
            std::uint64_t new_right = left ^ f;
            left = right;
            right = new_right;
        }
        // A Feistel network is invertible for any round function, so the result is a bijection on
        // 2 * half_bits_ bits whatever mix returns.
        index = (left << half_bits_) | right;
    } while (index >= space_);
    return index;
}

bool SampleGenerator::preferred(std::uint64_t callsign_index) const {
    // The prefix index 0..6: index % 70 selects prefix and digit, and / 10 drops the digit.
    int prefix = static_cast<int>(callsign_index % kPrefixDigits / 10);
    // A per-callsign draw in 0..999 against the prefix's weight: SP's 1000 always passes, while
    // HF's 60 passes for about 6% of its indexes.
    return static_cast<int>(mix(seed_ + 0x51ED2701 * callsign_index) % 1000) <
           kPrefixWeights[prefix];
}

std::string SampleGenerator::callsign(std::uint64_t callsign_index) const {
    // 0..69; the tens select the prefix and the units give the digit, so index 0 starts with "SP0"
    // and index 69 with "HF9".
    std::uint64_t prefix_digit = callsign_index % kPrefixDigits;
    std::string out = kCallsignPrefixes[prefix_digit / 10];
    out.push_back(static_cast<char>('0' + prefix_digit % 10));

    // Short indexes give a suffix number directly; the long branch below replaces it.
    std::uint64_t suffix = callsign_index / kPrefixDigits;
    int letters = 4;
    // Suffix numbers are counted by length. 0–25 are one letter, the next 676 two letters, and so
    // on. Index 1820 gives suffix 26, which passes the 26 span and becomes "AA", so "SP0AA".
    if (callsign_index < kShortSpace) {
        letters = 1;
        for (std::uint64_t span = 26; suffix >= span; span *= 26) {
            suffix -= span;
            ++letters;
        }
    } else {
        // Multiplying by a stride coprime to 26^4 permutes the four-letter suffixes, so
        // consecutive long indexes get unrelated letters yet none repeats.
        suffix = (callsign_index - kShortSpace) / kPrefixDigits * kLongSuffixStride % kLongSuffixes;
    }
    // The suffix is written as base-26 digits with the last letter least significant; it is
    // zero-padded with 'A' to the chosen length.
    std::string letters_text(letters, 'A');
    for (int i = letters - 1; i >= 0; --i) {
        letters_text[i] = static_cast<char>('A' + suffix % 26);
        suffix /= 26;
    }
    return out + letters_text;
}

StationText SampleGenerator::station(std::uint64_t callsign_index) const {
    // Each station's details depend only on the seed and its callsign.
    Random random(mix(seed_ ^ mix(callsign_index)));
    // Most stations live in the call area of their callsign's digit; some have moved since.
    int digit = static_cast<int>(callsign_index % 10);
    // Each draw from random here and below happens in a fixed order, so reordering or adding a
    // draw changes every station for a given seed.
    const Town& town = pick_town(random, random.percent(85) ? digit : 0);
    StationText s;
    s.znak = callsign(callsign_index);
    s.adres = address(random, town);
    s.imie = random.percent(88) ? random.pick(kMenNames) : random.pick(kWomenNames);
    s.lok = station_locator(random, town);
    // The province always follows the drawn town, and the locator comes from the same town's
    // centre, so the fields agree.
    s.woj = kProvinceCodes[town.province];
    // Some entries of a real list are incomplete.
    if (random.percent(2)) s.imie.clear();
    // Clearing happens after all other draws, so an incomplete entry uses the same town and
    // callsign it would have had.
    if (random.percent(4)) s.lok.clear();
    if (random.percent(1)) s.adres.clear();
    return s;
}

StationText SampleGenerator::next() {
    // After the last station the next search would find no index left.
    if (done()) throw std::logic_error("SampleGenerator::next after the last station");
    for (;;) {
        // The first pass has visited every index in the space; the second pass revisits them for
        // the non-preferred callsigns.
        if (position_ == space_) {
            // count <= space_, so the second pass always finishes the list.
            position_ = 0;
            ++pass_;
        }
        // position_ counts through [0, space_) once per pass; the permutation scatters the indexes
        // it visits.
        std::uint64_t index = permute(position_++);
        // Pass 0 returns only preferred indexes and pass 1 only the others, so the two passes
        // never return the same callsign.
        if (preferred(index) == (pass_ == 0)) {
            ++produced_;
            return station(index);
        }
    }
}

}  // namespace tools
