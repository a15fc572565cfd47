// The process's table of libogg and libvorbis entry points. The cutter
// reaches the libraries only through it; Kel_Init_Ogg_dll fills it from the
// modules the host asks for. The prototypes are the libraries' published
// ones, taken from their headers; nothing here links against them.
#ifndef CONVKIT_OGG_OGG_FUNCTION_TABLE_H
#define CONVKIT_OGG_OGG_FUNCTION_TABLE_H

#include <ogg/ogg.h>
#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>

#include "convkit/convkit.h"
#include "platform/module_loader.h"

namespace ogg {

// The entries in the order they are resolved. An entry a module lacked is null.
struct OggFunctionTable {
    decltype(&::vorbis_info_init) vorbis_info_init;
    decltype(&::vorbis_encode_init_vbr) vorbis_encode_init_vbr;
    decltype(&::vorbis_comment_init) vorbis_comment_init;
    decltype(&::vorbis_comment_add_tag) vorbis_comment_add_tag;
    decltype(&::vorbis_analysis_init) vorbis_analysis_init;
    decltype(&::vorbis_block_init) vorbis_block_init;
    decltype(&::vorbis_analysis_headerout) vorbis_analysis_headerout;
    decltype(&::vorbis_analysis_wrote) vorbis_analysis_wrote;
    decltype(&::vorbis_analysis) vorbis_analysis;
    decltype(&::vorbis_bitrate_addblock) vorbis_bitrate_addblock;
    decltype(&::vorbis_bitrate_flushpacket) vorbis_bitrate_flushpacket;
    decltype(&::vorbis_block_clear) vorbis_block_clear;
    decltype(&::vorbis_dsp_clear) vorbis_dsp_clear;
    decltype(&::vorbis_comment_clear) vorbis_comment_clear;
    decltype(&::vorbis_info_clear) vorbis_info_clear;
    decltype(&::vorbis_analysis_blockout) vorbis_analysis_blockout;
    decltype(&::vorbis_analysis_buffer) vorbis_analysis_buffer;
    decltype(&::ogg_stream_flush) ogg_stream_flush;
    decltype(&::ogg_stream_init) ogg_stream_init;
    decltype(&::ogg_stream_packetin) ogg_stream_packetin;
    decltype(&::ogg_stream_pageout) ogg_stream_pageout;
    decltype(&::ogg_page_eos) ogg_page_eos;
    decltype(&::ogg_stream_clear) ogg_stream_clear;
    decltype(&::vorbis_synthesis_init) vorbis_synthesis_init;
    decltype(&::vorbis_packet_blocksize) vorbis_packet_blocksize;
    decltype(&::vorbis_synthesis_headerin) vorbis_synthesis_headerin;
    decltype(&::ogg_sync_buffer) ogg_sync_buffer;
    decltype(&::ogg_sync_pageout) ogg_sync_pageout;
    decltype(&::ogg_page_granulepos) ogg_page_granulepos;
    decltype(&::ogg_sync_wrote) ogg_sync_wrote;
    decltype(&::ogg_sync_clear) ogg_sync_clear;
    decltype(&::ogg_page_serialno) ogg_page_serialno;
    decltype(&::ogg_stream_pagein) ogg_stream_pagein;
    decltype(&::ogg_stream_packetout) ogg_stream_packetout;
    decltype(&::ogg_sync_init) ogg_sync_init;
};

// The one table of the process, all null until the first successful bind.
OggFunctionTable& ogg_function_table();

// Kel_Init_Ogg_dll over `loader` into `table`: 0 when the three modules
// are loaded and the 35 entries resolved (found or not), 1 when a module
// cannot be loaded or the record holds a handle that `loader` finds is not
// loaded (nothing is loaded or released then).
int bind_ogg_libraries(platform::ModuleLoader& loader, OggLibraryHandles* handles, OggFunctionTable& table);

// Kel_Close_Ogg_dll over `loader`: releases vorbisenc, vorbis, ogg and
// empties `table` when one of them is no longer loaded then; always 0.
int release_ogg_libraries(platform::ModuleLoader& loader, OggLibraryHandles* handles, OggFunctionTable& table);

// Whether every entry that the cutter calls is present.
bool has_cutter_entries(const OggFunctionTable& table);

}  // namespace ogg

#endif
