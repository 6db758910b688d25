#include "code/Constants.h"

#include "code/EventNumbers.h"
#include "code/Script.h"
#include "code/ServiceConstants.h"
#include "core/Console.h"
#include "core/GrowableArray.h"

#include <array>
#include <cstring>
#include <numbers>
#include <string>

namespace {

// The built-in constants in registration order.
constexpr RealConstant kBuiltinConstants[] = {
    // Instance targets
    {"self", -1},
    {"other", -2},
    {"all", -3},
    {"noone", -4},
    {"global", -5},
    {"local", -7},
    // Basic values
    {"true", 1},
    {"false", 0},
    {"pi", static_cast<double>(std::numbers::pi_v<float>)},
    // Primitive kinds
    {"pr_pointlist", 1},
    {"pr_linelist", 2},
    {"pr_linestrip", 3},
    {"pr_trianglelist", 4},
    {"pr_trianglestrip", 5},
    {"pr_trianglefan", 6},
    // Colours (blue in the high byte, red in the low byte)
    {"c_aqua", 16776960},
    {"c_black", 0},
    {"c_blue", 16711680},
    {"c_dkgray", 4210752},
    {"c_fuchsia", 16711935},
    {"c_gray", 8421504},
    {"c_green", 32768},
    {"c_lime", 65280},
    {"c_ltgray", 12632256},
    {"c_maroon", 128},
    {"c_navy", 8388608},
    {"c_olive", 32896},
    {"c_purple", 8388736},
    {"c_red", 255},
    {"c_silver", 12632256},
    {"c_teal", 8421376},
    {"c_white", 16777215},
    {"c_yellow", 65535},
    {"c_orange", 4235519},
    // Blend modes and blend factors
    {"bm_normal", 0},
    {"bm_add", 1},
    {"bm_max", 2},
    {"bm_subtract", 3},
    {"bm_zero", 1},
    {"bm_one", 2},
    {"bm_src_color", 3},
    {"bm_src_colour", 3},
    {"bm_inv_src_color", 4},
    {"bm_inv_src_colour", 4},
    {"bm_src_alpha", 5},
    {"bm_inv_src_alpha", 6},
    {"bm_dest_alpha", 7},
    {"bm_inv_dest_alpha", 8},
    {"bm_dest_color", 9},
    {"bm_dest_colour", 9},
    {"bm_inv_dest_colour", 10},
    {"bm_src_alpha_sat", 11},
    // Sound effects (bit flags)
    {"se_none", 0},
    {"se_chorus", 1},
    {"se_echo", 2},
    {"se_flanger", 4},
    {"se_gargle", 8},
    {"se_reverb", 16},
    {"se_compressor", 32},
    {"se_equalizer", 64},
    // Text alignment
    {"fa_left", 0},
    {"fa_center", 1},
    {"fa_right", 2},
    {"fa_top", 0},
    {"fa_middle", 1},
    {"fa_bottom", 2},
    // Mouse buttons
    {"mb_any", -1},
    {"mb_none", 0},
    {"mb_left", 1},
    {"mb_right", 2},
    {"mb_middle", 3},
    // Keys (Windows virtual-key codes)
    {"vk_nokey", 0},
    {"vk_anykey", 1},
    {"vk_enter", 13},
    {"vk_return", 13},
    {"vk_shift", 16},
    {"vk_control", 17},
    {"vk_alt", 18},
    {"vk_escape", 27},
    {"vk_space", 32},
    {"vk_backspace", 8},
    {"vk_tab", 9},
    {"vk_pause", 19},
    {"vk_printscreen", 44},
    {"vk_left", 37},
    {"vk_right", 39},
    {"vk_up", 38},
    {"vk_down", 40},
    {"vk_home", 36},
    {"vk_end", 35},
    {"vk_delete", 46},
    {"vk_insert", 45},
    {"vk_pageup", 33},
    {"vk_pagedown", 34},
    {"vk_f1", 112},
    {"vk_f2", 113},
    {"vk_f3", 114},
    {"vk_f4", 115},
    {"vk_f5", 116},
    {"vk_f6", 117},
    {"vk_f7", 118},
    {"vk_f8", 119},
    {"vk_f9", 120},
    {"vk_f10", 121},
    {"vk_f11", 122},
    {"vk_f12", 123},
    {"vk_numpad0", 96},
    {"vk_numpad1", 97},
    {"vk_numpad2", 98},
    {"vk_numpad3", 99},
    {"vk_numpad4", 100},
    {"vk_numpad5", 101},
    {"vk_numpad6", 102},
    {"vk_numpad7", 103},
    {"vk_numpad8", 104},
    {"vk_numpad9", 105},
    {"vk_divide", 111},
    {"vk_multiply", 106},
    {"vk_subtract", 109},
    {"vk_add", 107},
    {"vk_decimal", 110},
    {"vk_lshift", 160},
    {"vk_lcontrol", 162},
    {"vk_lalt", 164},
    {"vk_rshift", 161},
    {"vk_rcontrol", 163},
    {"vk_ralt", 165},
    // Gamepad buttons and axes
    {"gp_face1", 32769},
    {"gp_face2", 32770},
    {"gp_face3", 32771},
    {"gp_face4", 32772},
    {"gp_shoulderl", 32773},
    {"gp_shoulderr", 32774},
    {"gp_shoulderlb", 32775},
    {"gp_shoulderrb", 32776},
    {"gp_select", 32777},
    {"gp_start", 32778},
    {"gp_stickl", 32779},
    {"gp_stickr", 32780},
    {"gp_padu", 32781},
    {"gp_padd", 32782},
    {"gp_padl", 32783},
    {"gp_padr", 32784},
    {"gp_axislh", 32785},
    {"gp_axislv", 32786},
    {"gp_axisrh", 32787},
    {"gp_axisrv", 32788},
    // Event types
    {"ev_create", ev_create},
    {"ev_destroy", ev_destroy},
    {"ev_step", ev_step},
    {"ev_alarm", ev_alarm},
    {"ev_keyboard", ev_keyboard},
    {"ev_mouse", ev_mouse},
    {"ev_collision", ev_collision},
    {"ev_other", ev_other},
    {"ev_draw", ev_draw},
    {"ev_keypress", ev_keypress},
    {"ev_keyrelease", ev_keyrelease},
    // Mouse event numbers
    {"ev_left_button", 0},
    {"ev_right_button", 1},
    {"ev_middle_button", 2},
    {"ev_no_button", kMouseNoButton},
    {"ev_left_press", kMouseFirstPressed},
    {"ev_right_press", 5},
    {"ev_middle_press", 6},
    {"ev_left_release", kMouseFirstReleased},
    {"ev_right_release", 8},
    {"ev_middle_release", 9},
    {"ev_mouse_enter", kMouseEnter},
    {"ev_mouse_leave", kMouseLeave},
    {"ev_global_press", kMouseGlobalPress},
    {"ev_global_release", kMouseGlobalRelease},
    {"ev_joystick1_left", 16},
    {"ev_joystick1_right", 17},
    {"ev_joystick1_up", 18},
    {"ev_joystick1_down", 19},
    {"ev_joystick1_button1", 21},
    {"ev_joystick1_button2", 22},
    {"ev_joystick1_button3", 23},
    {"ev_joystick1_button4", 24},
    {"ev_joystick1_button5", 25},
    {"ev_joystick1_button6", 26},
    {"ev_joystick1_button7", 27},
    {"ev_joystick1_button8", 28},
    {"ev_joystick2_left", 31},
    {"ev_joystick2_right", 32},
    {"ev_joystick2_up", 33},
    {"ev_joystick2_down", 34},
    {"ev_joystick2_button1", 36},
    {"ev_joystick2_button2", 37},
    {"ev_joystick2_button3", 38},
    {"ev_joystick2_button4", 39},
    {"ev_joystick2_button5", 40},
    {"ev_joystick2_button6", 41},
    {"ev_joystick2_button7", 42},
    {"ev_joystick2_button8", 43},
    {"ev_global_left_button", kMouseGlobalFirstButton},
    {"ev_global_right_button", 51},
    {"ev_global_middle_button", 52},
    {"ev_global_left_press", kMouseGlobalFirstPressed},
    {"ev_global_right_press", 54},
    {"ev_global_middle_press", 55},
    {"ev_global_left_release", kMouseGlobalFirstReleased},
    {"ev_global_right_release", 57},
    {"ev_global_middle_release", 58},
    {"ev_mouse_wheel_up", kMouseWheelUp},
    {"ev_mouse_wheel_down", kMouseWheelDown},
    // Other event numbers
    {"ev_outside", kOtherOutsideRoom},
    {"ev_boundary", kOtherIntersectBoundary},
    {"ev_game_start", kOtherGameStart},
    {"ev_game_end", kOtherGameEnd},
    {"ev_room_start", kOtherRoomStart},
    {"ev_room_end", kOtherRoomEnd},
    {"ev_no_more_lives", kOtherNoMoreLives},
    {"ev_animation_end", kOtherAnimationEnd},
    {"ev_end_of_path", kOtherEndOfPath},
    {"ev_no_more_health", kOtherNoMoreHealth},
    {"ev_user0", kOtherFirstUser},
    {"ev_user1", 11},
    {"ev_user2", 12},
    {"ev_user3", 13},
    {"ev_user4", 14},
    {"ev_user5", 15},
    {"ev_user6", 16},
    {"ev_user7", 17},
    {"ev_user8", 18},
    {"ev_user9", 19},
    {"ev_user10", 20},
    {"ev_user11", 21},
    {"ev_user12", 22},
    {"ev_user13", 23},
    {"ev_user14", 24},
    {"ev_user15", 25},
    {"ev_close_button", 30},
    // Step event numbers and the GUI draw number
    {"ev_step_normal", kStepNormal},
    {"ev_step_begin", kStepBegin},
    {"ev_step_end", kStepEnd},
    {"ev_gui", kDrawGui},
    // Value and DLL calling types
    {"ty_real", 0},
    {"ty_string", 1},
    {"dll_cdecl", 0},
    {"dll_stdcall", 1},
    // File attributes (bit flags)
    {"fa_readonly", 1},
    {"fa_hidden", 2},
    {"fa_sysfile", 4},
    {"fa_volumeid", 8},
    {"fa_directory", 16},
    {"fa_archive", 32},
    // Cursors
    {"cr_default", 0},
    {"cr_none", -1},
    {"cr_arrow", -2},
    {"cr_cross", -3},
    {"cr_beam", -4},
    {"cr_size_nesw", -6},
    {"cr_size_ns", -7},
    {"cr_size_nwse", -8},
    {"cr_size_we", -9},
    {"cr_uparrow", -10},
    {"cr_hourglass", -11},
    {"cr_drag", -12},
    {"cr_nodrop", -13},
    {"cr_hsplit", -14},
    {"cr_vsplit", -15},
    {"cr_multidrag", -16},
    {"cr_sqlwait", -17},
    {"cr_no", -18},
    {"cr_appstart", -19},
    {"cr_help", -20},
    {"cr_handpoint", -21},
    {"cr_size_all", -22},
    // Particle shapes
    {"pt_shape_pixel", 0},
    {"pt_shape_disk", 1},
    {"pt_shape_square", 2},
    {"pt_shape_line", 3},
    {"pt_shape_star", 4},
    {"pt_shape_circle", 5},
    {"pt_shape_ring", 6},
    {"pt_shape_sphere", 7},
    {"pt_shape_flare", 8},
    {"pt_shape_spark", 9},
    {"pt_shape_explosion", 10},
    {"pt_shape_cloud", 11},
    {"pt_shape_smoke", 12},
    {"pt_shape_snow", 13},
    // Particle emitter distributions, shapes, forces, deflector kinds and changer kinds
    {"ps_distr_linear", 0},
    {"ps_distr_gaussian", 1},
    {"ps_distr_invgaussian", 2},
    {"ps_shape_rectangle", 0},
    {"ps_shape_ellipse", 1},
    {"ps_shape_diamond", 2},
    {"ps_shape_line", 3},
    {"ps_force_constant", 0},
    {"ps_force_linear", 1},
    {"ps_force_quadratic", 2},
    {"ps_deflect_vertical", 0},
    {"ps_deflect_horizontal", 1},
    {"ps_change_all", 0},
    {"ps_change_shape", 1},
    {"ps_change_motion", 2},
    // Effects
    {"ef_explosion", 0},
    {"ef_ring", 1},
    {"ef_ellipse", 2},
    {"ef_firework", 3},
    {"ef_smoke", 4},
    {"ef_smokeup", 5},
    {"ef_star", 6},
    {"ef_spark", 7},
    {"ef_flare", 8},
    {"ef_cloud", 9},
    {"ef_rain", 10},
    {"ef_snow", 11},
    // Display orientation
    {"display_landscape", 0},
    {"display_portrait", 1},
    {"display_landscape_flipped", 2},
    {"display_portrait_flipped", 3},
    // Physics joint values
    {"phy_joint_anchor_1_x", 0},
    {"phy_joint_anchor_1_y", 1},
    {"phy_joint_anchor_2_x", 2},
    {"phy_joint_anchor_2_y", 3},
    {"phy_joint_reaction_force_x", 4},
    {"phy_joint_reaction_force_y", 5},
    {"phy_joint_reaction_torque", 6},
    {"phy_joint_angle", 8},
    {"phy_joint_motor_speed", 7},
    {"phy_joint_motor_torque", 9},
    {"phy_joint_max_motor_torque", 10},
    {"phy_joint_translation", 11},
    {"phy_joint_speed", 12},
    {"phy_joint_motor_force", 13},
    {"phy_joint_max_motor_force", 14},
    {"phy_joint_length_1", 15},
    {"phy_joint_length_2", 16},
    {"phy_joint_damping_ratio", 17},
    {"phy_joint_frequency", 18},
    // Physics debug rendering (bit flags)
    {"phy_debug_render_shapes", 1},
    {"phy_debug_render_joints", 2},
    {"phy_debug_render_coms", 4},
    {"phy_debug_render_aabb", 8},
    {"phy_debug_render_obb", 16},
    {"phy_debug_render_core_shapes", 32},
    {"phy_debug_render_collision_pairs", 64},
    // Audio falloff models
    {"audio_falloff_none", 0},
    {"audio_falloff_inverse_distance", 1},
    {"audio_falloff_inverse_distance_clamped", 2},
    {"audio_falloff_linear_distance", 3},
    {"audio_falloff_linear_distance_clamped", 4},
    {"audio_falloff_exponent_distance", 5},
    {"audio_falloff_exponent_distance_clamped", 6},
    // Audio system and channel kinds
    {"audio_old_system", 0},
    {"audio_new_system", 1},
    {"audio_mono", 0},
    {"audio_stereo", 1},
    {"audio_3d", 2},
    // Overlay pages
    {"ov_friends", 0},
    {"ov_community", 1},
    {"ov_players", 2},
    {"ov_settings", 3},
    {"ov_gamegroup", 4},
    {"ov_achievements", 5},
    // Leaderboard sort and display kinds
    {"lb_sort_none", 0},
    {"lb_sort_ascending", 1},
    {"lb_sort_descending", 2},
    {"lb_disp_none", 0},
    {"lb_disp_numeric", 1},
    {"lb_disp_time_sec", 2},
    {"lb_disp_time_ms", 3},
    // Workshop content constants
    {"ugc_result_success", 1},
    {"ugc_filetype_community", 0},
    {"ugc_filetype_microtrans", 1},
    {"ugc_visiblity_public", 0},
    {"ugc_visiblity_friends_only", 1},
    {"ugc_visiblity_private", 2},
    {"ugc_query_RankedByVote", 0},
    {"ugc_query_RankedByPublicationDate", 1},
    {"ugc_query_AcceptedForGameRankedByAcceptanceDate", 2},
    {"ugc_query_RankedByTrend", 3},
    {"ugc_query_FavoritedByFriendsRankedByPublicationDate", 4},
    {"ugc_query_CreatedByFriendsRankedByPublicationDate", 5},
    {"ugc_query_RankedByNumTimesReported", 6},
    {"ugc_query_CreatedByFollowedUsersRankedByPublicationDate", 7},
    {"ugc_query_NotYetRated", 8},
    {"ugc_query_RankedByTotalVotesAsc", 9},
    {"ugc_query_RankedByVotesUp", 10},
    {"ugc_query_RankedByTextSearch", 11},
    {"ugc_sortorder_CreationOrderDesc", 0},
    {"ugc_sortorder_CreationOrderAsc", 1},
    {"ugc_sortorder_TitleAsc", 2},
    {"ugc_sortorder_LastUpdatedDesc", 3},
    {"ugc_sortorder_SubscriptionDateDesc", 4},
    {"ugc_sortorder_VoteScoreDesc", 5},
    {"ugc_sortorder_ForModeration", 6},
    {"ugc_list_Published", 0},
    {"ugc_list_VotedOn", 1},
    {"ugc_list_VotedUp", 2},
    {"ugc_list_VotedDown", 3},
    {"ugc_list_WillVoteLater", 4},
    {"ugc_list_Favorited", 5},
    {"ugc_list_Subscribed", 6},
    {"ugc_list_UsedOrPlayed", 7},
    {"ugc_list_Followed", 8},
    {"ugc_match_Items", 0},
    {"ugc_match_Items_Mtx", 1},
    {"ugc_match_Items_ReadyToUse", 2},
    {"ugc_match_Collections", 3},
    {"ugc_match_Artwork", 4},
    {"ugc_match_Videos", 5},
    {"ugc_match_Screenshots", 6},
    {"ugc_match_AllGuides", 7},
    {"ugc_match_WebGuides", 8},
    {"ugc_match_IntegratedGuides", 9},
    {"ugc_match_UsableInGame", 10},
    {"ugc_match_ControllerBindings", 11},
    // Time zones
    {"timezone_local", 0},
    {"timezone_utc", 1},
};
static_assert(std::size(kBuiltinConstants) == 414);

// Two parallel arrays in registration order: owned names (null allowed) and values.
constinit cARRAY_MEMORY<char> g_names;
constinit cARRAY_STRUCTURE<CTaggedValue> g_values;

constinit std::array<ResourceNameResolver, kResourceNameKindCount> g_resolvers = [] {
    std::array<ResourceNameResolver, kResourceNameKindCount> resolvers{};
    resolvers[static_cast<size_t>(ResourceNameKind::Script)] = &Script_FindByName;
    return resolvers;
}();

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringAsciiCase(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (AsciiLower(*a) != AsciiLower(*b)) return false;
    return *a == *b;
}

// Bytes below 33 (read unsigned) are removed at both ends.
std::string TrimmedName(const char* text) {
    if (text == nullptr) return {};
    const auto isBlank = [](char c) { return static_cast<unsigned char>(c) < 33; };
    const char* begin = text;
    const char* end = text + std::strlen(text);
    while (begin < end && isBlank(*begin)) ++begin;
    while (end > begin && isBlank(end[-1])) --end;
    return std::string(begin, end);
}

// The message box of an invalid constant name; until message boxes exist it
// goes to the error console.
void ShowInvalidNameMessage(const std::string& name) {
    const std::string message = "Constant name " + name + "  is not valid.";
    g_ErrorConsole->Output("%s\n", message.c_str());
}

template <class Matches>
int32_t FindNewest(Matches matches) {
    for (int32_t index = g_names.Count() - 1; index >= 0; --index) {
        const char* entryName = g_names.Get(index);
        if (entryName != nullptr && matches(entryName)) return index;
    }
    return -1;
}

int32_t ResolveResourceIndex(const char* name) {
    for (ResourceNameResolver resolver : g_resolvers) {
        if (resolver == nullptr) continue;
        const int32_t index = resolver(name);
        if (index >= 0) return index;
    }
    return -1;
}

}  // namespace

