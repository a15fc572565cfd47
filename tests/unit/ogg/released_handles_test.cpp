// Kel_Init_Ogg_dll and Kel_Close_Ogg_dll of the shared library on a record
// that still holds released handles. This program links only libconvkit
// (which loads libogg and libvorbis at run time and links neither), so a
// release really unloads them and their handles point to freed memory.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "convkit/convkit.h"

namespace {

bool ogg_is_in_the_process() { return dlopen("libogg.so.0", RTLD_LAZY | RTLD_NOLOAD) != nullptr; }

TEST(ReleasedOggHandles, ABoundRecordPassedAgainAfterItsCloseFailsTheBinding) {
    ASSERT_FALSE(ogg_is_in_the_process()) << "nothing else holds libogg";
    OggLibraryHandles handles{};
    ASSERT_EQ(Kel_Init_Ogg_dll(&handles), 0);
    const OggLibraryHandles bound = handles;
    EXPECT_EQ(Kel_Close_Ogg_dll(&handles), 0);
    ASSERT_FALSE(ogg_is_in_the_process()) << "the close unloaded libogg";

    EXPECT_EQ(Kel_Init_Ogg_dll(&handles), 1) << "the record was not set to null";
    EXPECT_EQ(handles.ogg, bound.ogg);
    EXPECT_EQ(handles.vorbis, bound.vorbis);
    EXPECT_EQ(handles.vorbisenc, bound.vorbisenc);
    EXPECT_FALSE(ogg_is_in_the_process()) << "nothing was loaded";
    EXPECT_EQ(Kel_Close_Ogg_dll(&handles), 0) << "a second close passes over released handles";

    handles = OggLibraryHandles{};
    EXPECT_EQ(Kel_Init_Ogg_dll(&handles), 0) << "a record set to null binds again";
    EXPECT_EQ(Kel_Close_Ogg_dll(&handles), 0);
}

TEST(ReleasedOggHandles, AHandleTheHostHoldsItselfStaysUsable) {
    // The host's own load keeps libogg in the process across convkit's
    // close, so the handle in the record still stands for a loaded library.
    void* own = dlopen("libogg.so.0", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(own, nullptr);
    OggLibraryHandles handles{};
    ASSERT_EQ(Kel_Init_Ogg_dll(&handles), 0);
    EXPECT_EQ(handles.ogg, own) << "one library, one handle";
    EXPECT_EQ(Kel_Close_Ogg_dll(&handles), 0);
    handles.vorbis = handles.vorbisenc = nullptr;
    EXPECT_EQ(Kel_Init_Ogg_dll(&handles), 0);
    // That close gives back the host's load too, as it does on Windows.
    EXPECT_EQ(Kel_Close_Ogg_dll(&handles), 0);
    EXPECT_FALSE(ogg_is_in_the_process());
}

TEST(ReleasedOggHandles, ACutAfterTheCloseAnswersAsWithoutABinding) {
    char folder[] = "/tmp/convkit-released-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string input = CONVKIT_TONES_OGG, first = std::string(folder) + "/1.ogg",
                second = std::string(folder) + "/2.ogg";
    OggLibraryHandles handles{};
    ASSERT_EQ(Kel_Init_Ogg_dll(&handles), 0);
    ASSERT_EQ(cut_ogg_file(input.data(), first.data(), second.data(), 44100), 0) << "bound, the cut runs";
    EXPECT_EQ(Kel_Close_Ogg_dll(&handles), 0);
    ASSERT_FALSE(ogg_is_in_the_process());
    std::filesystem::remove(first);
    std::filesystem::remove(second);
    // The table's entries pointed into the unloaded libraries.
    EXPECT_EQ(cut_ogg_file(input.data(), first.data(), second.data(), 44100), 1);
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_FALSE(std::filesystem::exists(second));

    handles = OggLibraryHandles{};
    ASSERT_EQ(Kel_Init_Ogg_dll(&handles), 0);
    EXPECT_EQ(cut_ogg_file(input.data(), first.data(), second.data(), 44100), 0) << "bound again, the cut runs";
    EXPECT_EQ(Kel_Close_Ogg_dll(&handles), 0);
    std::filesystem::remove_all(folder);
}

TEST(ReleasedOggHandles, ABindingThatAnotherRecordKeepsLoadedStaysUsable) {
    char folder[] = "/tmp/convkit-released-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string input = CONVKIT_TONES_OGG, first = std::string(folder) + "/1.ogg",
                second = std::string(folder) + "/2.ogg";
    OggLibraryHandles kept{}, closed{};
    ASSERT_EQ(Kel_Init_Ogg_dll(&kept), 0);
    ASSERT_EQ(Kel_Init_Ogg_dll(&closed), 0);
    EXPECT_EQ(Kel_Close_Ogg_dll(&closed), 0);
    EXPECT_EQ(cut_ogg_file(input.data(), first.data(), second.data(), 44100), 0);
    EXPECT_EQ(Kel_Close_Ogg_dll(&kept), 0);
    EXPECT_FALSE(ogg_is_in_the_process());
    std::filesystem::remove_all(folder);
}

}  // namespace
