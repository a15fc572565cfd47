// Reading the input and writing pages, as every stage of a cut does it.
#ifndef CONVKIT_OGG_CUT_IO_H
#define CONVKIT_OGG_CUT_IO_H

#include <cstdio>

#include "ogg/cut_state.h"
#include "platform/messages.h"

namespace ogg {

// Bytes asked for by one read step.
constexpr long kReadStepBytes = 4096;

// One read step: up to 4096 bytes of the input into the sync layer, which
// is told the count also when it is 0. Returns the count. A read error is
// reported once ("Error reading input file\n"); from then on the input
// reads as ended, and the caller tells the two apart with ferror.
long read_step(CutState* state);

// Writes the pages that `stream` gives out to `file`: all it holds with
// `flush` non-zero, else complete pages only. 0, or -1 on a short write.
int write_pages(const OggFunctionTable& lib, ogg_stream_state* stream, std::FILE* file, int flush);

// Writes one page; false on a short write.
bool write_page(const ogg_page& page, std::FILE* file);

// A diagnostic: the fixed text, which ends in a line break, to the call's
// sink as one message without that break (the export's sink writes the text
// back unchanged, as one write to stderr).
void report(const char* message, platform::MessageLevel level = platform::MessageLevel::error);

}  // namespace ogg

#endif
