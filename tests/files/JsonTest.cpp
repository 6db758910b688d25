// JSON text of maps and JSON text into maps and lists: the exact texts of the
// encoder, what json_decode makes of every kind of text, nesting both ways,
// and the secure map files end to end.
#include "ds/DsContainerTestSupport.h"
#include "ds/DsResultMaps.h"
#include "files/FileFunctions.h"
#include "files/Json.h"
#include "files/JsonFunctions.h"
#include "core/SaveArea.h"
#include "support/TempFolder.h"

#include "files/JsonReader.h"
#include "files/JsonWriter.h"

#include <json-c/json.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

#include <string>
#include <vector>

namespace {

// Encode and Decode go through the built-ins, as a game's call would, while Member looks straight
// into the map, so that kinds and marks can be checked as well as values.
class JsonTest : public DsContainerFixture {
protected:
    void SetUp() override {
        DsContainerFixture::SetUp();
        RegisterJsonFunctions();
    }

    std::string Encode(int32_t map) { return Call("json_encode", {map}).Text(); }
    int32_t Decode(const CallArg& argument) { return Call("json_decode", {argument}).Handle(); }

    // The result points into the map and is valid only until that entry or the map goes. Null
    // means either that the handle names no map or that the map has no such key.
    static const CTaggedValue* Member(int32_t map, const char* key) {
        CDS_Dictionary* dictionary = DsMap_Get(map);
        if (dictionary == nullptr) return nullptr;
        CTaggedValue keyValue = TaggedValue_Undefined();
        TaggedValue_SetString(&keyValue, key);
        const KeyValuePair* pair = dictionary->Find(&keyValue);
        // The key text was made only for the search, so it is released here. The pair found
        // belongs to the map, not to this key.
        TaggedValue_Release(&keyValue);
        return pair != nullptr ? &pair->value : nullptr;
    }

    // The "default" member's text of what json_decode made of the argument.
    std::string DecodedDefaultText(const CallArg& argument) {
        // The text is copied out before the map is destroyed, because the value lives inside the
        // map. The size check makes sure that "default" is the only member.
        const int32_t map = Decode(argument);
        const CTaggedValue* value = Member(map, "default");
        std::string text = value != nullptr && value->kind == KIND_STRING && value->str != nullptr ? value->str
                                                                                                     : "<no text>";
        EXPECT_EQ(DsMap_Get(map)->Size(), 1);
        Call("ds_map_destroy", {map});
        return text;
    }

