// The names of the DirectShow filters that the muxer finds in a rendered
// AVI's graph by name and takes out, as the filters register them (the
// DivX DVD decompressor's with its trailing blank). The portable engine
// names its stand-ins so, and the tool asks for them before a mux.
#ifndef CONVKIT_MUX_FILTER_NAMES_H
#define CONVKIT_MUX_FILTER_NAMES_H

namespace mux {

constexpr char16_t kAviSplitter[] = u"AVI Splitter";
// The decoder of MPEG-4 Part 2 video (XVID, DIVX, DX50…).
constexpr char16_t kDivxDecoder[] = u"DivX Decoder Filter";
// The decoder of MS-MPEG-4 v3 video (DIV3, MP43…).
constexpr char16_t kDivxDvdDecompressor[] = u"DivX MPEG-4 DVD Video Decompressor ";
constexpr char16_t kVideoRenderer[] = u"Video Renderer";
// The subtitle filter that loads itself where a subtitle file lies beside the AVI.
constexpr char16_t kSubtitleFilter[] = u"DirectVobSub (auto-loading version)";

}  // namespace mux

#endif
