/*
 * Turns a list of encoder facts into table entries and a sorted list of indexes. Descriptions are
 * worked out first, over the whole list, because whether a name needs a suffix depends on all the
 * others. One pass then fills the entries and their ranks in step with the facts, so an index k
 * means the same encoder in each. The final sort moves only the indexes, leaving the entries in
 * place.
 */
#include "codecs/posix/encoder_catalog.h"

#include <algorithm>
#include <map>
#include <unordered_set>

#include "codecs/compressor_manager.h"
#include "codecs/name_buffer.h"
#include "codecs/posix/avi_compressor_codecs.h"
#include "codecs/posix/riff_video_tags.h"
#include "platform/utf16.h"

namespace codecs {
namespace {

// Handler codes other than RIFF fourccs are '#' and three hexadecimal digits
// of the encoder's position.
std::uint32_t position_code(std::size_t position) {
    static const char digits[] = "0123456789abcdef";
    auto digit = [&](int shift) { return static_cast<std::uint32_t>(digits[position >> shift & 0xF]); };
    // '#' goes in the lowest byte and the highest digit next: position 419 is 0x1a3 and gives '#',
    // '1', 'a', '3'. Only the low 12 bits count, so codes repeat from position 4096 on.
    return static_cast<std::uint32_t>('#') | digit(8) << 8 | digit(4) << 16 | digit(0) << 24;
}

// The longest prefix of whole characters of `text` within `bytes` bytes of
// UTF-8: what a name buffer of bytes + 1 delivers.
std::string delivered(const std::u16string& text, std::size_t bytes) {
    std::string buffer(bytes + 1, '\0');
    platform::utf8_from_utf16(text.c_str(), buffer.data(), static_cast<int>(buffer.size()));
    // Drops the unused zero bytes after the terminator, so that results compare equal as map keys
    // by their text alone.
    buffer.resize(std::char_traits<char>::length(buffer.c_str()));
    return buffer;
}

constexpr std::size_t kNameBytes = NameBuffer::kSize - 1;

std::vector<std::u16string> distinct_descriptions(const std::vector<EncoderFacts>& facts) {
    std::vector<std::u16string> long_names;
    std::map<std::string, int> uses;
    for (const EncoderFacts& encoder : facts) {
        long_names.push_back(platform::utf16_from_utf8(encoder.long_name));
        // Counted by the cut form: two long names that differ only beyond 127 bytes count as the
        // same name.
        ++uses[delivered(long_names.back(), kNameBytes)];
    }
    std::vector<std::u16string> descriptions;
    for (std::size_t k = 0; k < facts.size(); ++k) {
        if (uses[delivered(long_names[k], kNameBytes)] == 1) {
            descriptions.push_back(long_names[k]);
            continue;
        }
        const std::string suffix = " (" + facts[k].name + ")";
        // For " (prores_aw)", 12 bytes, 115 remain for the long name. A suffix of 127 bytes or
        // more leaves 0 instead of wrapping below zero.
        const std::size_t room = suffix.size() < kNameBytes ? kNameBytes - suffix.size() : 0;
        descriptions.push_back(platform::utf16_from_utf8(delivered(long_names[k], room) + suffix));
    }
    return descriptions;
}

bool less_ignoring_case(const std::u16string& a, const std::u16string& b) {
    // Folds only A to Z; other characters compare by their UTF-16 code unit.
    auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&](char16_t x, char16_t y) { return fold(x) < fold(y); });
}

}  // namespace

EncoderCatalog make_encoder_catalog(const std::vector<EncoderFacts>& facts) {
    EncoderCatalog catalog;
    const std::vector<std::u16string> descriptions = distinct_descriptions(facts);
    std::unordered_set<std::uint32_t> taken;
    std::vector<int> ranks;
    for (std::size_t k = 0; k < facts.size(); ++k) {
        InstalledEncoder encoder;
        encoder.name = facts[k].name;
        encoder.description = descriptions[k];
        // The first encoder of a codec takes its fourcc.
        const std::uint32_t tag = riff_video_tag(facts[k].id);
        // insert reports false for a fourcc already taken, so a codec's later encoders get
        // position codes and the manager's lookup by handler can tell them apart.
        encoder.handler = tag != 0 && taken.insert(tag).second ? tag : position_code(k);
        encoder.codec = facts[k].codec;
        catalog.encoders.push_back(std::move(encoder));
        ranks.push_back(well_known_rank(facts[k].id));
        if (offered_as_avi_compressor(facts[k].id)) catalog.compressors.push_back(k);
    }
    // Stable: equal keys keep libavcodec's order.
    std::stable_sort(catalog.compressors.begin(), catalog.compressors.end(), [&](std::size_t a, std::size_t b) {
        if (ranks[a] != ranks[b]) return ranks[a] < ranks[b];
        // Equal ranks here mean the same codec; calling them equal leaves its encoders in their
        // incoming order instead of sorting them by description.
        if (ranks[a] != kNotWellKnown) return false;
        return less_ignoring_case(catalog.encoders[a].description, catalog.encoders[b].description);
    });
    return catalog;
}

}  // namespace codecs