    // A map of one entry, added by the ds built-in.
    int32_t MapOf(const CallArg& key, const CallArg& value) {
        const int32_t map = Create("ds_map_create");
        Call("ds_map_add", {map, key, value});
        return map;
    }
};

// --- Encoding ---------------------------------------------------------------

TEST_F(JsonTest, MapsEncodeAsJsonCPrintsThemWithSixDecimals) {
    struct Case {
        const char* what;
        CallArg key;
        CallArg value;
        const char* text;
    };
    // Real keys lose their fraction toward zero: 3.7 names "3", -3.7 names "-3", and -0.5 names
    // "0" without a sign. An undefined value prints as an empty object, whereas a pointer, or a
    // mark whose handle names nothing, prints as null. A slash is escaped as well as the quote and
    // the backslash.
    const Case cases[] = {
        {"a real", "a", 1, "{ \"a\": 1.000000 }"},
        {"a fraction", "a", -2.5, "{ \"a\": -2.500000 }"},
        {"a real key", 3.7, "x", "{ \"3\": \"x\" }"},
        {"a negative real key", -3.7, "x", "{ \"-3\": \"x\" }"},
        {"a small negative key", -0.5, "x", "{ \"0\": \"x\" }"},
        {"an undefined value", "u", CallArg::Of(TaggedValue_Undefined()), "{ \"u\": { } }"},
        {"escapes", "s", "a/b\"c\\\n", "{ \"s\": \"a\\/b\\\"c\\\\\\n\" }"},
        {"an empty text", "s", "", "{ \"s\": \"\" }"},
        {"a missing nested map", "m", CallArg::Marked(99, kDsMarkMap), "{ \"m\": null }"},
        {"a missing nested list", "l", CallArg::Marked(99, kDsMarkList), "{ \"l\": null }"},
        {"a pointer", "p", CallArg::Raw(KIND_POINTER, 1234), "{ \"p\": null }"},
    };
    for (const Case& c : cases) {
        // Each case gets a map of its own, destroyed at the end of the round, so no entry of an
        // earlier case can appear in the text.
        const int32_t map = MapOf(c.key, c.value);
        EXPECT_EQ(Encode(map), c.text) << c.what;
        Call("ds_map_destroy", {map});
    }
}

TEST_F(JsonTest, AnEmptyMapEncodesAsAnEmptyObject) {
    const int32_t map = Create("ds_map_create");
    EXPECT_EQ(Encode(map), "{ }");
}

TEST_F(JsonTest, AHugeNumberIsPrintedWhole) {
    const int32_t map = MapOf("big", 1e300);
    const std::string text = Encode(map);
    // The text 1 followed by 300 zeros serves only for its length: 9 characters of opening and 301
    // digits give a lower bound of 310.
    const std::string digits = "{ \"big\": 1" + std::string(300, '0');
    ASSERT_GT(text.size(), digits.size());
    // The double nearest 1e300 is not exactly 10^300: only the length and the form are fixed.
    EXPECT_EQ(text.size(), std::string("{ \"big\": ").size() + 301 + 7 + 2);
    // The last nine characters are the six decimals with their point, then the blank and the
    // brace.
    EXPECT_EQ(text.substr(text.size() - 9), ".000000 }");
}

TEST_F(JsonTest, NestedListsMapsAndArraysEncode) {
    const int32_t list = Create("ds_list_create");
    Call("ds_list_add", {list, 1, "two"});
    const int32_t inner = MapOf("k", "v");
    // A handle is added to the list as a plain number. Marking index 2 is what makes the encoder
    // follow it as a map, and the index counts from 0.
    Call("ds_list_add", {list, inner});
    Call("ds_list_mark_as_map", {list, 2});
    const int32_t outer = Create("ds_map_create");
    Call("ds_map_add_list", {outer, "l", list});
    EXPECT_EQ(Encode(outer), "{ \"l\": [ 1.000000, \"two\", { \"k\": \"v\" } ] }");

    // An array value of two rows of two cells: one flat array of four items.
    CTaggedValue array = TaggedValue_Undefined();
    // Rows and columns share one index, the row times the stride plus the column. Cell 3 is
    // therefore row 1, column 1, and holds the real 4.
    for (int32_t cell = 0; cell < 4; ++cell) {
        const CTaggedValue item = TaggedValue_Real(cell + 1);
        TaggedValue_WriteIndexed(&array, &item, (cell / 2) * kArrayRowStride + cell % 2);
    }
    const int32_t holder = MapOf("a", CallArg::Of(array));
    TaggedValue_Release(&array);
    EXPECT_EQ(Encode(holder), "{ \"a\": [ 1.000000, 2.000000, 3.000000, 4.000000 ] }");
}

// A row that has only held reals (kept as plain doubles) and a row holding a
// text encode alike, in order.
TEST_F(JsonTest, RowsOfRealsAndTaggedRowsEncodeAlike) {
    // Row 0 receives only reals. Row 1 begins with the real 3 and then receives a text, so the 3
    // has to survive the change in how that row is kept.
    CTaggedValue array = TaggedValue_Undefined();
    const CTaggedValue one = TaggedValue_Real(1), two = TaggedValue_Real(2), three = TaggedValue_Real(3);
    TaggedValue_WriteIndexed(&array, &one, 0);
    TaggedValue_WriteIndexed(&array, &two, 1);
    TaggedValue_WriteIndexed(&array, &three, kArrayRowStride);
    CTaggedValue text = TaggedValue_Undefined();
    TaggedValue_SetString(&text, "x");
    TaggedValue_WriteIndexed(&array, &text, kArrayRowStride + 1);
    // The array keeps the text alive by itself, as the encoding further down shows, so this hold
    // on it can go.
    TaggedValue_Release(&text);
    // These two checks make sure that both ways of keeping a row occur. Without them the
    // comparison below could pass with one form untested.
    ASSERT_EQ(array.arr->rows[0].holdsReals, 1u);
    ASSERT_EQ(array.arr->rows[1].holdsReals, 0u);
    const int32_t holder = MapOf("a", CallArg::Of(array));
    TaggedValue_Release(&array);
    EXPECT_EQ(Encode(holder), "{ \"a\": [ 1.000000, 2.000000, 3.000000, \"x\" ] }");
}

TEST_F(JsonTest, AMapThatHoldsItselfEncodesTheRepeatAsNull) {
    const int32_t map = Create("ds_map_create");
    // The map names itself, so following the mark would never end. The encoder writes null where a
    // container that is still being written turns up again.
    Call("ds_map_add_map", {map, "self", map});
    EXPECT_EQ(Encode(map), "{ \"self\": null }");
    const int32_t list = Create("ds_list_create");
    // The same for a list: its only item is its own handle, marked as a list, and that inner
    // occurrence becomes null.
    Call("ds_list_add", {list, list});
    Call("ds_list_mark_as_list", {list, 0});
    const int32_t holder = Create("ds_map_create");
    Call("ds_map_add_list", {holder, "l", list});
    EXPECT_EQ(Encode(holder), "{ \"l\": [ null ] }");
    // The self-reference is dropped before the map goes, so the destroy does not recurse.
    Call("ds_map_delete", {map, "self"});
}

TEST_F(JsonTest, EncodingAMissingMapGivesTheEmptyText) {
    // The empty text is the answer for a negative handle, for a number that names no map and,
    // further down, for a handle whose map has been destroyed.
    EXPECT_EQ(Encode(-1), "");
    EXPECT_EQ(Encode(12), "");
    const int32_t map = MapOf("a", 1);
    Call("ds_map_destroy", {map});
    EXPECT_EQ(Encode(map), "");
    // The handle is truncated toward zero.
    const int32_t kept = MapOf("a", 1);
    EXPECT_EQ(Call("json_encode", {kept + 0.9}).Text(), "{ \"a\": 1.000000 }");
    char* text = nullptr;
    // Called directly, the encoder leaves the pointer null when there is no map, where the
    // built-in returns an empty text. On success the caller owns the block and frees it.
    JsonEncodeMap(kept + 1, &text);
    EXPECT_EQ(text, nullptr);
    JsonEncodeMap(kept, &text);
    EXPECT_STREQ(text, "{ \"a\": 1.000000 }");
    MemoryManager_FreeBlock(text);
}

// --- Decoding ---------------------------------------------------------------

TEST_F(JsonTest, TextThatIsNoObjectBecomesTheDefaultMember) {
    struct Case {
        CallArg argument;
        const char* text;
    };
    // Valid JSON such as 123 also ends up here, because only objects and arrays are taken apart. A
    // number argument is first printed with two decimals: 2.5 gives "2.50", and -0.125, an exact
    // tie, goes to the even digit and gives "-0.12".
    const Case cases[] = {
        {"hello", "hello"},
        {"123", "123"},
        {"", ""},
        {"   ", "   "},
        {2.5, "2.50"},
        {-0.125, "-0.12"},
        {"{bad", "{bad"},
        {"{ x }", "{ x }"},
        {"{\"a\":1", "{\"a\":1"},
        {"[1,", "[1,"},
        {"[1,}]", "[1,}]"},
        // Quotes and backslashes stay as they are (the text is never parsed).
        {"say \"hi\" \\n", "say \"hi\" \\n"},
        {"\"quoted\"", "\"quoted\""},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodedDefaultText(c.argument), c.text) << c.text;
}

TEST_F(JsonTest, ANumberOfAnySizeDecodesAsItsWholeTwoDecimalText) {
    const std::string text = DecodedDefaultText(1e300);
    // The number 1e300 has 301 digits before the point, and ".00" adds three more characters.
    EXPECT_EQ(text.size(), 301u + 3u);
    EXPECT_EQ(text.substr(0, 1), "1");
    EXPECT_EQ(text.substr(text.size() - 3), ".00");
}

TEST_F(JsonTest, AnArrayTextBecomesAListInTheDefaultMember) {
    // White space around the brackets must not keep the text from being taken as an array.
    const int32_t map = Decode("  [1,2]\n");
    const CTaggedValue* value = Member(map, "default");
    ASSERT_NE(value, nullptr);
    // The list is stored as a real holding its handle, with the list mark set in the kind. The
    // mark is all that tells it from an ordinary number.
    EXPECT_EQ(value->kind, KIND_REAL | kDsMarkList);
    CDS_List* list = DsList_Get(static_cast<int32_t>(value->real));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Size(), 2);
    EXPECT_TRUE(IsReal(list->At(0), 1));
    EXPECT_TRUE(IsReal(list->At(1), 2));
}

