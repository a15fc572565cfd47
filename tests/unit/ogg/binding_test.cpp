// Kel_Init_Ogg_dll and Kel_Close_Ogg_dll over a module loader that records
// every call and refuses what a case tells it to.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "ogg/ogg_function_table.h"

namespace {

// Handles the fake gives out: the address of one of these bytes per module.
char ogg_module, vorbis_module, vorbisenc_module, host_module;

// Stands in for the system's loader. Each load and lookup is recorded before it can be refused, so
// the lists show attempts and not just successes: a missing ogg.dll still appears in loads. The
// test sets the absent and not_loaded sets to choose what goes wrong.
class RecordingLoader final : public platform::ModuleLoader {
public:
    std::set<std::string> absent_modules;
    std::set<std::string> absent_names;
    std::vector<std::string> loads;
    // In order of the calls, null handles included, so that a test can check the sequence as well
    // as the set.
    std::vector<void*> releases;
    std::vector<std::pair<void*, std::string>> lookups;

    void* load(const char* name) override {
        loads.push_back(name);
        if (absent_modules.count(name)) return nullptr;
        if (std::string(name) == "ogg.dll") return &ogg_module;
        if (std::string(name) == "vorbis.dll") return &vorbis_module;
        if (std::string(name) == "vorbisenc.dll") return &vorbisenc_module;
        return nullptr;
    }
    void* symbol(void* module, const char* name) override {
        lookups.emplace_back(module, name);
        if (absent_names.count(name)) return nullptr;
        // A distinct address per lookup, so that a test can tell which
        // lookup filled which entry.
        return reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x1000 + lookups.size()));
    }
    void release(void* module) override { releases.push_back(module); }
    // Handles the case says were released for good (dlopen's freed records).
    std::set<void*> not_loaded;
    // A handle counts as loaded unless the case lists it, which also covers handles that a host
    // placed in the record without any load.
    bool is_loaded(void* module) override { return not_loaded.count(module) == 0; }
};

// The 35 names in the order they are resolved, with their modules.
const std::vector<std::pair<std::string, void*>> kResolveOrder = {
    {"vorbis_info_init", &vorbis_module},        {"vorbis_encode_init_vbr", &vorbisenc_module},
    {"vorbis_comment_init", &vorbis_module},     {"vorbis_comment_add_tag", &vorbis_module},
    {"vorbis_analysis_init", &vorbis_module},    {"vorbis_block_init", &vorbis_module},
    {"vorbis_analysis_headerout", &vorbis_module}, {"vorbis_analysis_wrote", &vorbis_module},
    {"vorbis_analysis", &vorbis_module},         {"vorbis_bitrate_addblock", &vorbis_module},
    {"vorbis_bitrate_flushpacket", &vorbis_module}, {"vorbis_block_clear", &vorbis_module},
    {"vorbis_dsp_clear", &vorbis_module},        {"vorbis_comment_clear", &vorbis_module},
    {"vorbis_info_clear", &vorbis_module},       {"vorbis_analysis_blockout", &vorbis_module},
    {"vorbis_analysis_buffer", &vorbis_module},  {"ogg_stream_flush", &ogg_module},
    {"ogg_stream_init", &ogg_module},            {"ogg_stream_packetin", &ogg_module},
    {"ogg_stream_pageout", &ogg_module},         {"ogg_page_eos", &ogg_module},
    {"ogg_stream_clear", &ogg_module},           {"vorbis_synthesis_init", &vorbis_module},
    {"vorbis_packet_blocksize", &vorbis_module}, {"vorbis_synthesis_headerin", &vorbis_module},
    {"ogg_sync_buffer", &ogg_module},            {"ogg_sync_pageout", &ogg_module},
    {"ogg_page_granulepos", &ogg_module},        {"ogg_sync_wrote", &ogg_module},
    {"ogg_sync_clear", &ogg_module},             {"ogg_page_serialno", &ogg_module},
    {"ogg_stream_pagein", &ogg_module},          {"ogg_stream_packetout", &ogg_module},
    {"ogg_sync_init", &ogg_module},
};

