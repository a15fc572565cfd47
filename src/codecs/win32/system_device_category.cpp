// The video-compressor category of the system device enumerator.
#include <windows.h>
#include <ocidl.h>
#include <oleauto.h>
#include <strmif.h>

#include "codecs/device_category.h"

namespace codecs {
namespace {

// The identifiers, defined here so that no import library of GUIDs is needed.
const CLSID kSystemDeviceEnum = {0x62BE5D10, 0x60EB, 0x11D0, {0xBD, 0x3B, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}};
const IID kCreateDevEnum = {0x29840822, 0x5B84, 0x11D0, {0xBD, 0x3B, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}};
const CLSID kVideoCompressorCategory = {0x33D9A760, 0x90C8, 0x11D0,
                                        {0xBD, 0x43, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}};
const IID kPropertyBag = {0x55272A00, 0x42CB, 0x11CE, {0x81, 0x35, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}};

// The VARIANT is not allocated apart: it lives inside the caller's PropertyValue storage, and
// variant() merely casts to it. Both size and alignment must therefore hold at compile time, or
// the Automation calls would write past the storage or through a misaligned pointer.
static_assert(sizeof(VARIANT) <= sizeof(PropertyValue::storage), "a VARIANT fits a PropertyValue");
static_assert(alignof(VARIANT) <= alignof(PropertyValue), "a VARIANT fits a PropertyValue");

VARIANT* variant(PropertyValue& value) { return reinterpret_cast<VARIANT*>(value.storage); }
const VARIANT* variant(const PropertyValue& value) { return reinterpret_cast<const VARIANT*>(value.storage); }

// An opaque handle is the COM interface pointer itself under another type. No QueryInterface takes
// place, so Interface has to be exactly the one the handle was cast from; another one would call
// through the wrong vtable.
template <typename Interface, typename Handle>
Interface* as(Handle* handle) {
    return reinterpret_cast<Interface*>(handle);
}

// Handles that create_device_enumerator, enumerate_video_compressors, next and bind_property_bag
// return carry one COM reference, which the caller gives back with the matching release, before
// uninitialize.
class SystemDeviceCategory final : public DeviceCategory {
public:
    // S_FALSE (already initialised on this thread) counts too: it also
    // takes a matching CoUninitialize.
    bool initialize() override { return SUCCEEDED(CoInitialize(nullptr)); }
    // Belongs only after an initialize that returned true; a failed CoInitialize, such as
    // RPC_E_CHANGED_MODE, must not be balanced.
    void uninitialize() override { CoUninitialize(); }

    DeviceEnumerator* create_device_enumerator() override {
        ICreateDevEnum* devices = nullptr;
        if (FAILED(CoCreateInstance(kSystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, kCreateDevEnum,
                                    reinterpret_cast<void**>(&devices))))
            return nullptr;
        return reinterpret_cast<DeviceEnumerator*>(devices);
    }

    CategoryEnumerator* enumerate_video_compressors(DeviceEnumerator* devices) override {
        IEnumMoniker* entries = nullptr;
        // S_FALSE, and no enumerator, for an empty category.
        if (as<ICreateDevEnum>(devices)->CreateClassEnumerator(kVideoCompressorCategory, &entries, 0) != S_OK)
            return nullptr;
        return reinterpret_cast<CategoryEnumerator*>(entries);
    }

    Moniker* next(CategoryEnumerator* entries) override {
        IMoniker* moniker = nullptr;
        // One entry is asked for, so the fetched count may be null. At the end Next returns
        // S_FALSE, a success code, hence the test against S_OK; a failure ends the walk in the
        // same way.
        if (as<IEnumMoniker>(entries)->Next(1, &moniker, nullptr) != S_OK) return nullptr;
        return reinterpret_cast<Moniker*>(moniker);
    }

    PropertyBag* bind_property_bag(Moniker* moniker) override {
        IPropertyBag* bag = nullptr;
        // The bag holds a reference of its own, so moniker and bag are released separately.
        if (FAILED(as<IMoniker>(moniker)->BindToStorage(nullptr, nullptr, kPropertyBag,
                                                          reinterpret_cast<void**>(&bag))))
            return nullptr;
        return reinterpret_cast<PropertyBag*>(bag);
    }

    // Sets VT_EMPTY without freeing anything, so it is for storage that holds no value yet. It
    // must come before clear_value, which would otherwise act on random bytes.
    void init_value(PropertyValue& value) override { VariantInit(variant(value)); }

    bool read_friendly_name(PropertyBag* bag, PropertyValue& value) override {
        return SUCCEEDED(as<IPropertyBag>(bag)->Read(L"FriendlyName", variant(value), nullptr));
    }

    const char16_t* string_of(const PropertyValue& value) override {
        const VARIANT* v = variant(value);
        // The text is borrowed from the VARIANT and is good until clear_value frees the BSTR. A
        // value of another type, VT_EMPTY included, gives null.
        if (V_VT(v) != VT_BSTR || V_BSTR(v) == nullptr) return nullptr;
        return reinterpret_cast<const char16_t*>(V_BSTR(v));
    }

    void clear_value(PropertyValue& value) override { VariantClear(variant(value)); }

    void release(PropertyBag* bag) override { as<IPropertyBag>(bag)->Release(); }
    void release(Moniker* moniker) override { as<IMoniker>(moniker)->Release(); }
    void release(CategoryEnumerator* entries) override { as<IEnumMoniker>(entries)->Release(); }
    void release(DeviceEnumerator* devices) override { as<ICreateDevEnum>(devices)->Release(); }
};

}  // namespace

DeviceCategory& default_device_category() {
    static SystemDeviceCategory category;
    return category;
}

}  // namespace codecs