TEST_F(JsonTest, ObjectsDecodeIntoMapsAndListsWithTheirMarks) {
    // The text puts nulls, both truth values, a number beyond 32 bits, an escaped letter and
    // nested containers into one object, so one decode covers how each is stored.
    const int32_t map = Decode(
        " {\"gone\": null, \"t\": true, \"f\": false, \"n\": 1.5, \"big\": 5000000000, \"s\": \"x\\u00e9\","
        " \"items\": [null, {\"c\": 2}, [3], \"y\"], \"m\": {}} ");
    ASSERT_GE(map, 0);
    // A null member is left out of the map altogether. In a list a null becomes 0, as the check of
    // item 0 shows, so the items after it keep their positions.
    EXPECT_EQ(Member(map, "gone"), nullptr);
    EXPECT_TRUE(IsReal(Member(map, "t"), 1));
    EXPECT_TRUE(IsReal(Member(map, "f"), 0));
    EXPECT_TRUE(IsReal(Member(map, "n"), 1.5));
    EXPECT_TRUE(IsReal(Member(map, "big"), 5000000000.0));
    // The escape for code point E9 becomes the two UTF-8 bytes C3 A9.
    EXPECT_TRUE(IsText(Member(map, "s"), "x\xc3\xa9"));
    const CTaggedValue* nested = Member(map, "m");
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->kind, KIND_REAL | kDsMarkMap);
    // Nested containers take their handles before the map that holds them.
    EXPECT_LT(static_cast<int32_t>(nested->real), map);
    const CTaggedValue* items = Member(map, "items");
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(items->kind, KIND_REAL | kDsMarkList);
    CDS_List* list = DsList_Get(static_cast<int32_t>(items->real));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Size(), 4);
    EXPECT_TRUE(IsReal(list->At(0), 0));
    EXPECT_EQ(list->At(1)->kind, KIND_REAL | kDsMarkMap);
    EXPECT_TRUE(IsReal(Member(static_cast<int32_t>(list->At(1)->real), "c"), 2));
    EXPECT_EQ(list->At(2)->kind, KIND_REAL | kDsMarkList);
    EXPECT_TRUE(IsText(list->At(3), "y"));
    // Destroying the top map destroys everything it nests.
    const auto itemsHandle = static_cast<int32_t>(items->real);
    // The list's handle was copied beforehand, since items points into the map that is destroyed
    // here.
    Call("ds_map_destroy", {map});
    EXPECT_EQ(DsList_Get(itemsHandle), nullptr);
}

TEST_F(JsonTest, ArgumentsThatAreNeitherTextNorNumberDecodeToNothing) {
    EXPECT_TRUE(IsReal(Call("json_decode", {CallArg::Of(TaggedValue_Undefined())}), -1));
    EXPECT_TRUE(IsReal(Call("json_decode", {CallArg::Raw(KIND_POINTER, 8)}), -1));
    // The kind says text but the pointer is null, so this must be refused before anything reads
    // the text.
    EXPECT_TRUE(IsReal(Call("json_decode", {CallArg::Raw(KIND_STRING, 0)}), -1));
    // A call without arguments returns -1 like the others, and in addition it reports an error.
    EXPECT_TRUE(IsReal(Call("json_decode", {}), -1));
    EXPECT_NE(ErrorConsoleText().find("Illegal argument count"), std::string::npos);
}