void Code_Constant_Add(const char* name, const CTaggedValue* value) {
    // Copied before the arrays grow: the value may be an entry of the table.
    CTaggedValue copy = TaggedValue_Real(0);
    TaggedValue_Copy(&copy, value);
    g_names.Add(VM_CopyString(name));
    g_values.Add(copy);
}

void Code_Constant_AddReal(const char* name, double value) {
    const CTaggedValue real = TaggedValue_Real(value);
    Code_Constant_Add(name, &real);
}

void Code_Constant_AddReals(std::span<const RealConstant> constants) {
    for (const RealConstant& constant : constants) Code_Constant_AddReal(constant.name, constant.value);
}

bool Code_Constant_IsValidName(const char* name) {
    if (name == nullptr || !(IsAsciiLetter(name[0]) || name[0] == '_')) return false;
    for (const char* at = name + 1; *at != '\0'; ++at)
        if (!(IsAsciiLetter(*at) || IsAsciiDigit(*at) || *at == '_')) return false;
    return true;
}

CTaggedValue* Code_Constant_Lookup(const char* name) {
    if (name == nullptr) return nullptr;
    const int32_t index = FindNewest([name](const char* entry) { return EqualIgnoringAsciiCase(entry, name); });
    return index >= 0 ? g_values.Get(index) : nullptr;
}

