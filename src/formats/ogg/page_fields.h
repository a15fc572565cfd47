// The fields of an Ogg page header, read from its raw bytes as libogg's
// ogg_page_* accessors read them: `header` points at "OggS" and holds at
// least kPageHeaderBytes (plus the segment table, for the lacing values).
// No libogg here: callers that reach libogg only at run time use these.
#ifndef CONVKIT_FORMATS_OGG_PAGE_FIELDS_H
#define CONVKIT_FORMATS_OGG_PAGE_FIELDS_H

#include <cstddef>
#include <cstdint>

#include "platform/byte_order.h"

namespace formats::ogg {

// The fixed part of a page header, before the segment table.
constexpr std::size_t kPageHeaderBytes = 27;

// The capture pattern that begins every page.
constexpr unsigned char kCapturePattern[4] = {'O', 'g', 'g', 'S'};

// Whether `bytes` (4 or more) begin with the capture pattern.
inline bool has_capture_pattern(const unsigned char* bytes) {
    return bytes[0] == kCapturePattern[0] && bytes[1] == kCapturePattern[1] && bytes[2] == kCapturePattern[2] &&
           bytes[3] == kCapturePattern[3];
}

// Header type flags (byte 5).
constexpr unsigned char kContinuedFlag = 0x01;
constexpr unsigned char kFirstPageFlag = 0x02;
constexpr unsigned char kLastPageFlag = 0x04;

// The page's first packet began on an earlier page (ogg_page_continued).
inline bool continues_packet(const unsigned char* header) { return (header[5] & kContinuedFlag) != 0; }
// The page begins a logical stream (ogg_page_bos).
inline bool begins_stream(const unsigned char* header) { return (header[5] & kFirstPageFlag) != 0; }
// The page ends its logical stream (ogg_page_eos).
inline bool ends_stream(const unsigned char* header) { return (header[5] & kLastPageFlag) != 0; }

// The granule position, -1 when no packet ends on the page (ogg_page_granulepos).
inline std::int64_t granule_position(const unsigned char* header) {
    return static_cast<std::int64_t>(platform::read_le64(header + 6));
}
// The logical stream's serial number (ogg_page_serialno, which gives it as an int).
inline std::uint32_t serial_number(const unsigned char* header) { return platform::read_le32(header + 14); }
// The page's sequence number in its stream (ogg_page_pageno).
inline std::uint32_t page_sequence(const unsigned char* header) { return platform::read_le32(header + 18); }

// Lacing values in the segment table (ogg_page_packets counts the ones below 255).
inline int segment_count(const unsigned char* header) { return header[26]; }
inline const unsigned char* lacing_values(const unsigned char* header) { return header + kPageHeaderBytes; }
// The whole header: the fixed part and the segment table.
inline std::size_t header_length(const unsigned char* header) {
    return kPageHeaderBytes + static_cast<std::size_t>(segment_count(header));
}

// The checksum the page header stores (ogg_page_checksum_set writes it).
inline std::uint32_t stored_checksum(const unsigned char* header) { return platform::read_le32(header + 22); }

}  // namespace formats::ogg

#endif
