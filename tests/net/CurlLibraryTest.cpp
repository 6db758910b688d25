// The HTTP library is loaded at the first request, not at start.
#include "net/CurlLibrary.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

TEST(CurlLibrary, AFileThatIsMissingOrNotTheLibrarySaysWhy) {
    struct Case {
        const char* file;
        const char* reason;  // a part of the reason given
    };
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

TEST(CurlLibrary, TheInstalledLibraryGivesEveryFunction) {
    std::string why;
    const CurlLibrary* curl = CurlLibrary_Get(&why);
    ASSERT_NE(curl, nullptr) << why;
    CURLU* url = curl->url();
    ASSERT_NE(url, nullptr);
    EXPECT_EQ(curl->url_set(url, CURLUPART_URL, "http://host.example:8080/p?q=1", 0), CURLUE_OK);
    char* host = nullptr;
    ASSERT_EQ(curl->url_get(url, CURLUPART_HOST, &host, 0), CURLUE_OK);
    EXPECT_STREQ(host, "host.example");
    curl->free(host);
    curl->url_cleanup(url);
    EXPECT_STREQ(curl->easy_strerror(CURLE_OK), "No error");
}

// The shipped command starts without the library (and the tree of libraries
// it brings): the dynamic loader's own report of what it loads names it not.
TEST(CurlLibrary, TheScriptCommandStartsWithoutIt) {
    const std::string script = ::testing::TempDir() + "curl_start.txt";
    FILE* file = std::fopen(script.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("return 0;\n", file);
    std::fclose(file);
    const std::string command = "LD_DEBUG=libs '" + std::string(TRV2_SCRIPT_PATH) + "' '" + script + "' 2>&1 >/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string report;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) report.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_NE(report.find("libc.so"), std::string::npos) << "the loader's report is read";
    EXPECT_EQ(report.find("libcurl"), std::string::npos) << report.substr(0, 2000);
}

}  // namespace
