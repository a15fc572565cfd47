// combine_avi_ogg of the DLL on Wine's DirectShow. Wine has no DivX
// decoder, and the harness's folder holds no Ogg modules, so the DLL's own
// engine cannot take over either (tests/win32/mux-matches-posix runs it
// where they lie) and no AVI can be muxed here: an MPEG-4 AVI (XVID) and an MS
// Video 1 AVI (a codec Wine decodes itself) must both end with a negative
// code and no output, and so must a file that is no AVI. Which step ends
// each is found out by building Wine's playback graph here without convkit:
// when rendering fails, the call gives rendering's result; when it
// succeeds, removing the missing decoder fails. (Wine's AVI splitter is
// built on GStreamer and fails to render without its 32-bit plugins; with
// them, Wine still cannot create its "Video Renderer" without a display.)
#include <windows.h>
#include <control.h>
#include <strmif.h>
#include <uuids.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "convkit_dll.h"
#include "support/files.h"
#include "support/temp_dir.h"

using testing_support::CName;
using testing_support::TempDir;

namespace {

constexpr const char kCombineAviOgg[] = "?combine_avi_ogg@@YAHPAD00J@Z";
using CombineFn = int(__cdecl*)(char*, char*, char*, long);

constexpr int kOutputIsInput = static_cast<int>(0x80070057u);       // E_INVALIDARG
constexpr int kNameNotConvertible = static_cast<int>(0x800700CEu);  // ERROR_FILENAME_EXCED_RANGE

std::wstring wide(const std::string& text) {
    WCHAR buffer[MAX_PATH];
    const int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, buffer, MAX_PATH);
    return length > 0 ? std::wstring(buffer) : std::wstring();
}

// What rendering the AVI gives in Wine's own graph, and the result that
// combine_avi_ogg must then end with.
struct WineGraph {
    HRESULT rendered = E_FAIL;
    bool has_divx_decoder = false;
    const char* failing_step = "";
    HRESULT expected = S_OK;
};

WineGraph render_without_convkit(const std::string& avi) {
    WineGraph answer;
    const HRESULT initialized = CoInitialize(nullptr);
    IGraphBuilder* graph = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                   reinterpret_cast<void**>(&graph)))) {
        answer.rendered = graph->RenderFile(wide(avi).c_str(), nullptr);
        for (const wchar_t* name : {L"DivX Decoder Filter", L"DivX MPEG-4 DVD Video Decompressor "}) {
            IBaseFilter* filter = nullptr;
            if (SUCCEEDED(graph->FindFilterByName(name, &filter))) {
                answer.has_divx_decoder = true;
                filter->Release();
            }
        }
        graph->Release();
    }
    if (SUCCEEDED(initialized)) CoUninitialize();
    if (FAILED(answer.rendered)) {
        answer.failing_step = "rendering the AVI file";
        answer.expected = answer.rendered;
    } else {
        // The removal of a decoder that was not found.
        answer.failing_step = "removing the DivX decoder";
        answer.expected = E_POINTER;
    }
    return answer;
}

// The thread's component model is as it was before the call: initialising
// it is a first initialisation again, and a filter graph can be created.
void expect_com_usable_again() {
    const HRESULT initialized = CoInitialize(nullptr);
    EXPECT_EQ(initialized, S_OK);
    IGraphBuilder* graph = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               reinterpret_cast<void**>(&graph)),
              S_OK);
    if (graph != nullptr) graph->Release();
    if (SUCCEEDED(initialized)) CoUninitialize();
}

int combine(const std::string& avi, const std::string& ogg, const std::string& out, long split_ms) {
    auto function = ConvkitDll::get().bind<CombineFn>(kCombineAviOgg);
    EXPECT_NE(function, nullptr);
    if (function == nullptr) return 0;
    CName a(avi), o(ogg), m(out);
    return function(a, o, m, split_ms);
}

bool only_inputs_in(const TempDir& dir) {
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        if (entry.path().extension() == ".ogm") return false;
    return true;
}

// The fixtures, copied into a folder of their own on a Windows drive.
struct MuxFolder {
    TempDir dir;
    std::string avi = dir.file("film.avi");
    std::string ogg = dir.file("sound.ogg");
    std::string out = dir.file("film.ogm");

    explicit MuxFolder(const char* avi_fixture) {
        std::filesystem::copy_file(std::string("Z:") + avi_fixture, avi);
        std::filesystem::copy_file(std::string("Z:") + CONVKIT_MUX_VORBIS_OGG, ogg);
    }
};

struct WineAvi {
    const char* what;
    const char* fixture;
};

TEST(Mux, AviFilesWithoutADivxDecoderEndNegativeWithNoOutput) {
    const WineAvi files[] = {
        {"MPEG-4 (XVID)", CONVKIT_MUX_XVID_AVI},
        {"MS Video 1", CONVKIT_MUX_MSVIDEO1_AVI},
        {"not an AVI file", CONVKIT_MUX_VORBIS_OGG},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.what);
        MuxFolder m(file.fixture);
        const WineGraph wine = render_without_convkit(m.avi);
        EXPECT_FALSE(wine.has_divx_decoder);
        for (const long split_ms : {0L, 500L}) {
            const int result = combine(m.avi, m.ogg, m.out, split_ms);
            std::printf("%s, split %ld: %s fails, 0x%08lx (Wine's RenderFile: 0x%08lx)\n", file.what, split_ms,
                        wine.failing_step, static_cast<unsigned long>(result),
                        static_cast<unsigned long>(wine.rendered));
            EXPECT_LT(result, 0);
            EXPECT_EQ(result, wine.expected);
            EXPECT_TRUE(only_inputs_in(m.dir));
            expect_com_usable_again();
        }
    }
}

TEST(Mux, RefusesAnOutputThatIsAnInputUnderAnotherSpelling) {
    MuxFolder m(CONVKIT_MUX_XVID_AVI);
    const auto size = std::filesystem::file_size(m.avi);
    // Windows names compare without regard to case or slash.
    std::string other = m.dir.file("FILM.AVI");
    for (char& c : other)
        if (c == '\\') c = '/';
    EXPECT_EQ(combine(m.avi, m.ogg, other, 0), kOutputIsInput);
    EXPECT_EQ(combine(m.avi, m.ogg, m.dir.file("SOUND.OGG"), 30000), kOutputIsInput);
    EXPECT_EQ(std::filesystem::file_size(m.avi), size);
    expect_com_usable_again();
}

TEST(Mux, RefusesANameLongerThanTheWideBuffer) {
    MuxFolder m(CONVKIT_MUX_XVID_AVI);
    const std::string out = m.dir.file(std::string(300, 'n') + ".ogm");
    EXPECT_EQ(combine(m.avi, m.ogg, out, 0), kNameNotConvertible);
    EXPECT_TRUE(only_inputs_in(m.dir));
    expect_com_usable_again();
}

}  // namespace
