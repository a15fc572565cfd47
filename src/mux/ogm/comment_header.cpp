/*
 * Builds, parses and edits Vorbis comment packets. One builder lays out the bytes for both a new
 * header and an edited one. An edit parses the packet into vendor and comments, drops those whose
 * key is being set, appends the new tags and builds the packet afresh. Text lengths and the
 * comment count are 32-bit little-endian.
 */
#include "mux/ogm/comment_header.h"

#include <cstring>

#include "platform/byte_order.h"

namespace mux::graph {
namespace {

constexpr std::uint8_t kCommentPacket = 0x03;
constexpr std::size_t kMagicBytes = 7;  // the type byte and "vorbis"

void append_text(Bytes& out, const std::string& text) {
    const auto length = static_cast<std::uint32_t>(text.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
    out.insert(out.end(), text.begin(), text.end());
}

bool same_key(const std::string& comment, const std::string& key) {
    // The size test keeps the index in bounds. With key TITLE, "title=x" matches, but "TITLES=x"
    // does not: its sixth character is S, not '='.
    if (comment.size() <= key.size() || comment[key.size()] != '=') return false;
    for (std::size_t i = 0; i < key.size(); ++i) {
        const auto a = static_cast<unsigned char>(comment[i]), b = static_cast<unsigned char>(key[i]);
        if ((a >= 'a' && a <= 'z' ? a - 32 : a) != (b >= 'a' && b <= 'z' ? b - 32 : b)) return false;
    }
    return true;
}

Bytes header_of(const std::string& vendor, const std::vector<std::string>& comments) {
    Bytes out{kCommentPacket, 'v', 'o', 'r', 'b', 'i', 's'};
    append_text(out, vendor);
    const auto count = static_cast<std::uint32_t>(comments.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(count >> (8 * i)));
    for (const std::string& comment : comments) append_text(out, comment);
    out.push_back(1);  // framing bit
    return out;
}

void append_tags(std::vector<std::string>& comments, const std::vector<CommentTag>& tags) {
    for (const CommentTag& tag : tags) comments.push_back(tag.key + "=" + tag.value);
}

}  // namespace

Bytes comment_header(const std::string& vendor, const std::vector<CommentTag>& tags) {
    std::vector<std::string> comments;
    append_tags(comments, tags);
    return header_of(vendor, comments);
}

bool read_comment_header(const Bytes& packet, std::string& vendor, std::vector<std::string>& comments) {
    // The shortest header accepted is 15 bytes: 7 of magic, then 4 each for the vendor length and
    // the comment count.
    if (packet.size() < kMagicBytes + 8 || packet[0] != kCommentPacket ||
        std::memcmp(packet.data() + 1, "vorbis", 6) != 0)
        return false;
    std::size_t at = kMagicBytes;
    const auto text = [&](std::string& into) {
        if (packet.size() - at < 4) return false;
        const std::uint32_t length = platform::read_le32(packet.data() + at);
        at += 4;
        // Compared with the bytes left, not as at + length, which could overflow; `at` never
        // passes the end, so the subtraction cannot wrap.
        if (packet.size() - at < length) return false;
        into.assign(reinterpret_cast<const char*>(packet.data() + at), length);
        at += length;
        return true;
    };
    if (!text(vendor) || packet.size() - at < 4) return false;
    const std::uint32_t count = platform::read_le32(packet.data() + at);
    at += 4;
    comments.clear();
    // The count is not used to reserve memory: one too large fails at the first comment that is
    // not there, with the earlier ones left in `comments`.
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string comment;
        if (!text(comment)) return false;
        comments.push_back(std::move(comment));
    }
    return true;
}

bool comment_header_with(const Bytes& packet, const std::vector<CommentTag>& tags, Bytes& out) {
    std::string vendor;
    std::vector<std::string> comments, kept;
    if (!read_comment_header(packet, vendor, comments)) return false;
    for (const std::string& comment : comments) {
        bool replaced = false;
        for (const CommentTag& tag : tags) replaced = replaced || same_key(comment, tag.key);
        // Kept comments hold their order and new tags follow: TITLE=a, ARTIST=b with title set to
        // c gives ARTIST=b, title=c.
        if (!replaced) kept.push_back(comment);
    }
    append_tags(kept, tags);
    out = header_of(vendor, kept);
    return true;
}

bool valid_comment_key(const std::string& key) {
    if (key.empty()) return false;
    for (const char c : key)
        if (c < 0x20 || c > 0x7d || c == '=') return false;
    return true;
}

}  // namespace mux::graph