// The table's entries as addresses, in declaration order.
std::vector<void*> entries(const ogg::OggFunctionTable& table) {
    // Copying the table as raw memory spares naming its 35 fields. The assertion below guards the
    // copy: if an entry is added, the build stops before the memcpy could run past this vector.
    std::vector<void*> out(35);
    static_assert(sizeof table == 35 * sizeof(void*), "35 pointer-sized entries");
    std::memcpy(out.data(), &table, sizeof table);
    return out;
}

// One row: the record and the loader's refusals going in, then the result, the calls in order and
// the record coming out. The last field has a default, so rows in which no handle has gone stale
// can leave it out.
struct LoadCase {
    const char* name;
    OggLibraryHandles on_entry;
    std::set<std::string> absent;
    int result;
    std::vector<std::string> loads;
    std::vector<void*> releases;
    OggLibraryHandles on_return;
    std::set<void*> not_loaded = {};
};

TEST(OggBinding, LoadsReleasesAndHandlesOnEveryPath) {
    const OggLibraryHandles none{nullptr, nullptr, nullptr};
    const OggLibraryHandles all{&ogg_module, &vorbis_module, &vorbisenc_module};
    // Loading goes ogg, vorbis, vorbisenc, skips fields that are already filled and stops at the
    // first failure. With vorbisenc missing, ogg and vorbis load, the third load returns null,
    // vorbis and then ogg are released, and the result is 1. The record still holds the two
    // released handles afterwards, which is why the later rows pass such records in again.
    const LoadCase cases[] = {
        {"all three present", none, {}, 0, {"ogg.dll", "vorbis.dll", "vorbisenc.dll"}, {}, all},
        {"ogg missing", none, {"ogg.dll"}, 1, {"ogg.dll"}, {}, none},
        {"vorbis missing", none, {"vorbis.dll"}, 1, {"ogg.dll", "vorbis.dll"}, {&ogg_module},
         {&ogg_module, nullptr, nullptr}},
        {"vorbisenc missing", none, {"vorbisenc.dll"}, 1, {"ogg.dll", "vorbis.dll", "vorbisenc.dll"},
         {&vorbis_module, &ogg_module}, {&ogg_module, &vorbis_module, nullptr}},
        {"all three placed by the host", all, {}, 0, {}, {}, all},
        {"host's vorbisenc kept while vorbis is missing", {nullptr, nullptr, &host_module}, {"vorbis.dll"}, 1,
         {"ogg.dll", "vorbis.dll"}, {&ogg_module}, {&ogg_module, nullptr, &host_module}},
        {"host's ogg released like a loaded one", {&host_module, nullptr, nullptr}, {"vorbisenc.dll"}, 1,
         {"vorbis.dll", "vorbisenc.dll"}, {&vorbis_module, &host_module}, {&host_module, &vorbis_module, nullptr}},
        // A record passed again without being set to null: nothing is looked
        // up, loaded or released.
        {"all three released by a close", all, {}, 1, {}, {}, all,
         {&ogg_module, &vorbis_module, &vorbisenc_module}},
        {"ogg released by a failed bind", {&ogg_module, nullptr, nullptr}, {}, 1, {}, {},
         {&ogg_module, nullptr, nullptr}, {&ogg_module}},
        {"host's vorbisenc beside a released ogg", {&ogg_module, nullptr, &host_module}, {}, 1, {}, {},
         {&ogg_module, nullptr, &host_module}, {&ogg_module}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingLoader loader;
        loader.absent_modules = c.absent;
        loader.not_loaded = c.not_loaded;
        // Starts out all null, so that an entry written on a failing path shows up in the
        // comparison below.
        ogg::OggFunctionTable table{};
        // A copy, because the bind fills in the record it is given while the row stays as it was.
        OggLibraryHandles handles = c.on_entry;
        EXPECT_EQ(ogg::bind_ogg_libraries(loader, &handles, table), c.result);
        EXPECT_EQ(loader.loads, c.loads);
        EXPECT_EQ(loader.releases, c.releases);
        EXPECT_EQ(handles.ogg, c.on_return.ogg);
        EXPECT_EQ(handles.vorbis, c.on_return.vorbis);
        EXPECT_EQ(handles.vorbisenc, c.on_return.vorbisenc);
        if (c.result != 0) {
            EXPECT_TRUE(loader.lookups.empty()) << "the table is not touched on failure";
            EXPECT_EQ(entries(table), std::vector<void*>(35, nullptr));
        }
    }
}

TEST(OggBinding, ResolvesTheThirtyFiveNamesInOrderFromTheirModules) {
    RecordingLoader loader;
    ogg::OggFunctionTable table{};
    OggLibraryHandles handles{};
    ASSERT_EQ(ogg::bind_ogg_libraries(loader, &handles, table), 0);
    // Fatal on a mismatch: the loop below indexes lookups by positions in kResolveOrder.
    ASSERT_EQ(loader.lookups.size(), kResolveOrder.size());
    const std::vector<void*> stored = entries(table);
    for (std::size_t i = 0; i < kResolveOrder.size(); ++i) {
        EXPECT_EQ(loader.lookups[i].second, kResolveOrder[i].first) << i;
        // The module matters as much as the name: this catches a name that is looked up in the
        // wrong one of the three libraries.
        EXPECT_EQ(loader.lookups[i].first, kResolveOrder[i].second) << kResolveOrder[i].first;
        // Entry i holds what lookup i returned.
        EXPECT_EQ(stored[i], reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x1000 + i + 1)))
            << kResolveOrder[i].first;
    }
    EXPECT_TRUE(ogg::has_cutter_entries(table));

    // A second bind on the filled record loads nothing and writes the same.
    RecordingLoader again;
    // The fresh loader numbers its lookups from 0x1001 again, so equal entries mean that the same
    // names were resolved in the same order. The handles come from the first bind, hence no loads.
    ASSERT_EQ(ogg::bind_ogg_libraries(again, &handles, table), 0);
    EXPECT_TRUE(again.loads.empty());
    EXPECT_EQ(entries(table), stored);
}

