// The URL rules and the header texts of HTTP requests, without a network.
#include "HttpTestSupport.h"

#include "ds/DsResultMaps.h"
#include "net/HttpHeaders.h"

using namespace httptest;

namespace {

class HttpUrlTest : public HttpFixture {};

TEST_F(HttpUrlTest, TheRequestGoesOverTlsForHttpsOrPort443) {
    struct Case {
        const char* url;
        const char* request;
        int32_t port;
        int32_t scheme;
    };
    const Case cases[] = {
        {"http://example.com/a?b=1", "http://example.com:80/a?b=1", 80, kSchemeHttp},
        {"http://example.com:443/a", "https://example.com:443/a", 443, kSchemeHttp},
        {"https://example.com/x", "https://example.com:443/x", 443, kSchemeHttps},
        {"https://example.com:8443", "https://example.com:8443/", 8443, kSchemeHttps},
        {"http://127.0.0.1:8080/p q", "http://127.0.0.1:8080/p%20q", 8080, kSchemeHttp},
        {"http://[::1]:81/v6", "http://[::1]:81/v6", 81, kSchemeHttp},
    };
    for (const Case& c : cases) {
        UrlParts parts;
        ASSERT_TRUE(Http_CrackUrl(c.url, &parts)) << c.url;
        EXPECT_EQ(parts.port, c.port) << c.url;
        EXPECT_EQ(parts.schemeKind, c.scheme) << c.url;
        EXPECT_EQ(Http_RequestUrl(parts), c.request) << c.url;
    }
}

TEST_F(HttpUrlTest, CredentialsAreTakenOutOfTheAddress) {
    UrlParts parts;
    ASSERT_TRUE(Http_CrackUrl("http://ana:se%40cret@host.example/p", &parts));
    EXPECT_TRUE(parts.hasUser);
    EXPECT_EQ(parts.user, "ana");
    EXPECT_EQ(parts.password, "se@cret");
    EXPECT_EQ(Http_RequestUrl(parts), "http://host.example:80/p");
}

TEST_F(HttpUrlTest, AnAddressThatCannotBeParsedHasNoParts) {
    UrlParts parts;
    EXPECT_FALSE(Http_CrackUrl("http://", &parts));
    EXPECT_TRUE(parts.host.empty());
    EXPECT_EQ(Http_RequestUrl(parts), "");
    EXPECT_NE(ConsoleText().find("InternetCanonicalizeUrl: "), std::string::npos);
}

TEST_F(HttpUrlTest, ARequestBodyLongerThanTheFirstBlockGetsABlockThatFitsIt) {
    const std::string body(kHttpBlockSize + 10, 'b');
    auto* record = new HTTP_REQ_CONTEXT_WIN32("http://h/", body.c_str(), nullptr, nullptr, nullptr);
    EXPECT_EQ(record->postLength, static_cast<int32_t>(body.size()));
    EXPECT_GE(record->dataSize, record->postLength + 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record->data)), body);
    auto* small = new HTTP_REQ_CONTEXT_WIN32("http://h/", "x", nullptr, nullptr, nullptr);
    EXPECT_EQ(small->dataSize, kHttpBlockSize);
    EXPECT_EQ(small->postLength, 1);
    RequestList_Remove(record);
    RequestList_Remove(small);
}

TEST_F(HttpUrlTest, ResponseHeaderTextBecomesAMap) {
    const std::string text =
        "HTTP/1.1 200 OK\r\nA: 1\r\nB: two: parts\rC: 3\nno separator\r\nA: again\r\n:empty name\r\nD: \r\n\r\n";
    const int32_t map = HttpHeaders_ToMap(text.data(), text.size());
    const MapCopy copy = CopyMap(map);
    EXPECT_EQ(copy.size(), 4u);
    EXPECT_EQ(copy.at("A").text, "1");
    EXPECT_EQ(copy.at("B").text, "two: parts");
    EXPECT_EQ(copy.at("C").text, "3");
    EXPECT_EQ(copy.at("D").text, "");
    EXPECT_EQ(CopyMap(HttpHeaders_ToMap(nullptr, 0)).size(), 0u);
}

TEST_F(HttpUrlTest, TheHeaderTextRestartsAtEachStatusLineAndStaysBounded) {
    HttpHeaderText collected;
    for (const char* line : {"HTTP/1.1 301 Moved\r\n", "Location: /b\r\n", "\r\n", "HTTP/1.1 200 OK\r\n", "X: y\r\n",
                             "\r\n"}) {
        collected.AddLine(line, std::strlen(line));
    }
    EXPECT_EQ(collected.Text(), "HTTP/1.1 200 OK\r\nX: y\r\n\r\n");
    EXPECT_TRUE(HttpHeaderText::EndsBlock("\r\n", 2));
    EXPECT_TRUE(HttpHeaderText::EndsBlock("\n", 1));
    EXPECT_FALSE(HttpHeaderText::EndsBlock("X: y\r\n", 6));
    const std::string big(HttpHeaderText::kMaxBytes, 'h');
    collected.AddLine(big.data(), big.size());
    EXPECT_LE(collected.Text().size(), HttpHeaderText::kMaxBytes);
}

TEST_F(HttpUrlTest, HeaderLinesFromAMapHaveNoLineBreaksOfTheirOwn) {
    const int32_t map = DsMap_CreateFromPairs(1, "X-A\r\nEvil", 0.0, "v1\nv2");
    char* text = HttpHeaders_FromMap(map);
    EXPECT_STREQ(text, "X-AEvil: v1v2\r\n");
    MemoryManager_FreeBlock(text);
    const int32_t numbers = DsMap_CreateFromPairs(1, "N", 2.5, static_cast<const char*>(nullptr));
    text = HttpHeaders_FromMap(numbers);
    EXPECT_STREQ(text, "N: 2.50\r\n");  // the runtime's text form of a real
    MemoryManager_FreeBlock(text);
    for (int32_t none : {-1, 999}) {
        text = HttpHeaders_FromMap(none);
        EXPECT_STREQ(text, "");
        MemoryManager_FreeBlock(text);
    }
    text = HttpHeaders_FromMap(DsMap_Create());
    EXPECT_STREQ(text, "");
    MemoryManager_FreeBlock(text);
}

}  // namespace
