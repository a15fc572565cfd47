#include "formats/ogg/page_reader.h"

#include <algorithm>
#include <cstring>

#include "platform/large_file.h"
#include "platform/ordered_tasks.h"
#include "platform/owned_file.h"

namespace formats::ogg {
namespace {

// Large enough that a walk costs little beside the reading itself; the
// first reads are smaller, for the callers that stop after a few pages.
constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
constexpr std::size_t kFirstRead = std::size_t{64} << 10;
// Past this mean page length a seek and a read of one header cost less
// than reading the bodies between the headers (a seek and a read cost
// about what copying 20 kB from the page cache does); the read then takes
// one file system block, which holds the largest header.
constexpr std::int64_t kSeekingPageBytes = std::int64_t{20} << 10;
constexpr std::size_t kHeaderRead = std::size_t{4} << 10;

// Reading ahead: blocks small enough that the threads' copies are still in
// the shared cache when the walk looks at them, enough of them for four
// threads to stay ahead, and a file long enough that starting them pays.
constexpr std::size_t kAheadBlockBytes = std::size_t{1} << 20;
constexpr std::size_t kAheadBlocks = 8;
constexpr unsigned kAheadThreads = 4;
constexpr std::int64_t kAheadFrom = std::int64_t{16} << 20;

}  // namespace

// The blocks of the file from `start` to `end`, block i read into slot i % kAheadBlocks.
struct PageWalker::Ahead {
    std::int64_t start = 0, end = 0;
    std::size_t blocks = 0;
    std::unique_ptr<unsigned char[]> bytes{new unsigned char[kAheadBlocks * kAheadBlockBytes]};
    std::size_t got[kAheadBlocks] = {};
    std::size_t first_held = 0;  // the blocks below it are released
    // Last, so that the threads stop before the blocks go.
    std::unique_ptr<platform::OrderedTasks> tasks;