// A name that cannot be resolved does not fail the bind: the result stays 0 and the entry stays
// null. Whether the cutter can run is a separate question, answered by has_cutter_entries.
TEST(OggBinding, MissingNamesLeaveNullEntriesAndOnlyCutterEntriesMatter) {
    struct Case {
        const char* absent;
        bool cutter_can_run;
    };
    const Case cases[] = {
        {"vorbis_encode_init_vbr", true},  // encoding only
        {"vorbis_analysis_buffer", true},
        {"ogg_page_eos", false},
        {"vorbis_packet_blocksize", false},
        {"ogg_sync_init", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.absent);
        RecordingLoader loader;
        loader.absent_names = {c.absent};
        ogg::OggFunctionTable table{};
        OggLibraryHandles handles{};
        EXPECT_EQ(ogg::bind_ogg_libraries(loader, &handles, table), 0);
        const std::vector<void*> stored = entries(table);
        std::size_t nulls = 0;
        for (std::size_t i = 0; i < stored.size(); ++i) {
            if (stored[i] != nullptr) continue;
            ++nulls;
            // Entry i belongs to name i of kResolveOrder, so the position of the null tells which
            // name it stands for. With the count below, this shows that one missing name leaves
            // its neighbours in place.
            EXPECT_EQ(kResolveOrder[i].first, c.absent);
        }
        EXPECT_EQ(nulls, 1u);
        EXPECT_EQ(ogg::has_cutter_entries(table), c.cutter_can_run);
    }
}

