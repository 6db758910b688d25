// The HTTP library is loaded at the first request, not at start.
#include "net/CurlLibrary.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CurlLibrary, AFileThatIsMissingOrNotTheLibrarySaysWhy) {
    struct Case {
        const char* file;
        const char* reason;  // a part of the reason given
    };
    // The first name cannot be loaded, so the reason must name the file. The second is a real
    // library, zlib, which loads but lacks the first function looked up; it must be installed for
    // this case to work.
    const Case cases[] = {
        {"libtrv2-no-such-library.so.9", "libtrv2-no-such-library.so.9"},
        {"libz.so.1", "libz.so.1 has no curl_global_init"},
    };
    for (const Case& c : cases) {
        CurlLibrary functions{};
        std::string why;
        EXPECT_FALSE(CurlLibrary_Load(c.file, &functions, &why)) << c.file;
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
}

// Uses only URL parsing and error text, so no request is sent.
TEST(CurlLibrary, TheInstalledLibraryGivesEveryFunction) {
    std::string why;
    const CurlLibrary* curl = CurlLibrary_Get(&why);
    ASSERT_NE(curl, nullptr) << why;
    CURLU* url = curl->curl_url();
    ASSERT_NE(url, nullptr);
    EXPECT_EQ(curl->curl_url_set(url, CURLUPART_URL, "http://host.example:8080/p?q=1", 0), CURLUE_OK);
    char* host = nullptr;
    ASSERT_EQ(curl->curl_url_get(url, CURLUPART_HOST, &host, 0), CURLUE_OK);
    // The host comes back without the port.
    EXPECT_STREQ(host, "host.example");
    // curl_url_get hands over an allocated string, which the caller must release with curl_free.
    curl->curl_free(host);
    curl->curl_url_cleanup(url);
    EXPECT_STREQ(curl->curl_easy_strerror(CURLE_OK), "No error");
}

}  // namespace
