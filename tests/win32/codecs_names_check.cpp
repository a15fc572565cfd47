// Compiled, never run: the compressor-list code's names live beside the
// Windows headers' macros and types in one file, even with its namespace
// opened, as a Windows-side test comparing both records needs.
#include <windows.h>
#include <vfw.h>
#include <objbase.h>
#include <dshow.h>

#include "codecs/codec_lists.h"
#include "codecs/name_buffer.h"

using namespace codecs;

static_assert(sizeof(CompressorInfo) == sizeof(ICINFO), "one record, two names");
static_assert(kTypeVideo == ICTYPE_VIDEO, "the video compressor type");
static_assert(NameBuffer::kSize == 128, "names of at most 127 bytes");
static_assert(sizeof(PropertyValue) >= sizeof(VARIANT), "room for a VARIANT");
