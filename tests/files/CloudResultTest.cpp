// The Cloud event's map built from a finished cloud request, by status.
#include "code/EventNumbers.h"
#include "ds/AsyncRequests.h"
#include "ds/DsResultMaps.h"
#include "files/internal/CloudResult.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class CloudResultTest : public ::testing::Test {
protected:
    void TearDown() override {
        // This frees the requests that the tests create with new and do not delete themselves.
        RequestList_FreeAll();
        DsMap_ResetForTests();
    }

    // A finished request holding exactly these bytes.
    static HTTP_REQ_CONTEXT* Request(const std::string& bytes, int32_t status) {
        auto* request = new HTTP_REQ_CONTEXT(nullptr, static_cast<int32_t>(bytes.size()), &CloudResult_Build,
                                             nullptr, nullptr);
        // An empty request is not copied, as its data may have no storage behind it.
        if (!bytes.empty()) std::memcpy(request->data, bytes.data(), bytes.size());
        // The buffer is exactly as long as the bytes and has no zero added, so the builder has to
        // go by this count to find the end.
        request->received = static_cast<int32_t>(bytes.size());
        request->httpStatus = status;
        return request;
    }

    // The value under the key as text: a string as it is, a number as "#<n>".
    static std::string Entry(int32_t map, const char* key) {
        CTaggedValue keyValue = TaggedValue_Undefined();
        TaggedValue_SetString(&keyValue, key);
        const CDS_Dictionary* dictionary = DsMap_Get(map);
        const KeyValuePair* pair = dictionary != nullptr ? dictionary->Find(&keyValue) : nullptr;
        // The key can be released before the pair is used, since the pair belongs to the
        // dictionary and not to the key.
        TaggedValue_Release(&keyValue);
        // A missing key gives a text of its own, so it can't be mistaken for an empty string or
        // for the number 0.
        if (pair == nullptr) return "<absent>";
        if (pair->value.Kind() == KIND_STRING) return pair->value.str != nullptr ? pair->value.str : "";
        return "#" + std::to_string(static_cast<int64_t>(pair->value.real));
    }
};

// An expected "#0" means that the entry is the number 0, the filler for a text the status does not
// supply; an empty string means that a text was supplied and is empty.
struct CloudCase {
    const char* name;
    std::string bytes;
    int32_t status;
    const char* errorString;
    const char* resultString;
    const char* description;
};

TEST_F(CloudResultTest, TheStatusDecidesWhichTextGoesWhere) {
    // Status -1 puts the bytes in errorString and 2 puts them in resultString. Status 0 splits
    // them at the first zero: "saved" becomes the description and "payload" the result. With no
    // zero in the bytes, "only" is the description and the result is an empty string.
    const CloudCase cases[] = {
        {"error", "no network", -1, "no network", "#0", "#0"},
        {"two_texts", std::string("saved\0payload\0", 14), 0, "#0", "payload", "saved"},
        {"one_text_without_nul", "only", 0, "#0", "", "only"},
        {"empty_success", "", 0, "#0", "", ""},
        {"conflict", "remote copy", 2, "#0", "remote copy", "#0"},
    };
    for (const CloudCase& c : cases) {
        HTTP_REQ_CONTEXT* request = Request(c.bytes, c.status);
        int32_t map = -1;
        EXPECT_EQ(CloudResult_Build(request, nullptr, &map), kAsyncCloud) << c.name;
        // This stops the test before the map is used below if the builder stored no usable handle.
        ASSERT_NE(DsMap_Get(map), nullptr) << c.name;
        // The five keys are present for each of these statuses, so an event handler can read them
        // without first asking which outcome it has.
        EXPECT_EQ(DsMap_Get(map)->Size(), 5) << c.name;
        EXPECT_EQ(Entry(map, "errorString"), c.errorString) << c.name;
        EXPECT_EQ(Entry(map, "resultString"), c.resultString) << c.name;
        EXPECT_EQ(Entry(map, "description"), c.description) << c.name;
        EXPECT_EQ(Entry(map, "id"), "#" + std::to_string(request->id)) << c.name;
        EXPECT_EQ(Entry(map, "status"), "#" + std::to_string(c.status)) << c.name;
    }
}

}  // namespace
