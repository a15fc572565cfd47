/*
 * Runs codecs::list_compressors against a scripted compression manager and checks the names, their
 * order, the calls made and what happens at the limits. Most tests go through list(), which joins
 * a FakeManager, a LoggedConversion and a NamesArray and returns the outcome as a Listing. Manager
 * and conversion append to one shared log, so a test can check the order of calls across both. The
 * manager also tracks which compressors are open, which exposes a missing or doubled close.
 * CompressorRecords is exercised directly in a test of its own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "codecs/codec_lists.h"
#include "codecs/compressor_records.h"
#include "platform/utf16.h"
#include "names_array.h"

namespace {

using codecs::Compressor;
using codecs::CompressorInfo;
using codecs_testing::NamesArray;

// The tests fill this by position, as in {"never filled", true, false}, so the order of the fields
// matters; those left out stay true.
struct FakeCompressor {
    std::string description;  // UTF-8; the manager reports it as UTF-16
    bool opens = true;        // for compression
    bool fills = true;        // whether ICGetInfo fills the record at all
};

// A video compression manager with the given compressors, in order, with
// handler codes 1, 2, 3…; it records every call in `log`.
class FakeManager final : public codecs::CompressorManager {
public:
    FakeManager(std::vector<FakeCompressor> compressors, std::vector<std::string>& log)
        : compressors_(std::move(compressors)), log_(log) {}

    // Returning false ends the enumeration. With three compressors the indexes 0, 1 and 2 succeed
    // and index 3 fails, so a full walk logs one "info" more than there are compressors.
    bool info_at(std::uint32_t type, std::uint32_t index, CompressorInfo* info) override {
        log_.push_back("info " + std::to_string(index));
        EXPECT_EQ(type, codecs::fourcc("vidc"));
        if (index >= compressors_.size()) return false;
        info->fccType = type;
        info->fccHandler = index + 1;
        return true;
    }

    Compressor* open_for_compression(std::uint32_t type, std::uint32_t handler) override {
        log_.push_back("open " + std::to_string(handler));
        EXPECT_EQ(type, codecs::fourcc("vidc"));
        // Zero has to be ruled out first, because handler - 1 would wrap around for an unsigned
        // zero and index far outside the vector.
        if (handler == 0 || handler > compressors_.size() || !compressors_[handler - 1].opens) return nullptr;
        open_.insert(handler);
        // The handle is just the handler code cast to a pointer: it must not be dereferenced, and
        // get_info and close cast it back. Codes start at 1, so a handle can't be mistaken for the
        // null that means refusal.
        return reinterpret_cast<Compressor*>(static_cast<std::uintptr_t>(handler));
    }

    void get_info(Compressor* compressor, CompressorInfo* info) override {
        const auto handler = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(compressor));
        log_.push_back("get_info " + std::to_string(handler));
        EXPECT_TRUE(open_.count(handler)) << "ICGetInfo on a compressor that is not open";
        const FakeCompressor& fake = compressors_[handler - 1];
        // Leaves the record exactly as the caller prepared it; the test of unfilled records
        // expects an empty name to come out of it.
        if (!fake.fills) return;
        // Like a driver, the fake fills at most the whole field; a text of 128
        // characters or more fills it without a terminator.
        const std::u16string text = platform::utf16_from_utf8(fake.description);
        // Counted in UTF-16 units, not bytes, to match text.size().
        const std::size_t field = sizeof info->szDescription / sizeof info->szDescription[0];
        const std::size_t length = std::min(text.size(), field);
        info->fccHandler = handler;
        std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length), info->szDescription);
        // A text of 127 units gets its terminator at index 127, the last place; one of 128 has no
        // place left for it.
        if (length < field) info->szDescription[length] = u'\0';
    }

    void close(Compressor* compressor) override {
        const auto handler = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(compressor));
        log_.push_back("close " + std::to_string(handler));
        // erase returns how many elements it removed, so closing the same compressor twice yields
        // 0 and fails here.
        EXPECT_EQ(open_.erase(handler), 1u) << "ICClose on a compressor that is not open";
    }

    std::size_t still_open() const { return open_.size(); }

private:
    std::vector<FakeCompressor> compressors_;
    // Borrowed, so the vector must outlive the manager; in list() it belongs to the Listing, which
    // is declared first.
    std::vector<std::string>& log_;
    // Handlers enter in open_for_compression and leave in close; whatever remains after a listing
    // was leaked.
    std::set<std::uint32_t> open_;
};

// The real conversion, with each call recorded in the same log.
class LoggedConversion final : public codecs::TextConversion {
public:
    explicit LoggedConversion(std::vector<std::string>& log) : log_(log) {}
    int to_narrow(const char16_t* text, char* buffer, int size) override {
        log_.push_back("convert");
        // 127 bytes of text and the terminator.
        EXPECT_EQ(size, 128);
        return codecs::default_text_conversion().to_narrow(text, buffer, size);
    }

private:
    std::vector<std::string>& log_;
};

// Holds copies, so it stays valid after list() has destroyed the manager and the names array.
struct Listing {
    int count;
    std::vector<std::string> names;
    std::size_t written_past;
    std::vector<std::string> log;
    std::size_t still_open;
};

Listing list(const std::vector<FakeCompressor>& compressors, codecs::Allocate allocate = std::malloc) {
    Listing result;
    FakeManager manager(compressors, result.log);
    LoggedConversion conversion(result.log);
    // Four entries more than there are compressors, so that a write just past the last name lands
    // on a sentinel and is counted instead of running off the array.
    NamesArray names(compressors.size() + 4);
    result.count = codecs::list_compressors(manager, conversion, names.data(), allocate);
    // Copies the texts while they exist: the destructor of `names` frees the strings when this
    // function returns.
    result.names = names.texts(result.count);
    result.written_past = names.written_past(result.count);
    result.still_open = manager.still_open();
    return result;
}

std::vector<FakeCompressor> numbered(int n) {
    std::vector<FakeCompressor> compressors;
    for (int k = 0; k < n; ++k) compressors.push_back({"compressor " + std::to_string(k)});
    return compressors;
}

TEST(ListCompressors, NoCompressorWritesNoEntry) {
    const Listing result = list({});
    EXPECT_EQ(result.count, 0);
    EXPECT_EQ(result.written_past, 0u);
    EXPECT_EQ(result.log, (std::vector<std::string>{"info 0"}));
}

// Seventeen is one more than the first block of 16 records holds, so the order must also survive a
// growth.
TEST(ListCompressors, SeventeenCompressorsArriveInEnumerationOrder) {
    const Listing result = list(numbered(17));
    ASSERT_EQ(result.count, 17);
    std::vector<std::string> expected;
    for (const auto& c : numbered(17)) expected.push_back(c.description);
    EXPECT_EQ(result.names, expected);
    EXPECT_EQ(result.written_past, 0u);
    EXPECT_EQ(result.still_open, 0u);
}

TEST(ListCompressors, EveryCompressorIsClosedBeforeTheFirstNameIsMade) {
    const Listing result = list(numbered(3));
    // "info 3" is the failed call that ends the walk, and the three conversions come after it. A
    // conversion made while still enumerating would show up between the other calls.
    const std::vector<std::string> expected = {
        "info 0", "open 1", "get_info 1", "close 1", "info 1", "open 2", "get_info 2", "close 2",
        "info 2", "open 3", "get_info 3", "close 3", "info 3", "convert", "convert", "convert"};
    EXPECT_EQ(result.log, expected);
}

TEST(ListCompressors, ACompressorRefusingCompressionIsLeftOut) {
    struct Case {
        std::vector<bool> opens;
        std::vector<std::string> names;
    };
    // Refusals in the middle, at the start, at the end, and throughout. In the first case handler
    // 3 refuses, so c3 becomes the third name, and "info 0" to "info 5" must each occur once, the
    // last of them ending the walk.
    const Case cases[] = {
        {{true, true, false, true, true}, {"c0", "c1", "c3", "c4"}},
        {{false, true}, {"c1"}},
        {{true, false}, {"c0"}},
        {{false, false, false}, {}},
    };
    for (const Case& c : cases) {
        std::vector<FakeCompressor> compressors;
        for (std::size_t k = 0; k < c.opens.size(); ++k)
            compressors.push_back({"c" + std::to_string(k), static_cast<bool>(c.opens[k])});
        const Listing result = list(compressors);
        EXPECT_EQ(result.names, c.names);
        EXPECT_EQ(result.count, static_cast<int>(c.names.size()));
        EXPECT_EQ(result.written_past, 0u);
        // The index moves on past a refusing compressor: each is asked once.
        for (std::size_t k = 0; k <= c.opens.size(); ++k)
            EXPECT_EQ(std::count(result.log.begin(), result.log.end(), "info " + std::to_string(k)), 1);
        EXPECT_EQ(result.still_open, 0u);
    }
}

std::string repeat(const std::string& text, int times) {
    std::string out;
    for (int k = 0; k < times; ++k) out += text;
    return out;
}

TEST(ListCompressors, DescriptionsAreBoundedBy127Bytes) {
    const std::string e_acute = "\xC3\xA9";  // two bytes in UTF-8
    struct Case {
        const char* what;
        std::string description;
        std::string delivered;
    };
    // Two limits meet here: 128 UTF-16 units in the record and 127 bytes in the name. The 200-byte
    // case has 54 + 73 = 127 units, so the record holds it whole; after 54 bytes of "d" 73 bytes
    // are left, enough for 36 two-byte characters, and the name ends at 126 bytes.
    const Case cases[] = {
        {"127 bytes", repeat("a", 127), repeat("a", 127)},
        {"127 bytes, 64 of them in two-byte characters", repeat("b", 63) + repeat(e_acute, 32),
         repeat("b", 63) + repeat(e_acute, 32)},
        {"a full field without terminator", repeat("c", 128), repeat("c", 127)},
        {"127 wide characters in 200 bytes", repeat("d", 54) + repeat(e_acute, 73),
         repeat("d", 54) + repeat(e_acute, 36)},
        // A character that would end past byte 127 is left out whole.
        {"126 bytes and a two-byte character", repeat("e", 126) + e_acute, repeat("e", 126)},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        // The second compressor shows that a description filling its field to the end does not
        // spill into the next name.
        const Listing result = list({{c.description}, {"after"}});
        ASSERT_EQ(result.count, 2) << c.what;
        EXPECT_EQ(result.names[0], c.delivered) << c.what;
        EXPECT_EQ(result.names[1], "after") << c.what;
        EXPECT_EQ(result.written_past, 0u) << c.what;
    }
}

TEST(ListCompressors, DuplicatesAndUnfilledRecordsKeepTheirEntries) {
    // The third compressor opens but leaves its record alone; its empty name must keep its place
    // so that "last" stays fourth.
    const Listing result = list({{"same"}, {"same"}, {"never filled", true, false}, {"last"}});
    EXPECT_EQ(result.names, (std::vector<std::string>{"same", "same", "", "last"}));
    EXPECT_EQ(result.written_past, 0u);
}

// An allocator that gives `allocations_left` arrays, then runs out.
int allocations_left = 0;
// The counter is compared before it is decremented: starting from 1, the first call sees 1 and
// allocates, the second sees 0 and gives null. It then goes negative, so later calls fail too
// until a test sets it again.
void* allocate_until_exhausted(std::size_t size) { return allocations_left-- > 0 ? std::malloc(size) : nullptr; }

TEST(ListCompressors, RunningOutOfMemoryForRecordsGivesZeroAndTouchesNoEntry) {
    struct Case {
        int allocations;
        const char* last_close;  // the compressor open when memory ran out
    };
    // With no allocation the first record already finds no room. With one, the 16 records of the
    // first array are filled and the 17th needs a second array. Twenty compressors leave some
    // unvisited, so a walk that went on would end on a different call.
    for (const Case& c : {Case{0, "close 1"}, Case{1, "close 17"}}) {
        allocations_left = c.allocations;
        const Listing result = list(numbered(20), allocate_until_exhausted);
        EXPECT_EQ(result.count, 0) << c.allocations;
        // With a count of 0 this covers the whole array, all 24 entries.
        EXPECT_EQ(result.written_past, 0u) << c.allocations;
        EXPECT_EQ(result.still_open, 0u) << c.allocations;
        ASSERT_FALSE(result.log.empty());
        // The walk stops at the compressor just opened, closed; no name is made.
        EXPECT_EQ(result.log.back(), c.last_close) << c.allocations;
        EXPECT_EQ(std::count(result.log.begin(), result.log.end(), "convert"), 0) << c.allocations;
    }
}

TEST(CompressorRecords, GrowsBySixteenKeepingTheRecordsInOrder) {
    codecs::CompressorRecords records;
    EXPECT_EQ(records.capacity(), 0);
    std::vector<int> capacities;
    for (int count = 0; count < 33; ++count) {
        // make_room takes the number of records already held and must succeed before
        // records[count] is written.
        ASSERT_TRUE(records.make_room(count));
        records[count].fccHandler = 1000u + static_cast<std::uint32_t>(count);
        records[count].szDescription[0] = static_cast<char16_t>(u'A' + count);
        capacities.push_back(records.capacity());
    }
    // Read back only after the last growth, so the first 16 records have been through two of them,
    // at the 17th and the 33rd record.
    for (int count = 0; count < 33; ++count) {
        EXPECT_EQ(records[count].fccHandler, 1000u + static_cast<std::uint32_t>(count));
        EXPECT_EQ(records[count].szDescription[0], static_cast<char16_t>(u'A' + count));
    }
    // 16 after the first record, 32 after the 17th, 48 after the 33rd.
    EXPECT_EQ(capacities[0], 16);
    EXPECT_EQ(capacities[15], 16);
    EXPECT_EQ(capacities[16], 32);
    EXPECT_EQ(capacities[31], 32);
    EXPECT_EQ(capacities[32], 48);
}

}  // namespace

// The caller's array has no length: past the most a list gives, the
// enumeration stops, every compressor opened is closed, and no entry beyond
// is written.
TEST(ListCompressors, NoMoreNamesThanTheMostAListGives) {
    // Exactly at the limit, one past it, and far past it.
    for (int extra : {0, 1, 100}) {
        const Listing result = list(numbered(codecs::kMostNamesListed + extra));
        EXPECT_EQ(result.count, codecs::kMostNamesListed) << extra;
        EXPECT_EQ(result.written_past, 0u) << extra;
        EXPECT_EQ(result.still_open, 0u) << extra;
        // The names kept are the first ones enumerated, so the last has the number one below the
        // limit, whatever `extra` is.
        EXPECT_EQ(result.names.back(), "compressor " + std::to_string(codecs::kMostNamesListed - 1));
    }
}
