// The portable video-compressor category: one entry per installed video
// encoder, whether or not it can run here, named by its long name. There is
// no component model to set up; monikers and property bags are entries of the
// encoder table, which lives as long as the process, so releasing them frees
// nothing. Only a category walk is allocated, and freed on its release.
#include <cstring>
#include <new>

#include "codecs/device_category.h"
#include "codecs/posix/encoder_table.h"

namespace codecs {
namespace {

// A category enumerator: the position of the next entry.
struct Walk {
    std::size_t next = 0;
};

class EncoderDeviceCategory final : public DeviceCategory {
public:
    bool initialize() override { return true; }
    void uninitialize() override {}

    DeviceEnumerator* create_device_enumerator() override {
        return reinterpret_cast<DeviceEnumerator*>(const_cast<std::vector<InstalledEncoder>*>(
            &installed_video_encoders()));
    }

    CategoryEnumerator* enumerate_video_compressors(DeviceEnumerator*) override {
        // An empty category has no enumerator.
        if (installed_video_encoders().empty()) return nullptr;
        return reinterpret_cast<CategoryEnumerator*>(new (std::nothrow) Walk);
    }

    Moniker* next(CategoryEnumerator* entries) override {
        auto* walk = reinterpret_cast<Walk*>(entries);
        const auto& encoders = installed_video_encoders();
        if (walk->next >= encoders.size()) return nullptr;
        return reinterpret_cast<Moniker*>(const_cast<InstalledEncoder*>(&encoders[walk->next++]));
    }

    PropertyBag* bind_property_bag(Moniker* moniker) override { return reinterpret_cast<PropertyBag*>(moniker); }

    void init_value(PropertyValue& value) override { std::memset(value.storage, 0, sizeof value.storage); }

    bool read_friendly_name(PropertyBag* bag, PropertyValue& value) override {
        const char16_t* text = reinterpret_cast<const InstalledEncoder*>(bag)->description.c_str();
        std::memcpy(value.storage, &text, sizeof text);
        return true;
    }

    const char16_t* string_of(const PropertyValue& value) override {
        const char16_t* text = nullptr;
        std::memcpy(&text, value.storage, sizeof text);
        return text;
    }

    void clear_value(PropertyValue& value) override { init_value(value); }

    void release(PropertyBag*) override {}
    void release(Moniker*) override {}
    void release(CategoryEnumerator* entries) override { delete reinterpret_cast<Walk*>(entries); }
    void release(DeviceEnumerator*) override {}
};

}  // namespace

DeviceCategory& default_device_category() {
    static EncoderDeviceCategory category;
    return category;
}

}  // namespace codecs