TEST_F(JsonTest, DecodingIntoAGivenMapAddsMembersAndKeepsPresentKeys) {
    const int32_t map = MapOf("a", "kept");
    // Decoding into a given map returns -1 even when it succeeds, so the result doesn't tell
    // whether members were added. Key a keeps "kept" while b is new and goes in.
    EXPECT_EQ(JsonDecodeToMap("{\"a\": 1, \"b\": [2]}", map), -1);
    EXPECT_TRUE(IsText(Member(map, "a"), "kept"));
    ASSERT_NE(Member(map, "b"), nullptr);
    EXPECT_EQ(Member(map, "b")->kind, KIND_REAL | kDsMarkList);
    EXPECT_EQ(DsMap_Get(map)->Size(), 2);

    // Each of these texts is tried with a given map and with a request for a new one. The size
    // check after the loop shows that not even the cut-off object left a member behind.
    for (const char* notAnObject : {"not json", "[1]", "{\"a\":", "7", ""}) {
        EXPECT_EQ(JsonDecodeToMap(notAnObject, map), -1) << notAnObject;
        EXPECT_EQ(JsonDecodeToMap(notAnObject, -1), -1) << notAnObject;
    }
    EXPECT_EQ(DsMap_Get(map)->Size(), 2);
    EXPECT_EQ(JsonDecodeToMap("{}", 77), -1);  // names no map
    const int32_t empty = Create("ds_map_create");
    EXPECT_EQ(JsonDecodeToMap("{\"x\": 1, \"y\": \"two\"}", empty), -1);
    EXPECT_EQ(DsMap_Get(empty)->Size(), 2);
    EXPECT_TRUE(IsReal(Member(empty, "x"), 1));
    EXPECT_TRUE(IsText(Member(empty, "y"), "two"));
    // A handle of -1 asks for a new map, and only then does a success return a handle.
    const int32_t made = JsonDecodeToMap("{\"z\": \"q\"}", -1);
    EXPECT_TRUE(IsText(Member(made, "z"), "q"));
}

TEST_F(JsonTest, ANestedMapSurvivesEncodingAndDecoding) {
    // The first encoding already turns true into 1 and the null in the list into 0. From then on
    // the text is stable, so decoding it and encoding again must give the same bytes.
    const int32_t source = Json_DecodeText("{\"list\": [1, \"a\", {\"deep\": [true, null]}], \"n\": -4}");
    const std::string text = Encode(source);
    const int32_t again = Decode(text);
    EXPECT_EQ(Encode(again), text);
    const CTaggedValue* list = Member(again, "list");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->kind, KIND_REAL | kDsMarkList);
    CDS_List* items = DsList_Get(static_cast<int32_t>(list->real));
    ASSERT_EQ(items->Size(), 3);
    EXPECT_TRUE(IsText(items->At(1), "a"));
    EXPECT_TRUE(IsReal(Member(again, "n"), -4));
    // This is the list under "deep", with true and null as the numbers they were decoded to.
    EXPECT_NE(text.find("[ 1.000000, 0.000000 ]"), std::string::npos) << text;
}

TEST_F(JsonTest, TheSkipOfWhiteSpaceStopsWhereItIsTold) {
    const char text[] = " \t\r\n x ";
    // The arguments are a start, a direction and a limit on the steps. The x stands at offset 5,
    // so both the forward and the backward skip stop there; with limits of 2 and 0 the skip ends
    // after that many steps, still on white space.
    EXPECT_EQ(Text_SkipSpace(text, 1, 7), text + 5);
    EXPECT_EQ(Text_SkipSpace(text, 1, 2), text + 2);
    EXPECT_EQ(Text_SkipSpace(text + 6, -1, 7), text + 5);
    EXPECT_EQ(Text_SkipSpace(text, 1, 0), text);
}

// --- Secure map files ---------------------------------------------------------

TEST_F(JsonTest, SecureMapFilesRoundTripThroughTheSaveArea) {
    TempFolder saveArea("trv2-jsonsave");
    // The folder object was declared first, so it outlives its use here. The save area is reset at
    // the end of the test, before the folder object goes.
    SaveArea_UseFolder(saveArea.Path());
    InitFileFunctions();
    const int32_t map = Json_DecodeText("{\"name\": \"Ana\", \"scores\": [3, 4]}");
    // The subfolder "secure" isn't made by the test, so the save has to create it.
    Call("ds_map_secure_save", {map, "secure/settings.dat"});
    const int32_t loaded = Call("ds_map_secure_load", {"secure/settings.dat"}).Handle();
    ASSERT_GE(loaded, 0);
    // Handles may differ between the saved and the loaded map, so the two are compared by their
    // JSON text, in which handles don't appear.
    EXPECT_EQ(Encode(loaded), Encode(map));
    EXPECT_TRUE(IsReal(Call("ds_map_secure_load", {"secure/missing.dat"}), -1));
    SaveArea_Reset();
}

// --- The writer beside json-c -------------------------------------------------

// The text json-c prints for the objects the encoder builds: what the JSON
// text of a map was before the writer, and still is where the writer declines.
std::string JsonCTextOf(const CDS_Dictionary* map) {
    json_object* object = Json_FromMap(map);
    // The text belongs to the json-c object, so it is copied into a string before json_object_put
    // drops the reference that Json_FromMap gave.
    std::string text = json_object_to_json_string_ext(object, JSON_C_TO_STRING_SPACED);
    json_object_put(object);
    return text;
}

