// The media-graph service's device enumeration that GetCodecInfo walks: the
// component-model set-up around it, the system device enumerator, the
// monikers of the video-compressor category and their property bags.
//
// Implementations: the Windows adapter over ole32 and the system device
// enumerator (win32/), libavcodec's video encoders (the default elsewhere),
// and fakes in the tests.
#ifndef CONVKIT_CODECS_DEVICE_CATEGORY_H
#define CONVKIT_CODECS_DEVICE_CATEGORY_H

#include <cstddef>

namespace codecs {

// Interfaces handed out by the service: ICreateDevEnum, IEnumMoniker,
// IMoniker, IPropertyBag. Each holds one reference until it is released.
struct DeviceEnumerator;
struct CategoryEnumerator;
struct Moniker;
struct PropertyBag;

// Room for the platform's VARIANT (16 bytes on 32-bit Windows, 24 on 64-bit),
// owned by the caller so that calls on different threads share nothing.
struct PropertyValue {
    alignas(8) unsigned char storage[24];
};

class DeviceCategory {
public:
    virtual ~DeviceCategory() = default;

    // CoInitialize(NULL): true when it succeeded and must be balanced by
    // uninitialize().
    virtual bool initialize() = 0;
    // CoUninitialize.
    virtual void uninitialize() = 0;

    // CoCreateInstance(CLSID_SystemDeviceEnum, NULL, CLSCTX_INPROC_SERVER,
    // IID_ICreateDevEnum): null when it cannot be created.
    virtual DeviceEnumerator* create_device_enumerator() = 0;
    // ICreateDevEnum::CreateClassEnumerator(CLSID_VideoCompressorCategory,
    // &enumerator, 0): null when none is delivered (an empty category).
    virtual CategoryEnumerator* enumerate_video_compressors(DeviceEnumerator* devices) = 0;
    // IEnumMoniker::Next(1, &moniker, NULL): the moniker when the result was
    // S_OK, else null, which ends the walk.
    virtual Moniker* next(CategoryEnumerator* entries) = 0;
    // IMoniker::BindToStorage(NULL, NULL, IID_IPropertyBag): null when the
    // entry's property bag cannot be bound.
    virtual PropertyBag* bind_property_bag(Moniker* moniker) = 0;

    // VariantInit.
    virtual void init_value(PropertyValue& value) = 0;
    // IPropertyBag::Read(L"FriendlyName", &value, NULL): true on success.
    virtual bool read_friendly_name(PropertyBag* bag, PropertyValue& value) = 0;
    // The value's BSTR: null when the value holds no string. Valid until
    // clear_value.
    virtual const char16_t* string_of(const PropertyValue& value) = 0;
    // VariantClear.
    virtual void clear_value(PropertyValue& value) = 0;

    // IUnknown::Release of each interface.
    virtual void release(PropertyBag* bag) = 0;
    virtual void release(Moniker* moniker) = 0;
    virtual void release(CategoryEnumerator* entries) = 0;
    virtual void release(DeviceEnumerator* devices) = 0;
};

// The category GetCodecInfo uses: the system device enumerator in the DLL,
// libavcodec's video encoders everywhere else.
DeviceCategory& default_device_category();

}  // namespace codecs

#endif