bool Code_Constant_Resolve(const char* name, CTaggedValue* out) {
    TaggedValue_SetReal(out, 0);
    if (name == nullptr) return false;
    const int32_t resource = ResolveResourceIndex(name);
    if (resource >= 0) {
        TaggedValue_SetReal(out, resource);
        return true;
    }
    const int32_t index = FindNewest([name](const char* entry) { return std::strcmp(entry, name) == 0; });
    if (index < 0) return false;
    TaggedValue_Copy(out, g_values.Get(index));
    return true;
}

bool Code_Constant_DefineFromText(const char* nameText, const char* valueText) {
    const std::string name = TrimmedName(nameText);
    if (!Code_Constant_IsValidName(name.c_str())) {
        ShowInvalidNameMessage(name);
        return false;
    }
    // The value text is not evaluated: a game constant is 0.
    Code_Constant_AddReal(name.c_str(), 0);
    return true;
}

bool Code_Constant_Prepare(std::span<const GameConstantText> constants) {
    for (const GameConstantText& constant : constants)
        if (!Code_Constant_DefineFromText(constant.name, constant.valueText)) return false;
    return true;
}

void Code_Constant_RegisterAll() {
    Code_Constant_AddReals(kBuiltinConstants);
    InitServiceConstants();
}

void Code_Constant_FreeAll() {
    for (int32_t index = 0; index < g_values.Count(); ++index) TaggedValue_Release(g_values.Get(index));
    g_values.SetLength(0);
    g_names.SetLength(0);
}

int32_t Code_Constant_Count() { return g_values.Count(); }

const char* Code_Constant_NameAt(int32_t index) { return g_names.Get(index); }

const CTaggedValue* Code_Constant_ValueAt(int32_t index) { return g_values.Get(index); }

int32_t Code_Constant_BuiltinCount() { return static_cast<int32_t>(std::size(kBuiltinConstants)); }

void Code_Constant_SetResolver(ResourceNameKind kind, ResourceNameResolver resolver) {
    const auto slot = static_cast<size_t>(kind);
    if (slot < g_resolvers.size()) g_resolvers[slot] = resolver;
}
