/*
 * Opens shared libraries by name at run time and binds functions from them by symbol name,
 * checking that a failure leaves a null pointer and a text naming what was missing. It needs
 * libcurl.so.4 on the machine, and then checks that the curl and crypto function tables can be
 * had.
 */
#include "platform/cryptoapi.h"
#include "platform/curlapi.h"
#include "platform/systemlibrary.h"
#include "qx_test.h"

using qx::platform::SystemLibrary;

// A library opened on first use must say clearly what is missing: the
// library itself or one of its functions.
TEST(SystemLibraryTest, BindsWhatExistsAndNamesWhatIsMissing)
{
    SystemLibrary missing("libquillox-no-such-library.so.9");
    EXPECT_FALSE(missing.isLoaded());
    EXPECT_TRUE(missing.errorText().contains(u"libquillox-no-such-library.so.9"_qs)) << missing.errorText().toStdString();
    // Starts as a non-null dummy that is not called, so the check below proves that a failed bind
    // clears the pointer.
    int (*none)() = reinterpret_cast<int (*)()>(1);
    EXPECT_FALSE(missing.bind(none, "curl_easy_init"));
    EXPECT_EQ(none, nullptr);

    SystemLibrary curl("libcurl.so.4");
    ASSERT_TRUE(curl.isLoaded()) << curl.errorText().toStdString();
    decltype(&::curl_version) version = nullptr;
    EXPECT_TRUE(curl.bind(version, "curl_version"));
    ASSERT_NE(version, nullptr);
    EXPECT_NE(std::string(version()).find("libcurl"), std::string::npos);
    // The pointer still holds curl_version from the bind above; a failed bind must not leave that
    // old address behind.
    EXPECT_FALSE(curl.bind(version, "curl_no_such_function"));
    EXPECT_EQ(version, nullptr);
    EXPECT_TRUE(curl.errorText().contains(u"curl_no_such_function"_qs)) << curl.errorText().toStdString();
}

TEST(SystemLibraryTest, WebAndSignatureFunctionsAllBind)
{
    EXPECT_NE(qx::platform::curlApi(), nullptr) << qx::platform::curlLoadError().toStdString();
    EXPECT_NE(qx::platform::cryptoApi(), nullptr) << qx::platform::cryptoLoadError().toStdString();
}