std::string MapTextOf(const CDS_Dictionary* map) {
    char* text = Json_MapText(map);
    std::string copy = text != nullptr ? text : "<none>";
    MemoryManager_FreeBlock(text);
    return copy;
}

// Copying the bits reaches values that no ordinary literal gives, such as NaNs with various
// payloads and very small subnormals.
CTaggedValue RealOfBits(uint64_t bits) {
    CTaggedValue value = TaggedValue_Undefined();
    value.kind = KIND_REAL;
    std::memcpy(&value.real, &bits, sizeof bits);
    return value;
}

// Reals as "%f" prints them: ties to the even millionth, carries into the
// whole part, the edges of 64 bits, tiny and huge magnitudes, and a fixed
// sample of every bit pattern.
TEST_F(JsonTest, RealsAreWrittenAsSixDecimalsPrintThem) {
    // 0.0078125 is exactly 2 to the power -7, so its seventh decimal is a true tie, and the even
    // neighbour 0.007812 is right. Values like 0.1 are not exact in binary, so for them the
    // rounding depends on the stored value and not on the decimal literal.
    std::vector<double> reals = {0.0, -0.0, 1.0, -1.0, 0.5, 2.5, 0.0000005, 0.0000015, 0.0000025, 0.0078125,
                                 -0.0078125, 0.9999995, 0.99999949999, 1.9999999, 1e-7, -1e-7, 5e-324, -5e-324,
                                 2.2250738585072014e-308, 123456.789, -98765.4321, 9007199254740993.0,
                                 9223372036854775807.0, 9223372036854774784.0, 18446744073709551616.0, 1e300,
                                 -1.7976931348623157e308, 4503599627370495.5, 0.1, 0.2, 0.3, 1.0 / 3.0};
    // Three times a negative power of two is exact in binary. 3/128 is 0.0234375, a tie that
    // rounds up to the even 0.023438, the opposite way from 0.0078125. Larger shifts need more
    // than seven decimals and test digits far beyond the last one printed.
    for (int shift = 1; shift < 30; ++shift) reals.push_back(std::ldexp(1.0, -shift) * 3);
    // The seed is fixed, so a run that fails can be repeated.
    std::mt19937_64 random(62);
    for (int i = 0; i < 200000; ++i) {
        reals.push_back(RealOfBits(random()).real);
        // Magnitudes games use: a few digits each side of the point.
        reals.push_back(static_cast<double>(static_cast<int64_t>(random() % 2000001) - 1000000) /
                        static_cast<double>(uint64_t{1} << (random() % 40)));
    }
    for (const double real : reals) {
        // The longest text comes from the negative of the largest double: a sign, 309 digits, the
        // point, six decimals and the closing zero make 318 bytes, so the buffer size must not be
        // less.
        char text[kJsonRealTextBytes];
        char expected[kJsonRealTextBytes];
        const int length = JsonWriter_RealText(real, text);
        // These have texts of their own and can't be compared with printf, which spells them
        // differently.
        if (std::isnan(real)) {
            EXPECT_STREQ(text, "NaN");
        } else if (std::isinf(real)) {
            EXPECT_STREQ(text, real > 0 ? "Infinity" : "-Infinity");
        } else {
            std::snprintf(expected, sizeof expected, "%f", real);
            // On failure the value is shown in hexadecimal form, which identifies the double
            // exactly. ASSERT stops at the first wrong text, so a general error doesn't flood the
            // output.
            ASSERT_STREQ(text, expected) << std::hexfloat << real;
        }
        // The returned length leaves out the closing zero.
        EXPECT_EQ(length, static_cast<int>(std::strlen(text)));
    }
}

