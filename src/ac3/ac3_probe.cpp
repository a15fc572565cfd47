#include "ac3/ac3_probe.h"

#include <new>

#include "formats/ac3/ac3_tables.h"
#include "ac3/sync_search.h"

namespace ac3 {

namespace {

constexpr int kSyncWordsToFind = 3;

}  // namespace

int Ac3Probe::Probe(WAVEFORMATEX* format) {
    if (stream_ == nullptr) return 0;
    reader_.reset(new (std::nothrow) BitReader(stream_));
    if (!reader_) return 0;
    for (int found = 0; found < kSyncWordsToFind; ++found) {
        // A syncframe cut short by the end is no stream's: three patterns
        // in the last bytes of any data would otherwise read as one.
        if (!find_sync_word(*reader_) || !syncframe_ends_within_input(*reader_)) {
            reader_.reset();
            return 0;
        }
    }
    sync_info_.reset(new (std::nothrow) Ac3SyncInfo{});
    bsi_.reset(new (std::nothrow) Ac3Bsi{});
    if (!sync_info_ || !bsi_) {
        sync_info_.reset();
        bsi_.reset();
        reader_.reset();
        return 0;
    }
    reader_->ReadBits(16);  // crc1
    sync_info_->fscod = static_cast<std::uint16_t>(reader_->ReadBits(2));
    sync_info_->frmsizecod = static_cast<std::uint16_t>(reader_->ReadBits(6));
    // The search accepts only codes of the table (or the file ends inside
    // these headers and they read as zero); the reserved codes would give 0.
    sync_info_->bitrate =
        sync_info_->frmsizecod < kFrameSizeCodeCount ? kFrameSizeCodes[sync_info_->frmsizecod].bitrate : 0;
    ParseBsi();

    format->wFormatTag = kWaveFormatAc3;
    format->nChannels = bsi_->nfchans;
    format->nSamplesPerSec = sample_rate_of(sync_info_->fscod);
    format->nAvgBytesPerSec = sync_info_->bitrate * 1000u / 8u;
    format->nBlockAlign = 1;
    format->wBitsPerSample = 0;
    format->cbSize = 0;

    bsi_.reset();
    sync_info_.reset();
    reader_.reset();
    return 1;
}

void Ac3Probe::ParseBsi() {
    BitReader& in = *reader_;
    Ac3Bsi& b = *bsi_;
    auto read = [&in](int bits) { return static_cast<std::uint16_t>(in.ReadBits(bits)); };
    b.bsid = read(5);
    b.bsmod = read(3);
    b.acmod = read(3);
    // Present for acmod 3, 5 and 7; a wrong condition here would shift every later field.
    if ((b.acmod & 1) != 0 && b.acmod != 1) b.cmixlev = read(2);
    if ((b.acmod & 4) != 0) b.surmixlev = read(2);
    if (b.acmod == 2) b.dsurmod = read(2);
    b.lfeon = read(1);
    b.dialnorm = read(5);
    b.compre = read(1);
    if (b.compre) b.compr = read(8);
    b.langcode = read(1);
    if (b.langcode) b.langcod = read(8);
    b.audprodie = read(1);
    if (b.audprodie) {
        b.mixlevel = read(5);
        b.roomtyp = read(2);
    }
    if (b.acmod == 0) {  // 1+1: the second mono channel's own fields
        b.dialnorm2 = read(5);
        b.compr2e = read(1);
        if (b.compr2e) b.compr2 = read(8);
        b.langcod2e = read(1);
        if (b.langcod2e) b.langcod2 = read(8);
        b.audprodi2e = read(1);
        if (b.audprodi2e) {
            b.mixlevel2 = read(5);
            b.roomtyp2 = read(2);
        }
    }
    b.copyrightb = read(1);
    b.origbs = read(1);
    b.timecod1e = read(1);
    if (b.timecod1e) b.timecod1 = read(14);
    b.timecod2e = read(1);
    if (b.timecod2e) b.timecod2 = read(14);
    b.addbsie = read(1);
    if (b.addbsie) {
        b.addbsil = read(6);
        // The count is stored less one: 0 means one byte, 63 means 64.
        for (int i = 0; i <= b.addbsil; ++i) b.addbsi[i] = static_cast<std::uint8_t>(in.ReadBits(8));
    }
    // acmod has three bits, so the index is 0 to 7; lfeon is not added.
    b.nfchans = kFullBandwidthChannels[b.acmod];
}

}  // namespace ac3
