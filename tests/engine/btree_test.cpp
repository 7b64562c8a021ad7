// The index B-tree under many inserts, key updates and deletes, checked against a std::map
// model: the cursor walks exactly the model's order both ways, and the checker finds nothing
// wrong with the tree (separators, order, depth, block ownership, free list) after each batch.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "engine/engine_error.h"
#include "engine/table.h"
#include "engine/table_admin.h"
#include "fixture.h"

namespace engine {
namespace {

using testing::ScratchFolder;

class BTreeModel : public ::testing::Test {
  protected:
    void SetUp() override {
        path_ = testing::make_station_table(dir_, {});
        table_.emplace(Table::open(path_));
    }

    // Callsigns from a small alphabet, so that collisions and case variants are frequent.
    std::string random_callsign() {
        static const char* prefixes[] = {"SP", "SQ", "SO", "3Z", "HF", "sp", "Sq"};
        static const std::string letters = "ABCDEFGHKLMNOPRSTUWXYZabc/";
        std::string s = prefixes[rng_() % 7];
        s += static_cast<char>('0' + rng_() % 10);
        const int n = 1 + static_cast<int>(rng_() % 4);
        for (int i = 0; i < n; ++i) s += letters[rng_() % letters.size()];
        return s;
    }

    static std::string key(const std::string& callsign) {
        return callsign + std::string(11 - callsign.size(), ' ');
    }

    void append(const std::string& callsign) {
        if (model_.count(key(callsign))) {
            EXPECT_THROW(table_->append(testing::station(*table_, callsign)), EDBEngineError);
            return;
        }
        const uint32_t recno = table_->append(testing::station(*table_, callsign));
        model_[key(callsign)] = recno;
        live_[recno] = callsign;
    }

    void update_random() {
        if (live_.empty()) return;
        auto it = std::next(live_.begin(), static_cast<long>(rng_() % live_.size()));
        const uint32_t recno = it->first;
        const std::string new_callsign = random_callsign();
        const Record before = table_->read(recno);
        const Record after = testing::station(*table_, new_callsign);
        auto holder = model_.find(key(new_callsign));
        if (holder != model_.end() && holder->second != recno) {
            EXPECT_THROW(table_->update(recno, before, after), EDBEngineError);
            return;
        }
        table_->lock_record(recno);
        table_->update(recno, before, after);
        table_->unlock_record(recno);
        model_.erase(key(it->second));
        model_[key(new_callsign)] = recno;
        it->second = new_callsign;
    }

    void remove_random() {
        if (live_.empty()) return;
        auto it = std::next(live_.begin(), static_cast<long>(rng_() % live_.size()));
        EXPECT_TRUE(table_->remove(it->first));
        EXPECT_FALSE(table_->remove(it->first));  // already gone: nothing happens
        model_.erase(key(it->second));
        live_.erase(it);
    }

    void expect_matches_model() {
        std::vector<std::string> expected;
        for (const auto& [k, recno] : model_) expected.push_back(live_.at(recno));
        ASSERT_EQ(testing::callsigns_in_order(*table_), expected);
        ASSERT_EQ(testing::callsigns_in_reverse(*table_), expected);
        const auto findings = check(path_);
        for (const auto& f : findings) ADD_FAILURE() << f.text;
        ASSERT_TRUE(findings.empty());
    }

    ScratchFolder dir_;
    std::filesystem::path path_;
    std::optional<Table> table_;
    std::mt19937 rng_{20240611};
    std::map<std::string, uint32_t> model_;  // key -> record number of live records
    std::map<uint32_t, std::string> live_;   // record number -> callsign
};

TEST_F(BTreeModel, RandomInsertsUpdatesAndDeletesKeepOrderAndStructure) {
    // Growth to a three-level tree (root splits twice), checked along the way.
    while (model_.size() < 4500) {
        for (int i = 0; i < 750; ++i) append(random_callsign());
        expect_matches_model();
    }
    EXPECT_GE(testing::index_shape(dir_ / "stacje/SP.MDX").height, 3u);

    // Mixed changes.
    for (int batch = 0; batch < 4; ++batch) {
        for (int i = 0; i < 400; ++i) {
            switch (rng_() % 3) {
                case 0:
                    append(random_callsign());
                    break;
                case 1:
                    update_random();
                    break;
                default:
                    remove_random();
                    break;
            }
        }
        expect_matches_model();
    }

    // Emptying most of the tree frees blocks (nodes are not merged, so it keeps its height
    // until branches are left with one child); refilling reuses the freed blocks.
    while (model_.size() > 40) remove_random();
    expect_matches_model();
    const auto emptied = testing::index_shape(dir_ / "stacje/SP.MDX");
    EXPECT_GT(emptied.free_blocks, 0u);
    while (model_.size() < 1500) append(random_callsign());
    expect_matches_model();
    const auto refilled = testing::index_shape(dir_ / "stacje/SP.MDX");
    EXPECT_EQ(refilled.page_count, emptied.page_count);  // no new pages while free ones exist
    EXPECT_LT(refilled.free_blocks, emptied.free_blocks);

    while (!model_.empty()) remove_random();
    expect_matches_model();
    EXPECT_EQ(testing::index_shape(dir_ / "stacje/SP.MDX").height, 1u);
}

TEST_F(BTreeModel, AscendingAndDescendingInsertsSplitAtTheEdges) {
    // Keys arriving in order always land in the right-most (or left-most) leaf.
    for (int i = 0; i < 2000; ++i) {
        char callsign[12];
        std::snprintf(callsign, sizeof callsign, "SP%05d", i);
        append(callsign);
        std::snprintf(callsign, sizeof callsign, "HF%05d", 99999 - i);
        append(callsign);
    }
    expect_matches_model();
    EXPECT_GE(testing::index_shape(dir_ / "stacje/SP.MDX").height, 2u);
}

}  // namespace
}  // namespace engine
