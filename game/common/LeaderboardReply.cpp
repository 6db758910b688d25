// The leaderboard request and reply shared by MainMenu and HighScores.
#include "common/LeaderboardReply.h"

namespace fwl {

namespace {

constexpr const char* kBoard = "trvscores";
constexpr int kFirstRank = 1;
constexpr int kLastRank = 10;

}  // namespace

// The checks run in order and a refusal returns before anything is written, so `score_get` keeps
// its earlier value.
bool RequestGlobalScores(const Unit& me) {
    if (Global(global::steamapi) != 1) return false;
    if (!(me.Call(fn::dedov_is_user_logged_on) > 0.5)) return false;
    Global(global::p_name) = me.Call(fn::dedov_get_persona_name);
    Global(global::u_id) = me.Call(fn::dedov_get_user_dedov_id);
    // The download finishes later; the id kept here is what lets TakeGlobalScores recognise its
    // own reply.
    me[slot::score_get] = me.Call(fn::dedov_download_scores, kBoard, kFirstRank, kLastRank);
    return true;
}

void TakeGlobalScores(const Unit& me) {
    const Value event = me.Get(var::async_load);
    const Value id = me.Call(fn::ds_map_find_value, event, "id");
    if (!(id == me[slot::score_get])) return;
    const Value decoded = me.Call(fn::json_decode, me.Call(fn::ds_map_find_value, event, "entries"));
    // json_decode puts a top level that is not an object under the key "default". The map it
    // returned must still be destroyed before leaving.
    if (me.Call(fn::ds_map_exists, decoded, "default") > 0.5) {
        me.Call(fn::ds_map_destroy, decoded);
        return;
    }
    const Value entries = me.Call(fn::ds_map_find_value, decoded, "entries");
    const int count = me.Call(fn::ds_list_size, entries).Int();
    Cell names = Global(global::dedov_name);
    Cell scores = Global(global::dedov_score);
    // Only the first `count` elements are overwritten, so a shorter reply leaves the later ones as
    // they were.
    for (int i = 0; i < count; ++i) {
        const Value entry = me.Call(fn::ds_list_find_value, entries, i);
        // Only letters survive in the name: "Ana_99" is stored as "Ana".
        names.Element(i) = me.Call(fn::string_letters, me.Call(fn::ds_map_find_value, entry, "name"));
        scores.Element(i) = me.Call(fn::ds_map_find_value, entry, "score");
        // Data structures are not freed by themselves, so the entry goes once both fields are
        // copied, then the list, then the decoded map.
        me.Call(fn::ds_map_destroy, entry);
    }
    me.Call(fn::ds_list_destroy, entries);
    me.Call(fn::ds_map_destroy, decoded);
}

}  // namespace fwl
