#include "codecs/codec_lists.h"
#include "codecs/name_buffer.h"
#include "convkit/convkit.h"
#include "platform/export_guard.h"

namespace codecs {

int list_compressor_category(DeviceCategory& category, TextConversion& conversion, char** names) {
    // The work goes on when initialisation fails; only a successful one is
    // balanced at the end.
    const bool initialized = category.initialize();
    DeviceEnumerator* devices = category.create_device_enumerator();
    // An empty category delivers no enumerator at all.
    CategoryEnumerator* entries = devices != nullptr ? category.enumerate_video_compressors(devices) : nullptr;
    NameBuffer buffer(conversion);
    int count = 0;
    if (entries != nullptr) {
        while (count < kMostNamesListed) {
            Moniker* moniker = category.next(entries);
            if (moniker == nullptr) break;
            if (PropertyBag* bag = category.bind_property_bag(moniker)) {
                PropertyValue value;
                category.init_value(value);
                // A name that cannot be read, or is not text, uses no entry.
                if (category.read_friendly_name(bag, value)) {
                    if (const char16_t* text = category.string_of(value)) names[count++] = buffer.copy(text);
                }
                category.clear_value(value);
                category.release(bag);
            }
            category.release(moniker);
        }
    }
    if (devices != nullptr) category.release(devices);
    if (entries != nullptr) category.release(entries);
    if (initialized) category.uninitialize();
    return count;
}

}  // namespace codecs

int GetCodecInfo(char** names) {
    return platform::guard_export(0, [&] {
        return codecs::list_compressor_category(codecs::default_device_category(),
                                                codecs::default_text_conversion(), names);
    });
}
