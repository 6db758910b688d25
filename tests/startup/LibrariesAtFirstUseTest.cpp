// The libraries the runner opens at their first use are not loaded when a
// program starts, and are once a program uses them: the dynamic loader's own
// report of what it loads (LD_DEBUG=libs) of the shipped trv2-script.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// The loader's report of a run of trv2-script over the program.
std::string LoaderReportOf(const std::string& name, const char* program) {
    const std::string script = ::testing::TempDir() + name;
    FILE* file = std::fopen(script.c_str(), "w");
    if (file == nullptr) return "<cannot write " + script + ">";
    std::fputs(program, file);
    std::fclose(file);
    const std::string command =
        "cd '" + ::testing::TempDir() + "' && LD_DEBUG=libs '" TRV2_SCRIPT_EXECUTABLE "' '" + script + "' 2>&1 >/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return "<cannot run " + command + ">";
    std::string report;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) report.append(buffer, n);
    pclose(pipe);
    return report;
}

// "calling init: /lib/.../libzip.so.4": the library was loaded and started.
bool Loaded(const std::string& report, const std::string& library) {
    return report.find("calling init: ") != std::string::npos &&
           report.find("/" + library) != std::string::npos;
}

TEST(LibrariesAtFirstUse, AProgramStartsWithoutThem) {
    const std::string report = LoaderReportOf("first_use_none.txt", "return 0;\n");
    ASSERT_TRUE(Loaded(report, "libc.so")) << "the loader's report is read: " << report.substr(0, 2000);
    // libcrypto and libbz2 come only with libzip, libbrotli only with
    // libfreetype, libogg only with the Tremor decoder (libvorbisidec),
    // libasound and libsndio only with OpenAL, libssl and libldap only with
    // libcurl. The sound libraries' loading is seen in the audio tests.
    for (const char* library :
         {"libcurl", "libzip", "libcrypto", "libbz2", "libssl", "libldap", "libfreetype", "libbrotli", "libjpeg",
          "libgif", "libnettle", "libjson-c", "libopenal", "libalut", "libvorbisidec", "libogg", "libmpg123",
          "libasound", "libsndio"}) {
        EXPECT_FALSE(Loaded(report, library)) << library;
    }
}

TEST(LibrariesAtFirstUse, TheZipLibraryComesWithTheFirstUnzip) {
    const std::string report =
        LoaderReportOf("first_use_zip.txt", "return string(zip_unzip(\"first_use_missing.zip\", \"out\"));\n");
    EXPECT_TRUE(Loaded(report, "libzip.so")) << report.substr(0, 4000);
    EXPECT_FALSE(Loaded(report, "libcurl")) << "only what the program uses is loaded";
}

TEST(LibrariesAtFirstUse, TheDigestAndJsonLibrariesComeWithTheirFirstUse) {
    struct Case {
        const char* script;
        const char* program;
        const char* loaded;
        const char* notLoaded;
    };
    const Case cases[] = {
        {"first_use_md5.txt", "return md5_string_utf8(\"abc\");\n", "libnettle.so", "libjson-c"},
        {"first_use_json.txt", "return json_encode(json_decode(\"[1, 2]\"));\n", "libjson-c.so", "libnettle"},
    };
    for (const Case& c : cases) {
        const std::string report = LoaderReportOf(c.script, c.program);
        EXPECT_TRUE(Loaded(report, c.loaded)) << c.program << report.substr(0, 4000);
        EXPECT_FALSE(Loaded(report, c.notLoaded)) << c.program << "only what the program uses is loaded";
    }
}

}  // namespace
