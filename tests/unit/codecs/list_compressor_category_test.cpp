/*
 * Checks how the names of a device category are collected, by running list_compressor_category
 * over a scripted category instead of the platform's. A setup says which entries exist and which
 * calls are refused; the fake plays it back, logs the calls and counts the handles it has given
 * out. One helper runs a setup and gathers the count, the names, the entries written past the
 * count, the log and the handles still held. The tests compare these to show that refusals cost
 * names only, never a handle or a stray write.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "codecs/codec_lists.h"
#include "platform/utf16.h"
#include "names_array.h"

namespace {

using namespace codecs;
using codecs_testing::NamesArray;

// The cases fill the members by position, so their order matters: {"b", true, false} binds but
// cannot be read. The flags refuse at successive stages: without binds no Read follows, and
// without is_string the Read succeeds but string_of gives null.
struct FakeEntry {
    std::string name;        // UTF-8; delivered as UTF-16
    bool binds = true;       // BindToStorage succeeds
    bool readable = true;    // Read("FriendlyName") succeeds
    bool is_string = true;   // the value read is a BSTR
};

// Filled by position as well; the defaults describe a platform that refuses nothing.
struct CategorySetup {
    std::vector<FakeEntry> entries;
    bool initializes = true;
    bool creates_enumerator = true;
    bool delivers_category = true;  // false: the platform's answer for an empty category
};

// The category as a device enumerator of fake monikers. Each call goes to
// `log`; handles are counted so that the test sees every one released.
class FakeCategory final : public DeviceCategory {
public:
    // Setup and log are held by reference and must outlive the fake.
    FakeCategory(const CategorySetup& setup, std::vector<std::string>& log) : setup_(setup), log_(log) {}

    // The call is noted before the scripted answer is given, so a refused call appears in the log
    // too.
    bool initialize() override { return note("CoInitialize"), setup_.initializes; }
    void uninitialize() override { note("CoUninitialize"); }

    DeviceEnumerator* create_device_enumerator() override {
        note("CoCreateInstance");
        // A refusal leaves the count as it is, so releasing a handle that was never given would
        // bring it below zero.
        if (!setup_.creates_enumerator) return nullptr;
        ++held_;
        return handle<DeviceEnumerator>(0);
    }
    CategoryEnumerator* enumerate_video_compressors(DeviceEnumerator* devices) override {
        note("CreateClassEnumerator");
        // The enumerator has to be the one handed out by create_device_enumerator.
        EXPECT_EQ(devices, handle<DeviceEnumerator>(0));
        if (!setup_.delivers_category) return nullptr;
        ++held_;
        return handle<CategoryEnumerator>(0);
    }
    Moniker* next(CategoryEnumerator*) override {
        note("Next");
        if (next_ >= setup_.entries.size()) return nullptr;
        ++held_;
        // Monikers are numbered from 1: the first call returns handle 1 for entries[0], which is
        // why the other methods look up entries[k - 1].
        return handle<Moniker>(++next_);
    }
    PropertyBag* bind_property_bag(Moniker* moniker) override {
        const std::size_t k = index(moniker);
        note("BindToStorage " + std::to_string(k));
        if (!setup_.entries[k - 1].binds) return nullptr;
        ++held_;
        return handle<PropertyBag>(k);
    }
    void init_value(PropertyValue& value) override {
        note("VariantInit");
        // A zero first byte means no string, so a value that was initialised but not read gives
        // null from string_of.
        std::memset(value.storage, 0, sizeof value.storage);
    }
    bool read_friendly_name(PropertyBag* bag, PropertyValue& value) override {
        const std::size_t k = index(bag);
        note("Read " + std::to_string(k));
        const FakeEntry& entry = setup_.entries[k - 1];
        if (!entry.readable) return false;
        // The first byte of the storage serves as the fake's type mark, and the text itself is
        // kept in texts_. It is kept for an entry that is no string as well, but string_of then
        // does not hand it out.
        value.storage[0] = entry.is_string ? 1 : 0;
        texts_.push_back(platform::utf16_from_utf8(entry.name));
        return true;
    }
    const char16_t* string_of(const PropertyValue& value) override {
        if (value.storage[0] == 0) return nullptr;
        // The text belongs to the latest read, so values must be used one at a time. The pointer
        // lasts until the next read, which may move the strings as texts_ grows.
        return texts_.back().c_str();
    }
    void clear_value(PropertyValue&) override { note("VariantClear"); }

    void release(PropertyBag* bag) override { drop("Release bag " + std::to_string(index(bag))); }
    void release(Moniker* moniker) override { drop("Release moniker " + std::to_string(index(moniker))); }
    void release(CategoryEnumerator*) override { drop("Release category"); }
    void release(DeviceEnumerator*) override { drop("Release devices"); }

    int held() const { return held_; }

private:
    // Handles are numbers dressed as pointers and must not be dereferenced. The offset keeps them
    // from being null even for k = 0; moniker 2 is 0x1002, and index() turns it back into 2.
    template <typename Handle>
    static Handle* handle(std::size_t k) {
        return reinterpret_cast<Handle*>(static_cast<std::uintptr_t>(0x1000 + k));
    }
    template <typename Handle>
    static std::size_t index(Handle* h) {
        return reinterpret_cast<std::uintptr_t>(h) - 0x1000;
    }
    void note(const std::string& call) { log_.push_back(call); }
    // Each release goes through here, so held_ reaches 0 only if as many handles came back as were
    // given out.
    void drop(const std::string& call) {
        note(call);
        --held_;
    }

    const CategorySetup& setup_;
    std::vector<std::string>& log_;
    std::size_t next_ = 0;
    int held_ = 0;
    std::vector<std::u16string> texts_;
};

struct Listing {
    int count;
    std::vector<std::string> names;
    std::size_t written_past;
    std::vector<std::string> log;
    int held;
};

// The log is written straight into the result, which outlives the fake. The array has four entries
// more than the category, so a name too many lands in memory that written_past can examine.
Listing list(const CategorySetup& setup) {
    Listing result;
    FakeCategory category(setup, result.log);
    NamesArray names(setup.entries.size() + 4);
    result.count = list_compressor_category(category, default_text_conversion(), names.data());
    result.names = names.texts(result.count);
    result.written_past = names.written_past(result.count);
    result.held = category.held();
    return result;
}

// The second entry cannot be read, yet its value is cleared and its bag and moniker released like
// those of the first. The third Next returns null and ends the loop; only then are the enumerators
// released, devices before category, and CoUninitialize comes last.
TEST(ListCompressorCategory, CallsAndReleasesInOrder) {
    const Listing result = list({{{"first"}, {"second", true, false}}});
    const std::vector<std::string> expected = {
        "CoInitialize",    "CoCreateInstance", "CreateClassEnumerator",
        "Next",            "BindToStorage 1",  "VariantInit",
        "Read 1",          "VariantClear",     "Release bag 1",
        "Release moniker 1",
        "Next",            "BindToStorage 2",  "VariantInit",
        "Read 2",          "VariantClear",     "Release bag 2",
        "Release moniker 2",
        "Next",            "Release devices",  "Release category",
        "CoUninitialize"};
    EXPECT_EQ(result.log, expected);
    EXPECT_EQ(result.names, (std::vector<std::string>{"first"}));
    EXPECT_EQ(result.held, 0);
}

TEST(ListCompressorCategory, EntriesWithoutAReadableNameUseNoEntry) {
    struct Case {
        const char* what;
        std::vector<FakeEntry> entries;
        std::vector<std::string> names;
    };
    // Names that follow a skipped entry move up, so the array has no gap. Equal names both stay,
    // as this function adds no brackets. A name has 127 bytes of room beside its terminator: 127
    // times "x" arrives whole, 128 times "y" loses one.
    const Case cases[] = {
        {"all readable", {{"a"}, {"b"}, {"c"}}, {"a", "b", "c"}},
        {"unreadable in the middle", {{"a"}, {"b", true, false}, {"c"}}, {"a", "c"}},
        {"unreadable first and last", {{"a", true, false}, {"b"}, {"c", true, false}}, {"b"}},
        {"not a string", {{"a"}, {"b", true, true, false}, {"c"}}, {"a", "c"}},
        {"no property bag", {{"a", false}, {"b"}}, {"b"}},
        {"duplicates", {{"same"}, {"same"}}, {"same", "same"}},
        {"127 bytes and 128 bytes", {{std::string(127, 'x')}, {std::string(128, 'y')}},
         {std::string(127, 'x'), std::string(127, 'y')}},
        {"none readable", {{"a", true, false}}, {}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases) {
        const Listing result = list({c.entries});
        EXPECT_EQ(result.count, static_cast<int>(c.names.size())) << c.what;
        EXPECT_EQ(result.names, c.names) << c.what;
        EXPECT_EQ(result.written_past, 0u) << c.what;
        EXPECT_EQ(result.held, 0) << c.what;
    }
}

TEST(ListCompressorCategory, PlatformRefusalsGiveFewerNamesNeverACrash) {
    struct Case {
        const char* what;
        CategorySetup setup;
        int count;
        bool uninitializes;
    };
    // A failed initialisation still yields both names, but must not be followed by CoUninitialize,
    // which would undo an initialisation that this function did not make.
    const Case cases[] = {
        // The work goes on, and only a successful initialisation is balanced.
        {"COM initialisation fails", {{{"a"}, {"b"}}, false}, 2, false},
        {"no device enumerator", {{{"a"}}, true, false}, 0, true},
        {"no category enumerator", {{{"a"}}, true, true, false}, 0, true},
    };
    for (const Case& c : cases) {
        const Listing result = list(c.setup);
        EXPECT_EQ(result.count, c.count) << c.what;
        EXPECT_EQ(result.written_past, 0u) << c.what;
        EXPECT_EQ(result.held, 0) << c.what;
        // CoUninitialize is looked for at the end of the log, because all releases have to come
        // before it.
        EXPECT_EQ(result.log.back() == "CoUninitialize", c.uninitializes) << c.what;
    }
}

}  // namespace

// As many names as the most a list gives, then no more: every moniker taken
// is released, and no entry beyond is written.
TEST(ListCompressorCategory, NoMoreNamesThanTheMostAListGives) {
    // Exactly the limit, one more and many more: the first shows that the last permitted name is
    // still delivered, the others that the listing stops there.
    for (int extra : {0, 1, 100}) {
        CategorySetup setup;
        // The array grows with the entries and not with the limit, so names beyond the limit would
        // still fit into it and show up in written_past.
        for (int k = 0; k < kMostNamesListed + extra; ++k) setup.entries.push_back({"filter " + std::to_string(k)});
        const Listing result = list(setup);
        EXPECT_EQ(result.count, kMostNamesListed) << extra;
        EXPECT_EQ(result.written_past, 0u) << extra;
        EXPECT_EQ(result.held, 0) << extra;
        // The last name has the number kMostNamesListed - 1, so the first entries are kept and the
        // surplus at the end is dropped.
        EXPECT_EQ(result.names.back(), "filter " + std::to_string(kMostNamesListed - 1));
    }
}
