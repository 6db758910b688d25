/*
 * Binds the dedov_* built-ins to the store through one constant table, whose rows give a name, the
 * argument kinds, the type of the default answer and a small operation. InitDedovFunctions starts
 * Dedov and registers one instance of F_Dedov for each row. A call first stores the default
 * answer, then checks the arguments and whether Dedov is running, and only then runs the
 * operation, which unpacks the arguments, calls the store and packs the answer into the result. A
 * call that stops early therefore still returns a value of the expected type.
 */
#include "store/DedovFunctions.h"

#include "code/BuiltinFunctions.h"
#include "core/TaggedValue.h"
#include "store/DedovClient.h"
#include "store/internal/DedovCloud.h"
#include "store/internal/DedovLeaderboards.h"
#include "store/internal/DedovUserQueries.h"
#include "store/internal/DedovUserStats.h"
#include "store/internal/DedovWorkshop.h"

#include <cmath>
#include <cstring>
#include <string>
#include <utility>

namespace {

// Type of a row's default answer, turned into a value by SetDefault. It has to agree with the
// setter that the row's operation uses, or the built-in would change its result type between a
// refused call and a completed one.
enum class Answer : uint8_t { Real, Text, Int64 };

using Operation = void (*)(const CTaggedValue* args, CTaggedValue& result);

// RegisterRows reads the name and kinds once at start, and F_Dedov reads the rest at each call, so
// a new built-in needs a new row and no other registration.
struct DedovBuiltin {
    const char* name;
    // The length of this string is also the argument count given to Code_Function_Register and to
    // the argument check: "srr" declares three arguments, a string and two reals.
    const char* kinds;  // one letter per argument: r real, s string, i int64, a array
    Answer answer;
    Operation operation;  // null: no operation on this platform; the default stays
};

// Whole numbers are the nearest integer, ties to the even one.
int32_t Whole(const CTaggedValue& value) { return static_cast<int32_t>(std::nearbyint(value.real)); }
// Rounds as Whole does, then takes the 32 bits as unsigned: 480.6 becomes 481, and -1 becomes
// 4294967295. Some rows use it for plain unsigned numbers that are not applications.
uint32_t App(const CTaggedValue& value) { return static_cast<uint32_t>(Whole(value)); }
// Reads i64 without looking at the kind, so use it only for an argument whose letter in the row is
// i. The cast keeps the bits.
uint64_t Item(const CTaggedValue& value) { return static_cast<uint64_t>(value.i64); }
// A string argument can carry a null pointer; the operations then receive an empty string and need
// no null test of their own.
const char* Text(const CTaggedValue& value) { return value.str != nullptr ? value.str : ""; }

// Operations that answer int32_t come through here too; a double holds each int32_t value exactly.
void SetReal(CTaggedValue& result, double real) { TaggedValue_SetReal(&result, real); }
// The kind and i64 must be written after TaggedValue_SetReal, which would otherwise turn the
// result back into a real. Item reverses the cast, so a 64-bit handle that shows as a negative
// number returns to the store with the same bits.
void SetInt64(CTaggedValue& result, int64_t value) {
    TaggedValue_SetReal(&result, 0.0);
    result.kind = KIND_INT64;
    result.i64 = value;
}
// Only a pointer is handed on, without a length, so the text ends at its first null byte.
void SetText(CTaggedValue& result, const std::string& text) { TaggedValue_SetString(&result, text.c_str()); }

// Every letter other than s, i and a counts as a real, so a mistyped letter in a row asks for a
// real instead of failing.
uint32_t KindOf(char letter) {
    switch (letter) {
        case 's': return KIND_STRING;
        case 'i': return KIND_INT64;
        case 'a': return KIND_ARRAY;
        default: return KIND_REAL;
    }
}

// Turns the letters of a row into kinds and lets Function_CheckArgs compare them with the actual
// arguments. For "is" the count is 2, k[0] is KIND_INT64, k[1] is KIND_STRING, and the other five
// slots stay 0.
bool ArgumentsMatch(const char* kinds, int32_t argc, const CTaggedValue* args) {
    // Matches the longest row, dedov_ugc_create_query_user_ex with its seven letters. A longer row
    // needs this constant, and the list of k values passed below, extended together, because count
    // is not cut to the limit.
    constexpr int32_t kMostArguments = 7;
    const auto count = static_cast<int32_t>(std::char_traits<char>::length(kinds));
    uint32_t k[kMostArguments] = {};
    for (int32_t i = 0; i < count && i < kMostArguments; ++i) k[i] = KindOf(kinds[i]);
    // The check reads only as many kinds as the count names.
    return Function_CheckArgs(argc, args, count, k[0], k[1], k[2], k[3], k[4], k[5], k[6]);
}

// Gives -1 for Real, an empty string for Text and an int64 of -1 for Int64. F_Dedov calls it
// before its checks, so each early return leaves one of these in the result.
void SetDefault(CTaggedValue& result, Answer answer) {
    switch (answer) {
        case Answer::Text: TaggedValue_SetString(&result, ""); break;
        case Answer::Int64: SetInt64(result, -1); break;
        case Answer::Real: TaggedValue_SetReal(&result, -1.0); break;
    }
}

// The position of a row is the template argument of its F_Dedov instance, so rows may be reordered
// or inserted freely. An operation may leave the result alone to keep the default: the two
// dedov_reset_all_stats rows do so and answer -1 even after they have run.
const DedovBuiltin kDedovBuiltins[] = {
    // The user, the overlay and screenshots.
    {"dedov_activate_overlay", "r", Answer::Real,
     [](const CTaggedValue* a, CTaggedValue& r) { SetReal(r, DedovOverlay_Activate(static_cast<int32_t>(a[0].real))); }},
    {"dedov_is_overlay_enabled", "", Answer::Real,
     [](const CTaggedValue*, CTaggedValue& r) { SetReal(r, DedovOverlay_IsEnabled()); }},
    {"dedov_is_overlay_activated", "", Answer::Real,
     [](const CTaggedValue*, CTaggedValue& r) { SetReal(r, DedovOverlay_IsActive()); }},
    {"dedov_get_persona_name", "", Answer::Text,
     [](const CTaggedValue*, CTaggedValue& r) { SetText(r, DedovUser_GetPersonaName()); }},
    {"dedov_is_user_logged_on", "", Answer::Real,
     [](const CTaggedValue*, CTaggedValue& r) { SetReal(r, DedovUser_IsLoggedOn()); }},
    {"dedov_get_user_dedov_id", "", Answer::Real,
     [](const CTaggedValue*, CTaggedValue& r) { SetReal(r, DedovUser_GetDedovId()); }},
    {"dedov_get_user_account_id", "", Answer::Real,
     [](const CTaggedValue*, CTaggedValue& r) { SetReal(r, DedovUser_GetAccountId()); }},
    {"dedov_get_app_id", "", Answer::Real, [](const CTaggedValue*, CTaggedValue& r) { SetReal(r, DedovUtils_GetAppId()); }},
    {"dedov_is_screenshot_requested", "", Answer::Real,
     [](const CTaggedValue*, CTaggedValue& r) { SetReal(r, DedovScreenshots_IsRequested()); }},
    {"dedov_send_screenshot", "srr", Answer::Real,
     [](const CTaggedValue* a, CTaggedValue& r) {
         // The two sizes are cut towards zero, unlike the rows that use Whole: 719.6 becomes 719
         // here, while Whole would give 720.
         SetReal(r, DedovScreenshots_Send(Text(a[0]), static_cast<int32_t>(a[1].real), static_cast<int32_t>(a[2].real)));
     }},
    // Statistics and achievements.
    {"dedov_stats_ready", "", Answer::Real, [](const CTaggedValue*, CTaggedValue& r) { SetReal(r, DedovStats_Ready() ? 1 : 0); }},
    {"dedov_set_achievement", "s", Answer::Real,
     [](const CTaggedValue* a, CTaggedValue& r) { SetReal(r, DedovStats_SetAchievement(Text(a[0]))); }},
    {"dedov_get_achievement", "s", Answer::Real,
     [](const CTaggedValue* a, CTaggedValue& r) { SetReal(r, DedovStats_GetAchievement(Text(a[0]))); }},
    {"dedov_clear_achievement", "s", Answer::Real,
     [](const CTaggedValue* a, CTaggedValue& r) { SetReal(r, DedovStats_ClearAchievement(Text(a[0]))); }},
    {"dedov_set_stat_int", "sr", Answer::Real,
     [](const CTaggedValue* a, CTaggedValue& r) { SetReal(r, DedovStats_SetStatInt(Text(a[0]), Whole(a[1]))); }},
    {"dedov_set_stat_float", "sr", Answer::Real,
     [](const CTaggedValue* a, CTaggedValue& r) {
         // The narrowing to float keeps about seven significant digits, so 16777217 is stored as
         // 16777216.
         SetReal(r, DedovStats_SetStatFloat(Text(a[0]), static_cast<float>(a[1].real)));
     }},
    {"dedov_set_stat_avg_rate", "srr", Answer::Real,
     [](const CTaggedValue* a, CTaggedValue& r) {
         // Only the first number is narrowed to float; the second is passed on with full double
         // precision.
         SetReal(r, DedovStats_UpdateAvgRateStat(Text(a[0]), static_cast<float>(a[1].real), a[2].real));
     }},
    {"dedov_get_stat_int", "s", Answer::Real,
     [](const CTaggedValue* a, CTaggedValue& r) { SetReal(r, DedovStats_GetStatInt(Text(a[0]))); }},
    {"dedov_get_stat_float", "s", Answer::Real,
     [](const CTaggedValue* a, CTaggedValue& r) { SetReal(r, DedovStats_GetStatFloat(Text(a[0]))); }},
    {"dedov_get_stat_avg_rate", "s", Answer::Real,
     [](const CTaggedValue* a, CTaggedValue& r) { SetReal(r, DedovStats_GetStatAvgRate(Text(a[0]))); }},
    {"dedov_reset_all_stats", "", Answer::Real, [](const CTaggedValue*, CTaggedValue&) { DedovStats_ResetAll(); }},
    {"dedov_reset_all_stats_achievements", "", Answer::Real,
     [](const CTaggedValue*, CTaggedValue&) { DedovStats_ResetAllWithAchievements(); }},
    // Leaderboards.
    {"dedov_create_leaderboard", "srr", Answer::Real,
     [](const CTaggedValue* a, CTaggedValue& r) { SetReal(r, Leaderboard_Create(Text(a[0]), Whole(a[1]), Whole(a[2]))); }},
    {"dedov_upload_score", "sr", Answer::Real,
     [](const CTaggedValue* a, CTaggedValue& r) { SetReal(r, Leaderboard_UploadScore(Text(a[0]), Whole(a[1]), -1)); }},
    {"dedov_upload_score_buffer", "srr", Answer::Real,
     [](const CTaggedValue* a, CTaggedValue& r) {
         // The third argument is a buffer index. dedov_upload_score calls the same function with
         // -1, for which DetailsOfBuffer returns no details.
         SetReal(r, Leaderboard_UploadScore(Text(a[0]), Whole(a[1]), Whole(a[2])));
     }},
    {"dedov_download_scores", "srr", Answer::Real,
     [](const CTaggedValue* a, CTaggedValue& r) {
         SetReal(r, Leaderboard_DownloadGlobal(Text(a[0]), Whole(a[1]), Whole(a[2])));
     }},
    {"dedov_download_scores_around_user", "srr", Answer::Real,
     [](const CTaggedValue* a, CTaggedValue& r) {
         SetReal(r, Leaderboard_DownloadAroundUser(Text(a[0]), Whole(a[1]), Whole(a[2])));
     }},
    {"dedov_download_friends_scores", "s", Answer::Real,
     [](const CTaggedValue* a, CTaggedValue& r) { SetReal(r, Leaderboard_DownloadFriends(Text(a[0]))); }},
    // Cloud files.
    {"dedov_is_cloud_enabled_for_app", "", Answer::Real,
     [](const CTaggedValue*, CTaggedValue& r) { SetReal(r, DedovCloud_IsEnabledForApp()); }},
    {"dedov_is_cloud_enabled_for_account", "", Answer::Real,
     [](const CTaggedValue*, CTaggedValue& r) { SetReal(r, DedovCloud_IsEnabledForAccount()); }},
    {"dedov_get_quota_total", "", Answer::Real, [](const CTaggedValue*, CTaggedValue& r) { SetReal(r, DedovCloud_QuotaTotal()); }},
    {"dedov_get_quota_free", "", Answer::Real, [](const CTaggedValue*, CTaggedValue& r) { SetReal(r, DedovCloud_QuotaFree()); }},
    {"dedov_file_persisted", "s", Answer::Real,
     [](const CTaggedValue* a, CTaggedValue& r) { SetReal(r, DedovCloud_FilePersisted(Text(a[0]))); }},
    {"dedov_file_write", "ssr", Answer::Real,
     [](const CTaggedValue* a, CTaggedValue& r) {
         const char* data = Text(a[1]);
         SetReal(r, DedovCloud_FileWrite(Text(a[0]), data, Whole(a[2]), static_cast<int32_t>(std::strlen(data))));
     }},
    {"dedov_file_write_file", "ss", Answer::Real,
     [](const CTaggedValue* a, CTaggedValue& r) { SetReal(r, DedovCloud_FileWriteFile(Text(a[0]), Text(a[1]))); }},
    {"dedov_file_read", "s", Answer::Text,
     [](const CTaggedValue* a, CTaggedValue& r) {
         std::string text;
         if (DedovCloud_FileRead(Text(a[0]), &text)) SetText(r, text);
     }},
    {"dedov_file_delete", "s", Answer::Real, [](const CTaggedValue* a, CTaggedValue& r) { SetReal(r, DedovCloud_FileDelete(Text(a[0]))); }},
    {"dedov_file_exists", "s", Answer::Real, [](const CTaggedValue* a, CTaggedValue& r) { SetReal(r, DedovCloud_FileExists(Text(a[0]))); }},
    {"dedov_file_size", "s", Answer::Real, [](const CTaggedValue* a, CTaggedValue& r) { SetReal(r, DedovCloud_FileSize(Text(a[0]))); }},
    {"dedov_file_share", "s", Answer::Real, [](const CTaggedValue* a, CTaggedValue& r) { SetReal(r, DedovCloud_FileShare(Text(a[0]))); }},
    {"dedov_publish_workshop_file", "ssss", Answer::Real,
     [](const CTaggedValue* a, CTaggedValue& r) {
         SetReal(r, DedovWorkshop_PublishFile(Text(a[0]), Text(a[1]), Text(a[2]), Text(a[3])));
     }},
    // Workshop items and queries.
    {"dedov_ugc_download", "is", Answer::Real,
     [](const CTaggedValue* a, CTaggedValue& r) { SetReal(r, DedovUGC_Download(Item(a[0]), Text(a[1]))); }},
    {"dedov_ugc_create_item", "rr", Answer::Real,
     [](const CTaggedValue* a, CTaggedValue& r) {
         SetReal(r, DedovUGC_CreateItem(static_cast<uint32_t>(Whole(a[0])), Whole(a[1])));
     }},
    {"dedov_ugc_start_item_update", "ri", Answer::Int64,
     [](const CTaggedValue* a, CTaggedValue& r) {
         // Answered as an int64 because a double holds whole numbers exactly only up to 2 to the
         // 53rd, and a rounded handle would no longer match.
         SetInt64(r, DedovUGC_StartItemUpdate(static_cast<uint32_t>(Whole(a[0])), Item(a[1])));
     }},
    {"dedov_ugc_set_item_title", "is", Answer::Real,
     [](const CTaggedValue* a, CTaggedValue& r) { SetReal(r, DedovUGC_SetItemTitle(Item(a[0]), Text(a[1]))); }},
    {"dedov_ugc_set_item_description", "is", Answer::Real,
     [](const CTaggedValue* a, CTaggedValue& r) { SetReal(r, DedovUGC_SetItemDescription(Item(a[0]), Text(a[1]))); }},
    {"dedov_ugc_set_item_visibility", "ir", Answer::Real,
     [](const CTaggedValue* a, CTaggedValue& r) { SetReal(r, DedovUGC_SetItemVisibility(Item(a[0]), Whole(a[1]))); }},
    {"dedov_ugc_set_item_tags", "ia", Answer::Real,
     [](const CTaggedValue* a, CTaggedValue& r) { SetReal(r, DedovUGC_SetItemTags(Item(a[0]), a[1])); }},
    {"dedov_ugc_set_item_content", "is", Answer::Real,
     [](const CTaggedValue* a, CTaggedValue& r) { SetReal(r, DedovUGC_SetItemContent(Item(a[0]), Text(a[1]))); }},
    {"dedov_ugc_set_item_preview", "is", Answer::Real,
     [](const CTaggedValue* a, CTaggedValue& r) { SetReal(r, DedovUGC_SetItemPreview(Item(a[0]), Text(a[1]))); }},
    {"dedov_ugc_submit_item_update", "is", Answer::Real,
     [](const CTaggedValue* a, CTaggedValue& r) { SetReal(r, DedovUGC_SubmitItemUpdate(Item(a[0]), Text(a[1]))); }},
    {"dedov_ugc_get_item_update_progress", "ir", Answer::Real,
     [](const CTaggedValue* a, CTaggedValue& r) { SetReal(r, DedovUGC_GetItemUpdateProgress(Item(a[0]), Whole(a[1]))); }},
    {"dedov_ugc_subscribe_item", "i", Answer::Real,
     [](const CTaggedValue* a, CTaggedValue& r) { SetReal(r, DedovUGC_SubscribeItem(Item(a[0]))); }},
    {"dedov_ugc_unsubscribe_item", "i", Answer::Real,
     [](const CTaggedValue* a, CTaggedValue& r) { SetReal(r, DedovUGC_UnsubscribeItem(Item(a[0]))); }},
    {"dedov_ugc_num_subscribed_items", "", Answer::Real,
     [](const CTaggedValue*, CTaggedValue& r) { SetReal(r, DedovUGC_NumSubscribedItems()); }},
    {"dedov_ugc_get_subscribed_items", "r", Answer::Real,
     [](const CTaggedValue* a, CTaggedValue& r) { SetReal(r, DedovUGC_GetSubscribedItems(Whole(a[0]))); }},
    {"dedov_ugc_get_item_install_info", "ir", Answer::Real,
     [](const CTaggedValue* a, CTaggedValue& r) { SetReal(r, DedovUGC_GetItemInstallInfo(Item(a[0]), Whole(a[1]))); }},
    {"dedov_ugc_get_item_update_info", "ir", Answer::Real,
     [](const CTaggedValue* a, CTaggedValue& r) { SetReal(r, DedovUGC_GetItemUpdateInfo(Item(a[0]), Whole(a[1]))); }},
    {"dedov_ugc_request_item_details", "ir", Answer::Real,
     [](const CTaggedValue* a, CTaggedValue& r) { SetReal(r, DedovUGC_RequestItemDetails(Item(a[0]), Whole(a[1]))); }},
    {"dedov_ugc_create_query_user", "rrrr", Answer::Int64,
     [](const CTaggedValue* a, CTaggedValue& r) {
         SetInt64(r, DedovUGC_CreateQueryUser(Whole(a[0]), Whole(a[1]), Whole(a[2]), Whole(a[3])));
     }},
    // The built-in takes list type, match type, sort order, page, then the account and applications.
    {"dedov_ugc_create_query_user_ex", "rrrrrrr", Answer::Int64,
     [](const CTaggedValue* a, CTaggedValue& r) {
         // The store function wants the account first and the page last, so the arguments are
         // reordered: a[4] moves to the front and a[3] to the end. Mind this when changing either
         // side, as most of these are plain integers and a swap would still compile.
         SetInt64(r, DedovUGC_CreateQueryUserEx(App(a[4]), Whole(a[0]), Whole(a[1]), Whole(a[2]), App(a[5]), App(a[6]),
                                                Whole(a[3])));
     }},
    {"dedov_ugc_create_query_all", "rrr", Answer::Int64,
     [](const CTaggedValue* a, CTaggedValue& r) { SetInt64(r, DedovUGC_CreateQueryAll(Whole(a[0]), Whole(a[1]), Whole(a[2]))); }},
    // Query type, match type, page, then the applications.
    {"dedov_ugc_create_query_all_ex", "rrrrr", Answer::Int64,
     [](const CTaggedValue* a, CTaggedValue& r) {
         // Here too the page, a[2], moves behind the two applications a[3] and a[4].
         SetInt64(r, DedovUGC_CreateQueryAllEx(Whole(a[0]), Whole(a[1]), App(a[3]), App(a[4]), Whole(a[2])));
     }},
    {"dedov_ugc_query_set_cloud_filename_filter", "is", Answer::Real,
     [](const CTaggedValue* a, CTaggedValue& r) {
         // The member pointer picks the setter that the shared helper calls on the query. Four
         // rows share the text helper, three the flag helper and two the number helper, so a new
         // filter with a matching signature needs only a row.
         SetReal(r, DedovUGC_QuerySetText(Item(a[0]), &IDedovUGC::SetCloudFileNameFilter, Text(a[1])));
     }},
    {"dedov_ugc_query_set_match_any_tag", "ir", Answer::Real,
     [](const CTaggedValue* a, CTaggedValue& r) {
         // The value is rounded before the test, so 0.4 counts as false here, while the flag rows
         // below compare the real itself and take 0.4 as true.
         SetReal(r, DedovUGC_QuerySetFlag(Item(a[0]), &IDedovUGC::SetMatchAnyTag, Whole(a[1]) != 0));
     }},
    {"dedov_ugc_query_set_search_text", "is", Answer::Real,
     [](const CTaggedValue* a, CTaggedValue& r) {
         SetReal(r, DedovUGC_QuerySetText(Item(a[0]), &IDedovUGC::SetSearchText, Text(a[1])));
     }},
    {"dedov_ugc_query_set_ranked_by_trend_days", "ir", Answer::Real,
     [](const CTaggedValue* a, CTaggedValue& r) {
         // App serves only as the conversion to uint32_t; the argument is a number of days, so 7
         // is passed as 7.
         SetReal(r, DedovUGC_QuerySetNumber(Item(a[0]), &IDedovUGC::SetRankedByTrendDays, App(a[1])));
     }},
    {"dedov_ugc_query_add_required_tag", "is", Answer::Real,
     [](const CTaggedValue* a, CTaggedValue& r) {
         SetReal(r, DedovUGC_QuerySetText(Item(a[0]), &IDedovUGC::AddRequiredTag, Text(a[1])));
     }},
    {"dedov_ugc_query_add_excluded_tag", "is", Answer::Real,
     [](const CTaggedValue* a, CTaggedValue& r) {
         SetReal(r, DedovUGC_QuerySetText(Item(a[0]), &IDedovUGC::AddExcludedTag, Text(a[1])));
     }},
    {"dedov_ugc_query_set_return_long_description", "ir", Answer::Real,
     [](const CTaggedValue* a, CTaggedValue& r) {
         // Any value other than exactly 0.0 switches the flag on, fractions and negative numbers
         // included.
         SetReal(r, DedovUGC_QuerySetFlag(Item(a[0]), &IDedovUGC::SetReturnLongDescription, a[1].real != 0.0));
     }},
    {"dedov_ugc_query_set_return_total_only", "ir", Answer::Real,
     [](const CTaggedValue* a, CTaggedValue& r) {
         SetReal(r, DedovUGC_QuerySetFlag(Item(a[0]), &IDedovUGC::SetReturnTotalOnly, a[1].real != 0.0));
     }},
    {"dedov_ugc_query_set_allow_cached_response", "ir", Answer::Real,
     [](const CTaggedValue* a, CTaggedValue& r) {
         // Despite its name this is not an on or off flag: the number itself is passed on, rounded
         // to uint32_t.
         SetReal(r, DedovUGC_QuerySetNumber(Item(a[0]), &IDedovUGC::SetAllowCachedResponse, App(a[1])));
     }},
    {"dedov_ugc_send_query", "i", Answer::Real,
     [](const CTaggedValue* a, CTaggedValue& r) { SetReal(r, DedovUGC_SendQuery(Item(a[0]))); }},
};

// Taken from the table itself, so the number of registered instances follows each added or removed
// row.
constexpr size_t kDedovBuiltinCount = sizeof kDedovBuiltins / sizeof kDedovBuiltins[0];

// The registered function signature has no room for a row pointer, so the row index is compiled
// into the function and each row gets its own instance.
template <size_t Row>
void F_Dedov(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    const DedovBuiltin& row = kDedovBuiltins[Row];
    // Must come before the checks, since both of them return without touching the result again.
    SetDefault(result, row.answer);
    // Checked before the state of Dedov, so a call with wrong arguments is caught even on a
    // machine where Dedov is not running.
    if (!ArgumentsMatch(row.kinds, argc, args)) return;
    if (!Dedov_IsInitialised() || row.operation == nullptr) return;
    row.operation(args, result);
}

// Kept out of the table because F_Dedov would answer -1 while Dedov is not running, which is just
// the case where this built-in has to answer 0.
void F_DedovInitialised(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t, CTaggedValue*) {
    TaggedValue_SetReal(&result, Dedov_IsInitialised() ? 1.0 : 0.0);
}

// The fold over the comma operator expands to one registration for each index, in table order:
// F_Dedov<0> with the first row's name, F_Dedov<1> with the second, and so on.
template <size_t... Rows>
void RegisterRows(std::index_sequence<Rows...>) {
    (Code_Function_Register(kDedovBuiltins[Rows].name, &F_Dedov<Rows>,
                            static_cast<int32_t>(std::char_traits<char>::length(kDedovBuiltins[Rows].kinds))),
     ...);
}

}  // namespace

// The built-ins are registered whether or not Dedov starts, so their names exist in either case;
// F_Dedov tests the state again at each call.
void InitDedovFunctions() {
    Dedov_Init();
    Code_Function_Register("dedov_initialised", &F_DedovInitialised, 0);
    RegisterRows(std::make_index_sequence<kDedovBuiltinCount>{});
}
