// The wide form of a name as the adapters hand it to the system: a UTF-8
// name of the C interface's calls as it is while its full path stays within
// MAX_PATH (relative, with its device names), in the \\?\ form past it; a
// name of the exports' form as the ANSI calls take it, MAX_PATH and all.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "platform/file_names.h"
#include "platform/output_place.h"
#include "platform/win32/wide_names.h"

namespace {

using platform::NameForm;
using platform::NameFormScope;
using platform::wide_name;

TEST(WideNames, Utf8WithinMaxPathStaysAsGiven) {
    const NameFormScope utf8(NameForm::utf8);
    EXPECT_EQ(wide_name("Ελληνικά/ταινία 🎬.avi"), L"\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac/"
                                                    L"\u03c4\u03b1\u03b9\u03bd\u03af\u03b1 \U0001F3AC.avi");
    EXPECT_EQ(wide_name("NUL"), L"NUL");
    EXPECT_EQ(wide_name("C:/films/a.avi"), L"C:/films/a.avi");
}

TEST(WideNames, Utf8PastMaxPathTakesTheLongForm) {
    const NameFormScope utf8(NameForm::utf8);
    const std::string part(100, 'a');
    const std::wstring wide_part(100, L'a');
    EXPECT_EQ(wide_name(("C:/" + part + "/" + part + "/./" + part + "/x.avi").c_str()),
              L"\\\\?\\C:\\" + wide_part + L"\\" + wide_part + L"\\" + wide_part + L"\\x.avi");
    EXPECT_EQ(wide_name(("//server/share/" + part + "/" + part + "/" + part).c_str()),
              L"\\\\?\\UNC\\server\\share\\" + wide_part + L"\\" + wide_part + L"\\" + wide_part);
    // A name already in that form is passed on.
    EXPECT_EQ(wide_name("\\\\?\\C:\\x.avi"), L"\\\\?\\C:\\x.avi");
}

TEST(WideNames, SystemFormIsTheAnsiCallsOwn) {
    // Outside every scope (and in the exports' guard) names are the code page's.
    EXPECT_EQ(platform::current_name_form(), NameForm::system);
    const std::string part(100, 'a');
    const std::string long_name = "C:/" + part + "/" + part + "/" + part + "/x.avi";
    EXPECT_EQ(wide_name(long_name.c_str()), std::wstring(long_name.begin(), long_name.end()));
    EXPECT_FALSE(platform::name_fits(long_name));
    const NameFormScope utf8(NameForm::utf8);
    EXPECT_TRUE(platform::name_fits(long_name));
    EXPECT_FALSE(platform::name_fits("C:/" + std::string(256, 'a')));  // a file's own name: 255 at most
}

TEST(WideNames, ScopesNest) {
    {
        const NameFormScope utf8(NameForm::utf8);
        {
            const NameFormScope system(NameForm::system);
            EXPECT_EQ(platform::current_name_form(), NameForm::system);
        }
        EXPECT_EQ(platform::current_name_form(), NameForm::utf8);
    }
    EXPECT_EQ(platform::current_name_form(), NameForm::system);
}

}  // namespace