// Maps of every kind of key and value, nested, repeated and cut short: the
// JSON text is the one json-c prints for them, byte for byte.
TEST_F(JsonTest, TheJsonOfEveryKindOfKeyAndValueIsJsonCs) {
    // Gives both the pointer, for filling the map directly, and its handle, for naming it from
    // other containers.
    const auto make = [] {
        auto* map = new CDS_Dictionary();
        return std::pair{map, DsMap_Table().Add(map)};
    };
    // Inserts straight into the dictionary, past the ds built-ins, so that any kind of key or
    // value can be placed in a map.
    const auto put = [](CDS_Dictionary* map, const CTaggedValue& key, const CTaggedValue& value) {
        map->Insert(&key, &value);
    };
    // The text goes through a C string, so it ends at the first zero byte. That is why the byte
    // loop below starts at 1.
    const auto text = [](const std::string& letters) {
        CTaggedValue value = TaggedValue_Undefined();
        TaggedValue_SetString(&value, letters.c_str());
        return value;
    };
    // Builds a nested container value as the encoder expects it: the handle as a real, with the
    // mark's bits added to the kind.
    const auto marked = [](int32_t handle, uint32_t mark) {
        CTaggedValue value = TaggedValue_Real(handle);
        value.kind |= mark;
        return value;
    };
    std::vector<CTaggedValue> held;
    // Records a text for release at the end of the test. The value returned shares the same text,
    // so only the recorded one may be released.
    const auto keep = [&held](CTaggedValue value) {
        held.push_back(value);
        return value;
    };

    // Every value kind under text keys.
    auto [values, valuesHandle] = make();
    const double reals[] = {0.0, -0.0, 1.5, -2.25, 1e300, 0.0078125, std::nan(""), INFINITY, -INFINITY, 5e-324};
    int32_t n = 0;
    // The counter gives each real a name of its own. Repeated names would make the writer decline
    // this map, which is checked further down.
    for (const double real : reals) put(values, keep(text("r" + std::to_string(n++))), TaggedValue_Real(real));
    // Each byte from 1 to 255 occurs once in a value and once in a name, so the escapes of both
    // are compared with json-c's. Bytes of 128 and above stand alone here and are not valid UTF-8.
    for (int c = 1; c < 256; ++c) {
        put(values, keep(text("t" + std::to_string(c))), keep(text(std::string(1, static_cast<char>(c)) + "x")));
        // The byte in a name too.
        put(values, keep(text(std::string("n") + static_cast<char>(c))), TaggedValue_Real(c));
    }
    put(values, keep(text("all")), keep(text("a/b\"c\\\b\f\n\r\t\x01\x1f\x7f\xc3\xa9 end")));
    put(values, keep(text("empty")), keep(text("")));
    // The kind says text but there is no text behind it; the writer must treat this as json-c's
    // objects do.
    CTaggedValue missingText = TaggedValue_Undefined();
    missingText.kind = KIND_STRING;
    missingText.str = nullptr;
    put(values, keep(text("missing text")), missingText);
    put(values, keep(text("undefined")), TaggedValue_Undefined());
    CTaggedValue pointer = TaggedValue_Undefined();
    pointer.kind = KIND_POINTER;
    pointer.ptr = values;
    put(values, keep(text("pointer")), pointer);
    CTaggedValue whole64 = TaggedValue_Undefined();
    whole64.kind = KIND_INT64;
    whole64.i64 = 77;
    put(values, keep(text("int64")), whole64);
    CTaggedValue array = TaggedValue_Undefined();
    // Six cells make two rows of three, with reals and texts in turn. Cell 4 is row 1, column 1,
    // and holds 4.5.
    for (int32_t cell = 0; cell < 6; ++cell) {
        const CTaggedValue item = cell % 2 == 0 ? TaggedValue_Real(cell + 0.5) : keep(text("c" + std::to_string(cell)));
        TaggedValue_WriteIndexed(&array, &item, (cell / 3) * kArrayRowStride + cell % 3);
    }
    put(values, keep(text("array")), array);
    TaggedValue_Release(&array);
    CTaggedValue emptyArray = TaggedValue_Undefined();
    emptyArray.kind = KIND_ARRAY;
    emptyArray.arr = nullptr;
    put(values, keep(text("no array")), emptyArray);
    // This map names the outer one and the outer one names it. Both are encoded below, so the
    // cycle is entered once from each side.
    auto [inner, innerHandle] = make();
    put(inner, keep(text("deep")), TaggedValue_Real(3));
    put(inner, keep(text("back")), marked(valuesHandle, kDsMarkMap));  // a cycle: null
    put(values, keep(text("map")), marked(innerHandle, kDsMarkMap));
    put(values, keep(text("missing map")), marked(9999, kDsMarkMap));
    auto* list = new CDS_List();
    const int32_t listHandle = DsList_Table().Add(list);
    // The fourth item is the list's own handle, so this list holds a cycle of its own beside the
    // link to the inner map.
    for (const CTaggedValue& item : {TaggedValue_Real(1), keep(text("two")), marked(innerHandle, kDsMarkMap),
                                     marked(listHandle, kDsMarkList), TaggedValue_Undefined()}) {
        list->Add(&item);
    }
    put(values, keep(text("list")), marked(listHandle, kDsMarkList));
    put(values, keep(text("missing list")), marked(9999, kDsMarkList));
    auto [empty, emptyHandle] = make();
    put(values, keep(text("empty map")), marked(emptyHandle, kDsMarkMap));
    auto* emptyList = new CDS_List();
    put(values, keep(text("empty list")), marked(DsList_Table().Add(emptyList), kDsMarkList));

    // Keys of every kind, some naming what another names.
    auto [keys, keysHandle] = make();
    // Different keys can yield one name: 0 and -0.5 both give "0", and 1.0 and 1.5 both give "1".
    // The infinities and 2 to the power 63 lie outside the 64-bit integers, so their names can't
    // come from a plain conversion.
    const double realKeys[] = {5, -5, 0, 1.0, 1.5, -0.5, 1e300, 9223372036854775808.0, -9223372036854775808.0,
                               std::nan(""), std::nan(""), INFINITY, INFINITY, -INFINITY};
    n = 0;
    for (const double key : realKeys) put(keys, TaggedValue_Real(key), TaggedValue_Real(n++));
    // This text spells the same name as the real key 5 above, so a text and a number meet under
    // one name.
    put(keys, keep(text("5")), keep(text("five")));
    put(keys, keep(text("-7")), keep(text("minus seven")));
    put(keys, keep(text("nan")), keep(text("not a number")));
    CTaggedValue keyInt = TaggedValue_Undefined();
    keyInt.kind = KIND_INT64;
    keyInt.i64 = 5;
    put(keys, keyInt, TaggedValue_Real(64));
    // The recorded copy was taken before the mark is added, so its release sees an ordinary text.
    // The marked key and the plain one below carry the same letters.
    CTaggedValue keyMarked = keep(text("marked"));
    keyMarked.kind |= kDsMarkMap;
    put(keys, keyMarked, TaggedValue_Real(1));
    put(keys, keep(text("marked")), TaggedValue_Real(2));
    put(keys, TaggedValue_Undefined(), TaggedValue_Real(3));

    // Whole-number keys only, texts only, and texts beside numbers that no
    // number's name spells.
    auto [wholes, wholesHandle] = make();
    // The keys run from -48850 to 48323 in steps of 977, so no two of them give the same name.
    for (int32_t i = -50; i < 50; ++i) put(wholes, TaggedValue_Real(i * 977.0), TaggedValue_Real(i));
    auto [mixed, mixedHandle] = make();
    // The numbers are named "0" to "99" and the texts begin with k, so no names meet, although the
    // map mixes both kinds. The empty name added after the loop can't match a number's name
    // either.
    for (int32_t i = 0; i < 100; ++i) {
        put(mixed, TaggedValue_Real(i), keep(text("v" + std::to_string(i))));
        put(mixed, keep(text("k" + std::to_string(i))), TaggedValue_Real(i));
    }
    put(mixed, keep(text("")), TaggedValue_Real(-1));

    // A text read holds a key twice.
    auto [twice, twiceHandle] = make();
    // Reading a text form is what puts key a into this map twice, with different values. JSON
    // output has to settle on one of them.
    twice->ReadText("1:61:3FF0,1:61:4000,1:62:4008");

    for (const auto& [what, handle] : {std::pair{"values", valuesHandle}, std::pair{"keys", keysHandle},
                                       std::pair{"whole keys", wholesHandle}, std::pair{"mixed keys", mixedHandle},
                                       std::pair{"a key read twice", twiceHandle}, std::pair{"empty", emptyHandle},
                                       std::pair{"inner", innerHandle}}) {
        const CDS_Dictionary* map = DsMap_Get(handle);
        // The reference text is built by json-c from the same map, so a difference in order,
        // spacing, escapes or digits shows up here.
        EXPECT_EQ(MapTextOf(map), JsonCTextOf(map)) << what;
    }
    // A name given twice keeps its first place and takes the later value.
    EXPECT_NE(MapTextOf(twice).find("\"a\": 2.000000"), std::string::npos) << MapTextOf(twice);
    // The writer itself wrote the maps whose names cannot repeat.
    for (const CDS_Dictionary* map : {values, wholes, mixed, empty, inner}) {
        // JsonWriter_MapText is called directly because Json_MapText gives a text even where the
        // writer declines. Without this check, a writer that always declined would pass the
        // comparison above.
        char* written = JsonWriter_MapText(map);
        EXPECT_NE(written, nullptr);
        MemoryManager_FreeBlock(written);
    }
    // Null means that the writer declines. In both maps one name occurs more than once, so their
    // matching texts above were not produced by the writer.
    EXPECT_EQ(JsonWriter_MapText(keys), nullptr);
    EXPECT_EQ(JsonWriter_MapText(twice), nullptr);
    for (CTaggedValue& value : held) TaggedValue_Release(&value);
    // The cycle is cut before the maps go.
    Call("ds_map_delete", {innerHandle, "back"});
}