// The release order matters because vorbisenc uses vorbis, which uses ogg: each library goes
// before the one it depends on.
TEST(OggBinding, CloseReleasesInReverseAndKeepsRecordAndTable) {
    RecordingLoader loader;
    ogg::OggFunctionTable table{};
    OggLibraryHandles handles{};
    ASSERT_EQ(ogg::bind_ogg_libraries(loader, &handles, table), 0);
    const std::vector<void*> bound = entries(table);
    EXPECT_EQ(ogg::release_ogg_libraries(loader, &handles, table), 0);
    EXPECT_EQ(loader.releases, (std::vector<void*>{&vorbisenc_module, &vorbis_module, &ogg_module}));
    // The record keeps its handles after the release. Nothing in it shows that they are stale, so
    // a later bind has to ask the loader, as the row "all three released by a close" does.
    EXPECT_EQ(handles.ogg, &ogg_module);
    EXPECT_EQ(handles.vorbis, &vorbis_module);
    EXPECT_EQ(handles.vorbisenc, &vorbisenc_module);
    // The table survives here because this loader reports each module as still loaded; the next
    // test covers modules that are gone.
    EXPECT_EQ(entries(table), bound);

    // Whatever the fields hold, null included, is handed to the release.
    RecordingLoader empty;
    OggLibraryHandles nothing{};
    EXPECT_EQ(ogg::release_ogg_libraries(empty, &nothing, table), 0);
    EXPECT_EQ(empty.releases, (std::vector<void*>{nullptr, nullptr, nullptr}));
}

// A module may stay in memory after its release if something else holds it, so the table is
// emptied according to what the loader says is still loaded and not merely because a release took
// place.
TEST(OggBinding, CloseEmptiesTheTableOnceAModuleItPointsIntoIsGone) {
    struct Case {
        const char* name;
        std::set<void*> gone_after_close;
        bool table_kept;
    };
    const Case cases[] = {
        {"all three unloaded", {&ogg_module, &vorbis_module, &vorbisenc_module}, false},
        {"vorbisenc alone unloaded", {&vorbisenc_module}, false},
        {"all three still held elsewhere", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingLoader loader;
        ogg::OggFunctionTable table{};
        OggLibraryHandles handles{};
        ASSERT_EQ(ogg::bind_ogg_libraries(loader, &handles, table), 0);
        const std::vector<void*> bound = entries(table);
        // Set between the bind and the release, so that the modules count as loaded while the
        // table is filled and as gone once they are released.
        loader.not_loaded = c.gone_after_close;
        EXPECT_EQ(ogg::release_ogg_libraries(loader, &handles, table), 0);
        // The table is kept or emptied as a whole. Only one of the 35 names,
        // vorbis_encode_init_vbr, comes from vorbisenc, yet losing that module alone clears the
        // entries of the other two as well.
        EXPECT_EQ(entries(table), c.table_kept ? bound : std::vector<void*>(35, nullptr));
        EXPECT_EQ(ogg::has_cutter_entries(table), c.table_kept);
    }
}

TEST(OggBinding, DefaultLoaderBindsTheInstalledLibraries) {
    // The dlopen service maps the module names to Debian's sonames.
    ogg::OggFunctionTable table{};
    OggLibraryHandles handles{};
    // Runs against the real libraries, so it needs ogg, vorbis and vorbisenc installed on the
    // machine.
    ASSERT_EQ(ogg::bind_ogg_libraries(platform::default_module_loader(), &handles, table), 0);
    EXPECT_NE(handles.ogg, nullptr);
    EXPECT_NE(handles.vorbis, nullptr);
    EXPECT_NE(handles.vorbisenc, nullptr);
    // The fake accepts whatever name it is asked for; only here does a misspelt one show, as a
    // null entry.
    for (void* entry : entries(table)) EXPECT_NE(entry, nullptr);
    // The file name of a library that is certainly present, since the bind above has just
    // succeeded; the refusal therefore comes from the name and not from a missing file.
    EXPECT_EQ(platform::default_module_loader().load("libogg.so.0"), nullptr) << "only the three module names load";
    // Gives back what the bind loaded, because the default loader is shared with the rest of the
    // process.
    ogg::release_ogg_libraries(platform::default_module_loader(), &handles, table);
}

}  // namespace
