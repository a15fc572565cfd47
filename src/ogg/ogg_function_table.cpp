#include "ogg/ogg_function_table.h"

#include <cstddef>
#include <initializer_list>

#include "platform/export_guard.h"

namespace ogg {
namespace {

enum class Module { ogg, vorbis, vorbisenc };

// One row per entry, in the table's order: where it is found and how it is
// stored. The entry's address is written through a void* store so that one
// loop serves all 35 prototypes.
struct EntryRow {
    const char* name;
    Module module;
    void (*store)(OggFunctionTable& table, void* address);
    bool (*present)(const OggFunctionTable& table);
    bool cutter_calls;
};

#define CONVKIT_OGG_ENTRY(entry, module, cutter)                                                        \
    EntryRow {                                                                                          \
        #entry, Module::module,                                                                         \
            [](OggFunctionTable& table, void* address) {                                                \
                table.entry = reinterpret_cast<decltype(OggFunctionTable::entry)>(address);             \
            },                                                                                          \
            [](const OggFunctionTable& table) { return table.entry != nullptr; }, cutter                \
    }

constexpr EntryRow kEntries[] = {
    CONVKIT_OGG_ENTRY(vorbis_info_init, vorbis, true),
    CONVKIT_OGG_ENTRY(vorbis_encode_init_vbr, vorbisenc, false),
    CONVKIT_OGG_ENTRY(vorbis_comment_init, vorbis, true),
    CONVKIT_OGG_ENTRY(vorbis_comment_add_tag, vorbis, false),
    CONVKIT_OGG_ENTRY(vorbis_analysis_init, vorbis, false),
    CONVKIT_OGG_ENTRY(vorbis_block_init, vorbis, true),
    CONVKIT_OGG_ENTRY(vorbis_analysis_headerout, vorbis, false),
    CONVKIT_OGG_ENTRY(vorbis_analysis_wrote, vorbis, false),
    CONVKIT_OGG_ENTRY(vorbis_analysis, vorbis, false),
    CONVKIT_OGG_ENTRY(vorbis_bitrate_addblock, vorbis, false),
    CONVKIT_OGG_ENTRY(vorbis_bitrate_flushpacket, vorbis, false),
    CONVKIT_OGG_ENTRY(vorbis_block_clear, vorbis, true),
    CONVKIT_OGG_ENTRY(vorbis_dsp_clear, vorbis, true),
    CONVKIT_OGG_ENTRY(vorbis_comment_clear, vorbis, true),
    CONVKIT_OGG_ENTRY(vorbis_info_clear, vorbis, true),
    CONVKIT_OGG_ENTRY(vorbis_analysis_blockout, vorbis, false),
    CONVKIT_OGG_ENTRY(vorbis_analysis_buffer, vorbis, false),
    CONVKIT_OGG_ENTRY(ogg_stream_flush, ogg, true),
    CONVKIT_OGG_ENTRY(ogg_stream_init, ogg, true),
    CONVKIT_OGG_ENTRY(ogg_stream_packetin, ogg, true),
    CONVKIT_OGG_ENTRY(ogg_stream_pageout, ogg, true),
    CONVKIT_OGG_ENTRY(ogg_page_eos, ogg, true),
    CONVKIT_OGG_ENTRY(ogg_stream_clear, ogg, true),
    CONVKIT_OGG_ENTRY(vorbis_synthesis_init, vorbis, true),
    CONVKIT_OGG_ENTRY(vorbis_packet_blocksize, vorbis, true),
    CONVKIT_OGG_ENTRY(vorbis_synthesis_headerin, vorbis, true),
    CONVKIT_OGG_ENTRY(ogg_sync_buffer, ogg, true),
    CONVKIT_OGG_ENTRY(ogg_sync_pageout, ogg, true),
    CONVKIT_OGG_ENTRY(ogg_page_granulepos, ogg, true),
    CONVKIT_OGG_ENTRY(ogg_sync_wrote, ogg, true),
    CONVKIT_OGG_ENTRY(ogg_sync_clear, ogg, true),
    CONVKIT_OGG_ENTRY(ogg_page_serialno, ogg, true),
    CONVKIT_OGG_ENTRY(ogg_stream_pagein, ogg, true),
    CONVKIT_OGG_ENTRY(ogg_stream_packetout, ogg, true),
    CONVKIT_OGG_ENTRY(ogg_sync_init, ogg, true),
};

#undef CONVKIT_OGG_ENTRY

constexpr std::size_t count_cutter_entries() {
    std::size_t count = 0;
    for (const auto& row : kEntries) count += row.cutter_calls ? 1 : 0;
    return count;
}

static_assert(sizeof kEntries / sizeof kEntries[0] == 35, "one row per entry point");
static_assert(count_cutter_entries() == 25, "the cutter calls 25 of the entries");
static_assert(sizeof(OggFunctionTable) == 35 * sizeof(void (*)()), "the table holds the 35 entries only");

void* module_handle(const OggLibraryHandles& handles, Module module) {
    switch (module) {
        case Module::ogg: return handles.ogg;
        case Module::vorbis: return handles.vorbis;
        case Module::vorbisenc: return handles.vorbisenc;
    }
    return nullptr;
}

}  // namespace

OggFunctionTable& ogg_function_table() {
    static OggFunctionTable table{};
    return table;
}

int bind_ogg_libraries(platform::ModuleLoader& loader, OggLibraryHandles* handles, OggFunctionTable& table) {
    // A record that still holds handles released by an earlier close or a
    // failed binding, which the host should have set to null: on POSIX they
    // point to freed memory, so the binding fails before anything is looked
    // up, loaded or released.
    for (void* module : {handles->ogg, handles->vorbis, handles->vorbisenc})
        if (module != nullptr && !loader.is_loaded(module)) return 1;
    // A handle the host placed in the record counts as loaded, and is
    // released on the failure paths like one loaded here.
    if (handles->ogg == nullptr) handles->ogg = loader.load("ogg.dll");
    if (handles->ogg == nullptr) return 1;
    if (handles->vorbis == nullptr) handles->vorbis = loader.load("vorbis.dll");
    if (handles->vorbis == nullptr) {
        loader.release(handles->ogg);
        return 1;
    }
    // Only an encoding entry comes from vorbisenc, yet the binding as a whole
    // fails without it: hosts rely on result 0 meaning all three are there.
    if (handles->vorbisenc == nullptr) handles->vorbisenc = loader.load("vorbisenc.dll");
    if (handles->vorbisenc == nullptr) {
        loader.release(handles->vorbis);
        loader.release(handles->ogg);
        return 1;
    }
    for (const auto& row : kEntries) row.store(table, loader.symbol(module_handle(*handles, row.module), row.name));
    return 0;
}

int release_ogg_libraries(platform::ModuleLoader& loader, OggLibraryHandles* handles, OggFunctionTable& table) {
    loader.release(handles->vorbisenc);
    loader.release(handles->vorbis);
    loader.release(handles->ogg);
    // The entries point into these modules: once one of them is unmapped, a
    // cut through the table would jump into freed code. Emptied, the table
    // makes a cut answer 1 as before any binding. A module that another
    // binding (or the host's own load) keeps in the process leaves the
    // table usable.
    for (void* module : {handles->ogg, handles->vorbis, handles->vorbisenc})
        if (module != nullptr && !loader.is_loaded(module)) {
            table = OggFunctionTable{};
            break;
        }
    return 0;
}

bool has_cutter_entries(const OggFunctionTable& table) {
    for (const auto& row : kEntries)
        if (row.cutter_calls && !row.present(table)) return false;
    return true;
}

}  // namespace ogg

int Kel_Init_Ogg_dll(OggLibraryHandles* handles) {
    return platform::guard_export(
        1, [&] { return ogg::bind_ogg_libraries(platform::default_module_loader(), handles, ogg::ogg_function_table()); });
}

int Kel_Close_Ogg_dll(OggLibraryHandles* handles) {
    return platform::guard_export(0, [&] {
        return ogg::release_ogg_libraries(platform::default_module_loader(), handles, ogg::ogg_function_table());
    });
}