// What a decoded map holds, nested maps and lists followed: its text form
// (every real's bits, the walk order, the handles it names) and the same for
// each container it names, and how many slots the tables have in use.
std::string Contents(int32_t handle, int depth = 0) {
    // Refused texts have the handle -1 on both sides and so compare as equal here.
    if (handle < 0) return "none";
    const CDS_Dictionary* map = DsMap_Get(handle);
    // The depth limit ends the walk should maps name each other in a circle.
    if (map == nullptr || depth > 8) return "missing";
    char* text = nullptr;
    const_cast<CDS_Dictionary*>(map)->WriteText(&text);
    std::string contents = std::to_string(handle) + "{" + text + "}";
    MemoryManager_FreeBlock(text);
    map->ForEachPair([&](const KeyValuePair& pair) {
        if (DsValue_NamesMap(pair.value)) contents += Contents(DsValue_NestedHandle(pair.value), depth + 1);
        if (DsValue_NamesList(pair.value)) {
            CDS_List* list = DsList_Get(DsValue_NestedHandle(pair.value));
            contents += "[";
            for (int32_t i = 0; list != nullptr && i < list->Size(); ++i) {
                const CTaggedValue& item = *list->At(i);
                uint64_t bits = 0;
                // Reals are compared by their bits, so 0 and -0 count as different, which an
                // ordinary comparison would miss.
                std::memcpy(&bits, &item.real, sizeof bits);
                contents += std::to_string(item.kind) + ":" +
                            (item.Kind() == KIND_STRING ? std::string(item.str) : std::to_string(bits)) + " ";
                if (DsValue_NamesMap(item)) contents += Contents(DsValue_NestedHandle(item), depth + 1);
            }
            contents += "]";
        }
    });
    return contents;
}

// Counts the slots that hold a map. Equal counts before and after a decode show that no map was
// left behind.
int32_t LiveMaps() {
    int32_t live = 0;
    for (int32_t i = 0; i < DsMap_Table().count; ++i) live += DsMap_Table().items[i] != nullptr;
    return live;
}

