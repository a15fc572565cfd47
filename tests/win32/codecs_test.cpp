// GetCodecs and GetCodecInfo against what Wine's own video compression
// manager and system device enumerator list, enumerated here without convkit.
#include <windows.h>
#include <ocidl.h>
#include <oleauto.h>
#include <strmif.h>
#include <uuids.h>
#include <vfw.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "convkit_dll.h"

namespace {

constexpr const char kGetCodecs[] = "?GetCodecs@@YAHPAPAD@Z";
constexpr const char kGetCodecInfo[] = "?GetCodecInfo@@YAHPAPAD@Z";
using ListFn = int(__cdecl*)(char**);

std::string narrow(const WCHAR* text) {
    char buffer[128];
    if (WideCharToMultiByte(CP_ACP, 0, text, -1, buffer, sizeof buffer, nullptr, nullptr) == 0) return "<too long>";
    return buffer;
}

// The descriptions of the "vidc" compressors that open for compression.
std::vector<std::string> wine_compressors() {
    std::vector<std::string> names;
    ICINFO info{};
    for (DWORD index = 0; ICInfo(ICTYPE_VIDEO, index, &info); ++index) {
        HIC compressor = ICOpen(info.fccType, info.fccHandler, ICMODE_COMPRESS);
        if (compressor == nullptr) continue;
        ICINFO details{};
        ICGetInfo(compressor, &details, sizeof details);
        ICClose(compressor);
        names.push_back(narrow(details.szDescription));
    }
    return names;
}

// The friendly names of the video-compressor category.
std::vector<std::string> wine_category() {
    std::vector<std::string> names;
    const HRESULT initialized = CoInitialize(nullptr);
    ICreateDevEnum* devices = nullptr;
    IEnumMoniker* entries = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                   reinterpret_cast<void**>(&devices))) &&
        devices->CreateClassEnumerator(CLSID_VideoCompressorCategory, &entries, 0) == S_OK) {
        IMoniker* moniker = nullptr;
        while (entries->Next(1, &moniker, nullptr) == S_OK) {
            IPropertyBag* bag = nullptr;
            if (SUCCEEDED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&bag)))) {
                VARIANT value;
                VariantInit(&value);
                if (SUCCEEDED(bag->Read(L"FriendlyName", &value, nullptr)) && V_VT(&value) == VT_BSTR)
                    names.push_back(narrow(V_BSTR(&value)));
                VariantClear(&value);
                bag->Release();
            }
            moniker->Release();
        }
        entries->Release();
    }
    if (devices != nullptr) devices->Release();
    if (SUCCEEDED(initialized)) CoUninitialize();
    return names;
}

// Calls a list export with sentinels past the room it may need. The strings
// belong to the DLL's heap, which a host need not share, so they are left to
// the DLL's unload.
std::vector<std::string> call(const char* exported_name, std::size_t room) {
    auto list = ConvkitDll::get().bind<ListFn>(exported_name);
    EXPECT_NE(list, nullptr) << exported_name;
    if (list == nullptr) return {};
    static char sentinel[] = "untouched";
    std::vector<char*> entries(room + 8, sentinel);
    const int count = list(entries.data());
    EXPECT_GE(count, 0);
    std::vector<std::string> names;
    for (int k = 0; k < count; ++k) names.push_back(entries[k] != nullptr ? entries[k] : "<null>");
    for (std::size_t k = static_cast<std::size_t>(count); k < entries.size(); ++k)
        EXPECT_EQ(entries[k], sentinel) << "entry " << k << " written past the count";
    return names;
}

TEST(Codecs, GetCodecsListsWhatTheVcmOpensForCompression) {
    const std::vector<std::string> expected = wine_compressors();
    EXPECT_EQ(call(kGetCodecs, expected.size()), expected);
    // Wine ships compressors of its own (Microsoft Video 1, RLE).
    EXPECT_FALSE(expected.empty());
}

TEST(Codecs, GetCodecInfoListsTheVideoCompressorCategory) {
    const std::vector<std::string> expected = wine_category();
    const std::vector<std::string> names = call(kGetCodecInfo, expected.size());
    EXPECT_EQ(names, expected);
    // Wine's device enumerator offers its VCM compressors in this category.
    EXPECT_FALSE(expected.empty());
    for (const auto& name : names) {
        EXPECT_FALSE(name.empty());
        EXPECT_LE(name.size(), 127u);
    }
    // The calling thread's COM state is as before: a second call answers the same.
    EXPECT_EQ(call(kGetCodecInfo, expected.size()), expected);
}

}  // namespace
