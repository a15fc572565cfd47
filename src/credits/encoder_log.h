// The first-pass logs that video encoders write for their second pass, read
// for one figure per frame: how complex its picture is. Each encoder records
// the bits it spent on a frame's texture and motion and the quantiser it
// spent them at; since a frame's bits fall about in proportion as its
// quantiser rises, bits × quantiser step is a measure of the picture that
// does not depend on the rate the first pass ran at.
//
//   ffmpeg   the log of libavcodec's own encoders (mpeg4, msmpeg4, mpeg2video…),
//            "in:N out:N type:T q:Q itex:… ptex:… mv:… misc:… …;": (itex + ptex + mv) × q / 118,
//            q being the quantiser in lambda units (118 to a quantiser step)
//   x264     "#options: …", then "in:N out:N type:T … q:QP … tex:… mv:… misc:… imb:…;":
//            (tex + mv) × the quantiser step of QP, 0.85 × 2^((QP − 12) / 6)
//   x265     the same fields as x264 (its lines also carry "q-aq:" and "icu:")
//   xvid     Xvid's two-pass stats, "type quant kblocks mblocks ublocks length hlength"
//            per frame in coded order: (length − hlength) × 8 × quant
//
// ffmpeg, x264 and x265 number the frames in display order ("in:") but write
// them in coding order; Xvid numbers none, so its frames are counted.
#ifndef CONVKIT_CREDITS_ENCODER_LOG_H
#define CONVKIT_CREDITS_ENCODER_LOG_H

#include <cstddef>
#include <cstdint>

namespace credits {

enum class LogKind {
    statistics,  // the per-frame statistics log of seven label/number pairs
    ffmpeg,
    x264,
    x265,
    xvid,
};

// The kind's name in reports: "statistics", "ffmpeg", "x264", "x265", "xvid".
const char* log_kind_name(LogKind kind);

// The kind of a log from its first bytes: the first line that is neither
// blank nor a '#' comment decides. Anything that is not an encoder's log is
// taken for a statistics log.
LogKind recognise_log(const char* head, std::size_t length);

struct EncoderFrame {
    std::int64_t number = -1;  // in display order; -1 when the log numbers no frames
    double complexity = 0;
    // x264's and x265's counts of the frame's macroblocks (x265: coding units
    // in 16x16 measure) by kind, and the bits of their texture; -1 where the
    // log has none. Credits on black are mostly skipped blocks, and the few
    // coded ones carry the letters' sharp edges; a calm dark scene codes many
    // blocks of smooth shading.
    double coded_blocks = -1;    // intra and inter ("imb" + "pmb", "icu" + "pcu")
    double skipped_blocks = -1;  // "smb", "scu"
    double texture = -1;         // "tex" × the quantiser step, in the units of `complexity`
};

// Reads one line (without its line end) of an encoder's log. False for any
// line that is not a frame of that kind: comments, option lines, damage.
bool parse_encoder_line(LogKind kind, const char* begin, const char* end, EncoderFrame& frame);

// The fewest bytes a frame line of the kind takes, its line end included.
std::size_t shortest_frame_line(LogKind kind);

}  // namespace credits

#endif