// The decoding of the secure load (the writer's form read without json-c,
// anything else by json-c) gives what json-c's objects give: the same maps,
// lists and reals, numbered alike, and nothing left behind by a text it
// refuses, however it is cut short.
TEST_F(JsonTest, SecureDecodingReadsWhatJsonCReads) {
    // The reference: json-c parses the text and its objects become a map. A text that can't be
    // parsed, or whose top value isn't an object, gives -1.
    const auto jsonCDecode = [](const std::string& text) {
        json_object* object = json_tokener_parse(text.c_str());
        if (object == nullptr || json_object_get_type(object) != json_type_object) {
            if (object != nullptr) json_object_put(object);
            return -1;
        }
        // The map takes over nothing from the json-c object, which is released right after it is
        // made.
        const int32_t map = JsonObject_ToNewMap(object);
        json_object_put(object);
        return map;
    };
    const auto compare = [&](const std::string& text, const std::string& what) {
        const int32_t liveBefore = LiveMaps();
        // The writer's form is read without json-c, anything else by it.
        int32_t own = -1;
        // The label is part of the check: only texts labelled "written" must be accepted by the
        // reader, and for the others it must return false.
        EXPECT_EQ(JsonReader_NewMap(text.c_str(), &own), what == "written") << what << ": " << text.substr(0, 200);
        // Each decoded map is destroyed before the next decode starts. The contents compared below
        // include handle numbers, which agree only if both decoders find the table with the same
        // free slots.
        if (own >= 0) DsMap_Table().DestroyNested(own);
        EXPECT_EQ(LiveMaps(), liveBefore) << what;
        const int32_t read = Json_SecureMapDecode(text.c_str());
        // The contents are taken as a string now, because the map is gone by the time the
        // reference is decoded.
        const std::string readContents = Contents(read);
        if (read >= 0) DsMap_Table().DestroyNested(read);
        EXPECT_EQ(LiveMaps(), liveBefore) << what;
        const int32_t expected = jsonCDecode(text);
        EXPECT_EQ(readContents, Contents(expected)) << what << ": " << text.substr(0, 200);
        if (expected >= 0) DsMap_Table().DestroyNested(expected);
    };
    // A map beside the decoded ones, so that their handles start past a gap.
    const int32_t first = Create("ds_map_create");
    const int32_t gap = Create("ds_map_create");
    Create("ds_map_create");
    Call("ds_map_destroy", {gap});
    (void)first;

    // Texts the writer makes: every plain value kind, nesting, escapes, reals
    // of every bit pattern.
    std::string reals = "{ ";
    // This generator supplies the reals of one large object. Its seed is fixed, so a failure can
    // be repeated.
    std::mt19937_64 random(7);
    for (int i = 0; i < 3000; ++i) {
        char text[kJsonRealTextBytes];
        double real = RealOfBits(random()).real;
        // Every second real is replaced by a multiple of 1/1024 between about -9766 and 9766,
        // since random bits alone rarely give numbers of ordinary size.
        if (i % 2 == 0) real = static_cast<double>(static_cast<int64_t>(random() % 20000001) - 10000000) / 1024.0;
        // A NaN or an infinity would make this a text that the reader refuses, as the list of
        // other texts shows, so an ordinary number takes its place.
        if (!std::isfinite(real)) real = 1.5;
        JsonWriter_RealText(real, text);
        // The index makes each name different. A repeated name would move the text out of the
        // reader's form.
        reals += (i > 0 ? ", \"r" : "\"r") + std::to_string(i) + "\": " + text;
    }
    reals += " }";
    const std::string written[] = {
        "{ }",
        "{ \"a\": 1.000000 }",
        "{ \"a\": -0.000000, \"b\": 0.000000, \"c\": -2.500000 }",
        "{ \"s\": \"a\\/b\\\"c\\\\\\n\\b\\f\\r\\t\\u0001\\u001f\x7f\xc3\xa9\", \"\": \"\" }",
        "{ \"m\": { \"k\": \"v\", \"n\": { } }, \"l\": [ 1.000000, \"two\", { \"x\": [ ] }, [ null ], null ], \"z\": 3.000000 }",
        "{ \"l\": [ ], \"m\": { } }",
        reals,
    };
    for (const std::string& text : written) compare(text, "written");

    // Texts only json-c reads, or no one.
    const std::string others[] = {
        "{\"a\":1}", "{ \"a\": 1 }", "{ \"a\": true }", "{ \"a\": null, \"b\": 1.000000 }",
        "{ \"a\": 1.000000, \"a\": 2.000000 }", "{ \"m\": { \"a\": { }, \"a\": 2.000000 } }",
        "{ \"a\": \"\\u0041\" }", "{ \"a\": \"\\u0000x\" }", "{ \"a\": \"x\ty\" }", "{ \"a\": NaN }",
        "{ \"a\": -Infinity }", "{ \"a\": 1.000000 } ", " { \"a\": 1.000000 }", "{ \"a\": 01.000000 }",
        "{ \"a\": 1.0000001 }", "{ \"a\": 1.00000e1 }", "{ \"a\": [ 1.000000, ] }", "[ 1.000000 ]",
        "{ \"a\": \"\\x\" }", "{ \"l\": [ { \"a\": 1.000000, \"a\": 2.000000 } ] }", "",
    };
    // Several of these differ from the writer's form in one detail: a blank too many or too few,
    // seven decimals, an exponent, an escape the writer doesn't use, or a name given twice. The
    // reader must refuse them all, after which the secure decoding has to agree with json-c.
    for (const std::string& text : others) compare(text, "other");

    // Every cut of a nested text.
    const std::string nested = written[4];
    // The full length is left out, so each cut lacks at least the closing brace and none is a
    // complete object. Some cuts end inside the nested map or list, where the containers already
    // made must be destroyed again; the live counts in compare check this for maps.
    for (size_t length = 0; length < nested.size(); ++length) compare(nested.substr(0, length), "cut");
}

}  // namespace
