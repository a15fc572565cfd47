#include <cstring>

#include "codecs/codec_lists.h"
#include "codecs/name_buffer.h"
#include "convkit/convkit.h"
#include "platform/export_guard.h"

namespace codecs {

int list_compressors(CompressorManager& manager, TextConversion& conversion, char** names, Allocate allocate) {
    CompressorRecords records(allocate);
    int count = 0;
    // Only fccType and fccHandler of the scratch record are used, to open
    // the compressor that ICInfo names.
    CompressorInfo scratch{};
    // The index advances whether or not the compressor at it opened.
    for (std::uint32_t index = 0; count < kMostNamesListed && manager.info_at(kTypeVideo, index, &scratch); ++index) {
        Compressor* compressor = manager.open_for_compression(scratch.fccType, scratch.fccHandler);
        if (compressor == nullptr) continue;
        if (!records.make_room(count)) {
            // No string has been made yet; the records go with `records`.
            manager.close(compressor);
            return 0;
        }
        // A compressor may fill less than the record (or nothing, when
        // ICGetInfo fails): what it leaves is empty text, never old heap bytes.
        CompressorInfo& record = records[count];
        std::memset(&record, 0, sizeof record);
        manager.get_info(compressor, &record);
        // A driver that fills the whole field leaves no terminator: the
        // conversion must stop inside the field, not run on into szDriver.
        record.szDescription[sizeof record.szDescription / sizeof record.szDescription[0] - 1] = u'\0';
        ++count;
        manager.close(compressor);
    }
    // Every compressor is closed before the first string is made.
    NameBuffer buffer(conversion);
    for (int k = 0; k < count; ++k) names[k] = buffer.copy(records[k].szDescription);
    return count;
}

}  // namespace codecs

int GetCodecs(char** names) {
    return platform::guard_export(0, [&] {
        return codecs::list_compressors(codecs::default_compressor_manager(), codecs::default_text_conversion(),
                                        names);
    });
}