    std::int64_t block_at(std::size_t index) const { return start + static_cast<std::int64_t>(index * kAheadBlockBytes); }
    std::size_t block_of(std::int64_t offset) const { return static_cast<std::size_t>((offset - start) / static_cast<std::int64_t>(kAheadBlockBytes)); }
    // Block `index`, read; the blocks below it are released.
    const unsigned char* hold_block(std::size_t index) {
        tasks->wait(index);
        if (index > first_held) tasks->release_below(first_held = index);
        return bytes.get() + (index % kAheadBlocks) * kAheadBlockBytes;
    }
    // Copies up to `size` bytes at `offset` into `into` (the blocks below
    // offset's released); fewer at the end of what was read.
    std::size_t copy(std::int64_t offset, unsigned char* into, std::size_t size) {
        std::size_t copied = 0;
        while (copied < size && offset < end) {
            const std::size_t index = block_of(offset);
            const unsigned char* block = hold_block(index);
            const std::size_t within = static_cast<std::size_t>(offset - block_at(index));
            const std::size_t held = got[index % kAheadBlocks];
            if (within >= held) break;
            const std::size_t part = std::min(size - copied, held - within);
            std::memcpy(into + copied, block + within, part);
            copied += part;
            offset += static_cast<std::int64_t>(part);
        }
        return copied;
    }
};

PageWalker::PageWalker(std::FILE* file)
    : file_(file), length_(platform::length_by_seeking(file)), block_(new unsigned char[kBlockBytes + kMaxPageBytes]),
      view_(block_.get()), capacity_(kBlockBytes + kMaxPageBytes), read_size_(kFirstRead) {
    // The walk's reads are all the file's buffer would hold, and a seek on
    // a buffered stream may read up to where it goes.
    std::setvbuf(file_, nullptr, _IONBF, 0);
    exhausted_ = platform::seek64(file_, 0, SEEK_SET) != 0;
}

PageWalker::~PageWalker() = default;

void PageWalker::start_reading_ahead(std::int64_t offset) {
    if (length_ - offset < kAheadFrom) return;
    const unsigned threads = platform::OrderedTasks::spare_cores(kAheadThreads);
    if (threads == 0) return;
    try {
        auto ahead = std::make_unique<Ahead>();
        ahead->start = offset;
        ahead->end = length_;
        ahead->blocks = static_cast<std::size_t>((length_ - offset + static_cast<std::int64_t>(kAheadBlockBytes) - 1) /
                                                 static_cast<std::int64_t>(kAheadBlockBytes));
        Ahead* const a = ahead.get();
        ahead->tasks = std::make_unique<platform::OrderedTasks>(
            ahead->blocks, kAheadBlocks, threads, [this, a](std::size_t index, std::size_t slot) {
                const std::size_t size = static_cast<std::size_t>(
                    std::min<std::int64_t>(static_cast<std::int64_t>(kAheadBlockBytes), a->end - a->block_at(index)));
                a->got[slot] = platform::read_at(file_, a->block_at(index), a->bytes.get() + slot * kAheadBlockBytes, size);
            });
        ahead_ = std::move(ahead);
    } catch (const std::bad_alloc&) {
        // The walk reads on by itself.
    }
}

bool PageWalker::view_block_ahead() {
    Ahead& ahead = *ahead_;
    if (end_ >= ahead.end) {
        exhausted_ = true;
        view_ = block_.get();
        block_at_ = end_;
        page_ = filled_ = 0;
        return false;
    }
    const std::size_t index = ahead.block_of(end_);
    view_ = ahead.hold_block(index);
    block_at_ = ahead.block_at(index);
    filled_ = ahead.got[index % kAheadBlocks];
    exhausted_ = false;
    return end_ < block_at_ + static_cast<std::int64_t>(filled_);
}

bool PageWalker::hold(std::size_t count) {
    while (filled_ - page_ < count) {
        if (exhausted_) return false;
        // The page moves to the block's start, so a whole page always fits
        // beside a read; a page in a block read ahead is copied there.
        if (page_ > 0 || view_ != block_.get()) {
            std::memmove(block_.get(), view_ + page_, filled_ - page_);
            filled_ -= page_;
            block_at_ += static_cast<std::int64_t>(page_);
            page_ = 0;
            view_ = block_.get();
        }
        if (ahead_) {
            // Only the page's bytes: the pages after it are looked at where they were read.
            const std::size_t want = std::min(count, capacity_) - filled_;
            const std::size_t got = ahead_->copy(block_at_ + static_cast<std::int64_t>(filled_), block_.get() + filled_, want);
            filled_ += got;
            if (got < want) exhausted_ = true;
            continue;
        }
        const bool seeking = seeking_bodies();
        if (!seeking && read_size_ == kBlockBytes && length_ >= 0) {
            start_reading_ahead(block_at_ + static_cast<std::int64_t>(filled_));
            if (ahead_) continue;
        }
        const std::size_t want =
            std::min(std::max(seeking ? kHeaderRead : read_size_, count - filled_), capacity_ - filled_);
        const std::size_t got = std::fread(block_.get() + filled_, 1, want, file_);
        filled_ += got;
        if (got < want) exhausted_ = true;
        if (!seeking) read_size_ = std::min(read_size_ * 2, kBlockBytes);
    }
    return true;
}

bool PageWalker::next() {
    if (ahead_ && end_ >= block_at_ + static_cast<std::int64_t>(filled_)) {
        // The next page lies in a block read ahead: it is looked at there.
        if (!view_block_ahead()) return false;
    } else if (end_ > block_at_ + static_cast<std::int64_t>(filled_)) {
        // The last page's body may run past the block: the next page is sought.
        if (platform::seek64(file_, end_, SEEK_SET) != 0) return false;
        exhausted_ = false;
        block_at_ = end_;
        filled_ = 0;
    }
    page_ = static_cast<std::size_t>(end_ - block_at_);
    if (!hold(kPageHeaderBytes) || !has_capture_pattern(header())) return false;
    const std::size_t segments = static_cast<std::size_t>(segment_count(header()));
    if (!hold(kPageHeaderBytes + segments)) return false;
    std::size_t body = 0;
    for (std::size_t i = 0; i < segments; ++i) body += lacing_values(header())[i];
    const std::size_t length = kPageHeaderBytes + segments + body;
    // The page stays where it is until the next page, whatever body() reads:
    // held whole where the block reads through the bodies anyway (a page
    // that a block read ahead cuts is copied whole), else moved to the
    // block's start, where the rest of it is read in behind it.
    if (ahead_ || !seeking_bodies()) {
        hold(length);
    } else if ((page_ > 0 || view_ != block_.get()) && filled_ - page_ < length) {
        std::memmove(block_.get(), view_ + page_, filled_ - page_);
        filled_ -= page_;
        block_at_ += static_cast<std::int64_t>(page_);
        page_ = 0;
        view_ = block_.get();
    }
    at_ = end_;
    body_ = body;
    end_ = at_ + static_cast<std::int64_t>(length);
    ++pages_;
    return true;
}

bool PageWalker::seeking_bodies() const { return pages_ >= 8 && end_ / pages_ >= kSeekingPageBytes; }

const unsigned char* PageWalker::body() {
    hold(header_length(header()) + body_);
    return header() + header_length(header());
}

std::size_t PageWalker::body_held() {
    const std::size_t length = header_length(header());
    hold(length + body_);
    return std::min(filled_ - page_, length + body_) - length;
}

bool begins_as_ogg(const std::string& path) {
    const platform::OwnedFile owned = platform::open_file(path.c_str(), "rb");
    if (!owned) return false;
    std::FILE* const file = owned.get();
    unsigned char magic[4] = {};
    const bool ogg = std::fread(magic, 1, sizeof magic, file) == sizeof magic && has_capture_pattern(magic);
    return ogg;
}

}  // namespace formats::ogg
