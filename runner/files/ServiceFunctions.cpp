#include "files/ServiceFunctions.h"

#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "code/ArgReaders.h"
#include "code/BuiltinFunctions.h"
#include "code/BuiltinVariableTable.h"
#include "code/RuntimeError.h"
#include "core/Console.h"
#include "core/GameFiles.h"
#include "core/MemoryManager.h"
#include "core/TaggedValue.h"
#include "core/Timer.h"
#include "ds/AsyncRequests.h"
#include "ds/DsResultMaps.h"
#include "files/AchievementCache.h"
#include "files/internal/PlatformServices.h"
#include "files/ProgramLaunch.h"
#include "files/ServiceState.h"
#include "platform/PlatformWindow.h"
#include "platform/WindowState.h"

namespace {

constexpr double kDefaultDpi = 96.0;
constexpr int32_t kGuiMaximiseArguments = 4;
constexpr int32_t kMaxAdvertisingSlot = 4;
constexpr int32_t kDeviceTypeNone = -1;

void Report(const char* text) { Code_Error_Report(text, false); }

bool IsString(int32_t argc, const CTaggedValue* args, int32_t index) {
    return index < argc && args[index].Kind() == KIND_STRING;
}

bool IsNumber(int32_t argc, const CTaggedValue* args, int32_t index) {
    return index < argc && Arg_NumberOf(args[index]).has_value();
}

double NumberOr(int32_t argc, const CTaggedValue* args, int32_t index, double fallback) {
    if (index >= argc) return fallback;
    return Arg_NumberOf(args[index]).value_or(fallback);
}

// The shape a service's arguments must have: one letter an argument, 'r' a
// number, 's' a text, 'a' either. A wrong count or kind is reported (not fatal).
template <char... Kinds>
bool ArgumentsFit(int32_t argc, const CTaggedValue* args) {
    constexpr char kinds[] = {Kinds..., '\0'};
    if (argc != static_cast<int32_t>(sizeof...(Kinds))) {
        Report("Illegal argument count");
        return false;
    }
    for (int32_t i = 0; i < argc; ++i) {
        const bool fits = kinds[i] == 'a' || (kinds[i] == 'r' && args[i].Kind() == KIND_REAL) ||
                          (kinds[i] == 's' && args[i].Kind() == KIND_STRING);
        if (!fits) {
            Report("Illegal argument type");
            return false;
        }
    }
    return true;
}

// Neutral answers of services this desktop does not have, after the checks.
template <char... Kinds>
RUNNER_BUILTIN(F_Zero) {
    TaggedValue_SetReal(&result, 0.0);
    ArgumentsFit<Kinds...>(argc, args);
}
template <char... Kinds>
RUNNER_BUILTIN(F_MinusOne) {
    TaggedValue_SetReal(&result, -1.0);
    ArgumentsFit<Kinds...>(argc, args);
}
template <char... Kinds>
RUNNER_BUILTIN(F_EmptyText) {
    TaggedValue_SetString(&result, "");
    ArgumentsFit<Kinds...>(argc, args);
}
// Any number of arguments.
RUNNER_BUILTIN(F_MinusOneAny) { TaggedValue_SetReal(&result, -1.0); }
RUNNER_BUILTIN(F_One) {
    TaggedValue_SetReal(&result, 1.0);
    ArgumentsFit<>(argc, args);
}

RUNNER_BUILTIN(F_AchievementAvailable) { TaggedValue_SetReal(&result, Service_State().loggedIn ? 1.0 : 0.0); }

RUNNER_BUILTIN(F_AchievementEvent) {
    g_ErrorConsole->Output("Calling F_Quilo_AchievementEvent\n");
    TaggedValue_SetReal(&result, 0.0);
}

RUNNER_BUILTIN(F_FacebookStatus) { TaggedValue_SetString(&result, "IDLE"); }

// Both arguments are texts; the request gets an id, and no result follows here.
RUNNER_BUILTIN(F_CloudStringSave) {
    TaggedValue_SetReal(&result, 0.0);
    if (!Function_CheckArgs(argc, args, 2, KIND_STRING, KIND_STRING)) return;
    TaggedValue_SetReal(&result, AsyncRequests_NextId());
}

RUNNER_BUILTIN(F_CloudFileSave) {
    TaggedValue_SetReal(&result, 0.0);
    if (!Function_CheckArgs(argc, args, 2, KIND_STRING, KIND_STRING)) return;
    int32_t size = 0;
    uint8_t* bytes = SavePathFileExists(args[0].str) ? SavePathLoadFile(args[0].str, &size)
                                                     : ReadPathLoadFile(args[0].str, &size);
    if (bytes == nullptr) {
        g_NormalConsole->Output("ERROR!!! :: Failed to open file: %s\n", args[0].str != nullptr ? args[0].str : "");
        return;
    }
    MemoryManager_FreeBlock(bytes);
    TaggedValue_SetReal(&result, AsyncRequests_NextId());
}

RUNNER_BUILTIN(F_CloudSynchronise) { TaggedValue_SetReal(&result, AsyncRequests_NextId()); }

RUNNER_BUILTIN(F_UrlOpen) {
    TaggedValue_SetReal(&result, 0.0);
    // The longer forms take their further arguments without looking at them.
    if (argc < 1 || args[0].Kind() != KIND_STRING) {
        Report("Illegal argument type");
        return;
    }
    if (args[0].str == nullptr) return;
    const UrlDecision decision = Url_Decide(args[0].str);
    if (decision.error != nullptr) {
        Report(decision.error);
        return;
    }
    ShellOpen(decision.target, nullptr, nullptr);
}

RUNNER_BUILTIN(F_UrlGetDomain) { TaggedValue_SetString(&result, "localhost"); }

RUNNER_BUILTIN(F_AdsMove) {
    TaggedValue_SetReal(&result, 0.0);
    if (!Function_CheckArgs(argc, args, 3, KIND_REAL, KIND_REAL, KIND_REAL)) return;
    if (args[0].real > kMaxAdvertisingSlot) Report("Illegal advertising slot number");
}

RUNNER_BUILTIN(F_LeaveRating) {
    TaggedValue_SetReal(&result, 0.0);
    Function_CheckArgs(argc, args, 4, KIND_STRING, KIND_STRING, KIND_STRING, KIND_STRING);
}

RUNNER_BUILTIN(F_GetTimer) { TaggedValue_SetReal(&result, static_cast<double>(Timer_GetMicroseconds())); }

RUNNER_BUILTIN(F_GetDevice) { TaggedValue_SetReal(&result, kDeviceTypeNone); }

RUNNER_BUILTIN(F_GetConfig) {
    const auto name = Service_Hooks().configurationName;
    const char* text = name != nullptr ? name() : nullptr;
    TaggedValue_SetString(&result, text != nullptr ? text : "");
}

void AddAdapterEntries(int32_t map, int32_t index, const DisplayAdapterInfo& adapter) {
    char key[64];
    const auto keyFor = [&](const char* field) {
        std::snprintf(key, sizeof key, "video_adapter_%d_%s", index, field);
        return key;
    };
    DsMapIndex_AddString(map, keyFor("name"), adapter.name.c_str());
    DsMapIndex_AddString(map, keyFor("device_name"), adapter.deviceName.c_str());
    DsMapIndex_AddDouble(map, keyFor("driver_version_high"), adapter.driverVersionHigh);
    DsMapIndex_AddDouble(map, keyFor("driver_version_low"), adapter.driverVersionLow);
    const uint8_t* d4 = adapter.identifierData4;
    char guid[40];
    std::snprintf(guid, sizeof guid, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(adapter.identifierData1), static_cast<unsigned>(adapter.identifierData2),
                  static_cast<unsigned>(adapter.identifierData3), d4[0], d4[1], d4[2], d4[3], d4[4], d4[5], d4[6],
                  d4[7]);
    DsMapIndex_AddString(map, keyFor("device_identifier"), guid);
}

// Adapters are asked for from 0 until the display has no more.
RUNNER_BUILTIN(F_OsGetInfo) {
    const int32_t map = DsMap_Create();
    const auto adapterAt = Service_DisplayInfoSource().adapter;
    DisplayAdapterInfo adapter;
    for (int32_t index = 0; adapterAt != nullptr && adapterAt(index, &adapter); ++index) {
        AddAdapterEntries(map, index, adapter);
        adapter = DisplayAdapterInfo{};
    }
    TaggedValue_SetReal(&result, map);
}

RUNNER_BUILTIN(F_OsGetLanguage) { TaggedValue_SetString(&result, Platform_UserLocale().language.c_str()); }
RUNNER_BUILTIN(F_OsGetRegion) { TaggedValue_SetString(&result, Platform_UserLocale().region.c_str()); }

struct DisplayDpi {
    double x = kDefaultDpi;
    double y = kDefaultDpi;
};

// A display that cannot tell its DPI (or tells nonsense) counts as 96.
DisplayDpi CurrentDisplayDpi() {
    DisplayDpi dpi;
    const auto query = Service_DisplayInfoSource().dpi;
    double x = 0.0, y = 0.0;
    if (query == nullptr || !query(&x, &y)) return dpi;
    if (x > 0.0) dpi.x = x;
    if (y > 0.0) dpi.y = y;
    return dpi;
}

RUNNER_BUILTIN(F_DpiX) { TaggedValue_SetReal(&result, CurrentDisplayDpi().x); }

RUNNER_BUILTIN(F_DpiY) { TaggedValue_SetReal(&result, CurrentDisplayDpi().y); }

void GuiLayerChanged() {
    if (Service_Hooks().guiLayerChanged != nullptr) Service_Hooks().guiLayerChanged();
}

RUNNER_BUILTIN(F_DisplaySetGuiSize) {
    GuiLayerState& gui = Service_State().gui;
    gui = GuiLayerState{};
    gui.width = static_cast<int32_t>(NumberOr(argc, args, 0, -1.0));
    gui.height = static_cast<int32_t>(NumberOr(argc, args, 1, -1.0));
    GuiLayerChanged();
    TaggedValue_SetReal(&result, 0.0);
}

// Registered with two arguments, and called with up to four: scales, then offsets.
RUNNER_BUILTIN(F_DisplaySetGuiMaximise) {
    GuiLayerState& gui = Service_State().gui;
    gui = GuiLayerState{};
    gui.maximise = true;
    float* const fields[] = {&gui.scaleX, &gui.scaleY, &gui.offsetX, &gui.offsetY};
    for (int32_t i = 0; i < 4 && i < argc; ++i) *fields[i] = static_cast<float>(NumberOr(argc, args, i, *fields[i]));
    GuiLayerChanged();
    TaggedValue_SetReal(&result, 0.0);
}

RUNNER_BUILTIN(F_DisplayGetGuiWidth) { TaggedValue_SetReal(&result, Gui_Width()); }
RUNNER_BUILTIN(F_DisplayGetGuiHeight) { TaggedValue_SetReal(&result, Gui_Height()); }

RUNNER_BUILTIN(F_OsIsPaused) { TaggedValue_SetReal(&result, Service_State().paused ? 1.0 : 0.0); }

RUNNER_BUILTIN(F_WindowHasFocus) { TaggedValue_SetReal(&result, g_SharedSection.focus != 0 ? 1.0 : 0.0); }

RUNNER_BUILTIN(F_OsIsNetworkConnected) { TaggedValue_SetReal(&result, Platform_NetworkConnected() ? 1.0 : 0.0); }

RUNNER_BUILTIN(F_AnalyticsEvent) { TaggedValue_SetString(&result, ""); }

// A name, then (string, number) pairs; a last argument without a partner is ignored.
RUNNER_BUILTIN(F_AnalyticsEventExt) {
    TaggedValue_SetString(&result, "");
    const int32_t pairs = (argc - 1) / 2;
    for (int32_t i = 0; i < pairs; ++i) {
        if (!IsString(argc, args, 1 + 2 * i) || !IsNumber(argc, args, 2 + 2 * i)) {
            Report("malformed analytics parameter must be string, number pair");
            return;
        }
    }
}

// The tile rows: each takes one text (a number for the count and the colours).
struct TileRow {
    const char* name;
    int32_t argCount;
    bool numeric;
    const char* usage;
};

constexpr TileRow kTileRows[] = {
    {"winphone_tile_title", 1, false, "title"},
    {"winphone_tile_count", 1, true, "count"},
    {"winphone_tile_back_title", 1, false, "title"},
    {"winphone_tile_back_content", 1, false, "content"},
    {"winphone_tile_back_content_wide", 1, false, "content"},
    {"winphone_tile_front_image", 1, false, "image"},
    {"winphone_tile_front_image_small", 1, false, "image"},
    {"winphone_tile_front_image_wide", 1, false, "image"},
    {"winphone_tile_back_image", 1, false, "image"},
    {"winphone_tile_back_image_wide", 1, false, "image"},
    {"winphone_tile_background_color", 1, true, "colour"},
    {"winphone_tile_background_colour", 1, true, "colour"},
    {"winphone_tile_icon_image", 1, false, "image"},
    {"winphone_tile_small_icon_image", 1, false, "image"},
    {"winphone_tile_wide_content", 2, false, "content, index"},
    {"winphone_tile_cycle_images", -1, false, "image, ..."},
    {"winphone_tile_small_background_image", 1, false, "image"},
};

const TileRow* TileRowOf(const char* name) {
    for (const TileRow& row : kTileRows)
        if (std::strcmp(row.name, name) == 0) return &row;
    return nullptr;
}

RUNNER_BUILTIN(F_WinphoneTile) {
    TaggedValue_SetReal(&result, 0.0);
    const TileRow* row = TileRowOf(Builtin_BeingCalledName());
    bool right = argc >= 1;
    if (row != nullptr && right) right = row->numeric ? IsNumber(argc, args, 0) : IsString(argc, args, 0);
    if (right || row == nullptr) {
        g_NormalConsole->Output("Windows Phone functionality not supported on this platform\n");
        return;
    }
    g_NormalConsole->Output("incorrect arguments to %s( %s )\n", row->name, row->usage);
}

RUNNER_BUILTIN(F_ImmersionPlayEffect) {
    TaggedValue_SetReal(&result, 0.0);
    if (argc < 1) Report("Too few arguments to immersion_play()");
}

RUNNER_BUILTIN(F_ReleaseMode) {
    TaggedValue_SetReal(&result, 0.0);
    if (argc != 1 || !IsNumber(argc, args, 0)) Report("Too few arguments to fwl_release_mode()");
    const bool checked = !(NumberOr(argc, args, 0, 0.0) > 0.5);
    if (Service_Hooks().setCheckedMode != nullptr) Service_Hooks().setCheckedMode(checked);
}

RUNNER_BUILTIN(F_ApplicationSurfaceDrawEnable) {
    TaggedValue_SetReal(&result, 0.0);
    if (argc != 1 || !IsNumber(argc, args, 0)) {
        Report("Illegal argument count");
        return;
    }
    Service_State().applicationSurface.drawEnabled = NumberOr(argc, args, 0, 0.0) > 0.5;
}

RUNNER_BUILTIN(F_ApplicationSurfaceEnable) {
    TaggedValue_SetReal(&result, 0.0);
    ApplicationSurfaceState& surface = Service_State().applicationSurface;
    if (surface.enabled) {
        surface.rememberedWidth = g_WindowDisplay.clientWidth;
        surface.rememberedHeight = g_WindowDisplay.clientHeight;
    }
    surface.enabled = NumberOr(argc, args, 0, 0.0) > 0.5;
}

RUNNER_BUILTIN(F_ApplicationSurfaceIsEnabled) {
    TaggedValue_SetReal(&result, Service_State().applicationSurface.enabled ? 1.0 : 0.0);
}

RUNNER_BUILTIN(F_ApplicationGetPosition) {
    AppSurfaceLayout layout;
    layout.surfaceEnabled = Service_State().applicationSurface.enabled;
    int32_t corners[4] = {0, 0, 0, 0};
    Window_GetAppSurfaceRect(layout, &corners[0], &corners[1], &corners[2], &corners[3]);
    TaggedValue_Release(&result);
    result = TaggedValue_Real(0.0);
    for (int32_t i = 3; i >= 0; --i) {
        const CTaggedValue cell = TaggedValue_Real(corners[i]);
        SharedArray_SetCell(&result, &cell, i);
    }
}

// The game file resolved for saving when the save area has it, else for reading
// when the game folder has it, else for saving.
bool ResolveGameFile(char* out, size_t capacity, const char* name) {
    if (SavePathFileExists(name)) return ResolveSavePath(out, capacity, name);
    if (ReadPathFileExists(name)) return ResolveReadPath(out, capacity, name);
    return ResolveSavePath(out, capacity, name);
}

RUNNER_BUILTIN(F_PlayerRun) {
    TaggedValue_SetReal(&result, 0.0);
    if (argc != 4) Report("Incorrect arguments to player_run()");
    if (!IsString(argc, args, 0)) return;
    char game[1024] = "";
    char saveFolder[1024] = "";
    if (!ResolveGameFile(game, sizeof game, args[0].str)) return;
    if (IsString(argc, args, 1) && !ResolveSavePath(saveFolder, sizeof saveFolder, args[1].str)) saveFolder[0] = '\0';
    const ServiceHooks& hooks = Service_Hooks();
    if (hooks.requestNextGame == nullptr) return;
    const char* current = hooks.currentGamePath != nullptr ? hooks.currentGamePath() : nullptr;
    hooks.requestNextGame(game, current, saveFolder);
}

RUNNER_BUILTIN(F_PlayerRestarted) {
    const auto restarted = Service_Hooks().restarted;
    TaggedValue_SetReal(&result, restarted != nullptr && restarted() ? 1.0 : 0.0);
}

RUNNER_BUILTIN(F_PlayerLaunchArgs) {
    const auto arguments = Service_Hooks().launchArguments;
    const char* text = arguments != nullptr ? arguments() : nullptr;
    TaggedValue_SetString(&result, text != nullptr ? text : "");
}

constexpr BuiltinRow kAchievementRows[] = {
    {"Quilo_LoginAchievements", &F_Zero<>, 0},
    {"Quilo_LogoutAchievements", &F_Zero<>, 0},
    {"Quilo_PostAchievement", &F_Zero<'s', 'r'>, 2},
    {"Quilo_PostScore", &F_Zero<'s', 'r'>, 2},
    {"Quilo_AchievementsAvailable", &F_AchievementAvailable, 0},
    {"achievement_available", &F_AchievementAvailable, 0},
    {"achievement_post_score", &F_Zero<'s', 'r'>, 2},
    {"achievement_post", &F_Zero<'s', 'r'>, 2},
    {"achievement_increment", &F_Zero<'s', 'r'>, 2},
    {"achievement_event", &F_AchievementEvent, 1},
    {"achievement_login", &F_Zero<>, 0},
    {"achievement_logout", &F_Zero<>, 0},
    {"achievement_reset", &F_Zero<>, 0},
    {"achievement_show_achievements", &F_Zero<>, 0},
    {"achievement_show", &F_Zero<'r', 'r'>, 2},
    {"achievement_show_leaderboards", &F_Zero<>, 0},
    {"achievement_load_friends", &F_Zero<>, 0},
    {"achievement_load_leaderboard", &F_Zero<'s', 'r', 'r', 'r'>, 4},
    {"achievement_get_pic", &F_Zero<'s'>, 1},
    {"achievement_get_info", &F_Zero<'s'>, 1},
    {"achievement_load_progress", &F_Zero<>, 0},
    {"achievement_send_challenge", &F_Zero<'s', 's', 'r', 'r', 's'>, 5},
    {"achievement_get_challenges", &F_Zero<>, 0},
    {"achievement_show_challenge_notifications", &F_Zero<'r', 'r', 'r'>, 3},
    {"cloud_file_save", &F_CloudFileSave, 2},
    {"cloud_string_save", &F_CloudStringSave, 2},
    {"cloud_synchronise", &F_CloudSynchronise, 0},
    {"Quilo_OpenURL", &F_UrlOpen, 1},
    {"Quilo_OpenURL_ext", &F_UrlOpen, 2},
    {"Quilo_OpenURL_full", &F_UrlOpen, 3},
    {"url_open", &F_UrlOpen, 1},
    {"url_open_ext", &F_UrlOpen, 2},
    {"url_open_full", &F_UrlOpen, 3},
    {"url_get_domain", &F_UrlGetDomain, 1},
    {"Quilo_EnableAds", &F_Zero<'r', 'r', 'r', 'r', 'r'>, 5},
    {"Quilo_DisableAds", &F_Zero<>, 0},
    {"Quilo_LeaveRating", &F_LeaveRating, 4},
    {"ads_enable", &F_Zero<'r', 'r', 'r'>, 3},
    {"ads_disable", &F_Zero<'r'>, 1},
    {"ads_event", &F_Zero<'s'>, 1},
    {"ads_event_preload", &F_Zero<'s'>, 1},
    {"ads_get_display_width", &F_Zero<'r'>, 1},
    {"ads_get_display_height", &F_Zero<'r'>, 1},
    {"ads_move", &F_AdsMove, 3},
    {"ads_interstitial_available", &F_Zero<>, 0},
    {"ads_interstitial_display", &F_Zero<>, 0},
    {"ads_engagement_available", &F_Zero<'a'>, 1},
    {"ads_engagement_launch", &F_Zero<'a'>, 1},
    {"ads_engagement_active", &F_Zero<'a'>, 1},
    {"ads_setup", &F_Zero<'a', 'a'>, 2},
    {"ads_set_reward_callback", &F_Zero<'a'>, 1},
    {"playhaven_add_notification_badge", &F_Zero<'r', 'r', 'r', 'r', 's'>, 5},
    {"playhaven_hide_notification_badge", &F_Zero<>, 0},
    {"playhaven_update_notification_badge", &F_Zero<>, 0},
    {"playhaven_position_notification_badge", &F_Zero<'r', 'r', 'r', 'r'>, 4},
    {"pocketchange_display_reward", &F_Zero<>, 0},
    {"pocketchange_display_shop", &F_Zero<>, 0},
    {"clickable_add", &F_Zero<'r', 'r', 'r', 's', 's', 's'>, 6},
    {"clickable_add_ext", &F_Zero<'r', 'r', 'r', 's', 's', 's', 'r', 'r'>, 8},
    {"clickable_change", &F_Zero<'r', 'r', 'r', 'r'>, 4},
    {"clickable_change_ext", &F_Zero<'r', 'r', 'r', 'r', 'r'>, 5},
    {"clickable_delete", &F_Zero<'r'>, 1},
    {"clickable_exists", &F_Zero<'r'>, 1},
    {"clickable_set_style", &F_Zero<'r', 'a'>, 2},
    {"shop_leave_rating", &F_LeaveRating, 4},
    {"Quilo_GetTimer", &F_GetTimer, 0},
    {"Quilo_GetPlatform", &F_Zero<>, 0},
    {"Quilo_GetDevice", &F_GetDevice, 0},
    {"Quilo_GetCPUDetails", &F_Zero<>, 0},
    {"Quilo_GetConfig", &F_GetConfig, 0},
    {"Quilo_GetSessionKey", &F_Zero<>, 0},
    {"get_timer", &F_GetTimer, 0},
    {"os_get_config", &F_GetConfig, 0},
    {"os_get_info", &F_OsGetInfo, 0},
    {"os_get_language", &F_OsGetLanguage, 0},
    {"os_get_region", &F_OsGetRegion, 0},
    {"code_is_compiled", &F_One, 0},
    {"display_get_dpi_x", &F_DpiX, 0},
    {"display_get_dpi_y", &F_DpiY, 0},
    {"display_set_gui_size", &F_DisplaySetGuiSize, 2},
    {"display_get_gui_width", &F_DisplayGetGuiWidth, 0},
    {"display_get_gui_height", &F_DisplayGetGuiHeight, 0},
    {"display_set_gui_maximise", &F_DisplaySetGuiMaximise, 2},
    {"Quilo_SelectPicture", &F_MinusOne<>, 0},
    {"Quilo_GetPictureSprite", &F_MinusOne<>, 0},
    {"device_ios_get_imagename", &F_MinusOne<>, 0},
    {"device_ios_get_image", &F_MinusOne<>, 0},
    {"Quilo_OF_StartDashboard", &F_Zero<>, 0},
    {"Quilo_OF_AddAchievement", &F_Zero<'a', 'a'>, 2},
    {"Quilo_OF_AddLeaderboard", &F_Zero<'a', 'a', 'a'>, 3},
    {"Quilo_OF_SendChallenge", &F_Zero<'a', 'a', 'a'>, 3},
    {"Quilo_OF_SendInvite", &F_Zero<'s'>, 1},
    {"Quilo_OF_SendSocial", &F_Zero<'s', 's', 's'>, 3},
    {"Quilo_OF_SetURL", &F_Zero<'s'>, 1},
    {"Quilo_OF_AcceptChallenge", &F_EmptyText<>, 0},
    {"Quilo_OF_IsOnline", &F_Zero<>, 0},
    {"Quilo_OF_SendChallengeResult", &F_Zero<'a', 'a'>, 2},
    {"openfeint_start", &F_Zero<>, 0},
    {"achievement_map_achievement", &F_Zero<'s', 's'>, 2},
    {"achievement_map_leaderboard", &F_Zero<'s', 's', 'a'>, 3},
    {"openfeint_send_challenge", &F_Zero<'a', 'a', 'a'>, 3},
    {"openfeint_send_invite", &F_Zero<'s'>, 1},
    {"openfeint_send_social", &F_Zero<'s', 's', 's'>, 3},
    {"openfeint_set_url", &F_Zero<'s'>, 1},
    {"openfeint_accept_challenge", &F_EmptyText<>, 0},
    {"achievement_login_status", &F_Zero<>, 0},
    {"openfeint_send_result", &F_Zero<'a', 'a'>, 2},
};

constexpr BuiltinRow kDeviceRows[] = {
    {"Quilo_GetTiltX", &F_Zero<>, 0},
    {"Quilo_GetTiltY", &F_Zero<>, 0},
    {"Quilo_GetTiltZ", &F_Zero<>, 0},
    {"Quilo_IsKeypadOpen", &F_Zero<>, 0},
};

constexpr BuiltinRow kTiltRows[] = {
    {"device_get_tilt_x", &F_Zero<>, 0},
    {"device_get_tilt_y", &F_Zero<>, 0},
    {"device_get_tilt_z", &F_Zero<>, 0},
    {"device_is_keypad_open", &F_Zero<>, 0},
    {"facebook_init", &F_Zero<>, 0},
    {"facebook_login", &F_Zero<'r', 'r'>, 2},
    {"facebook_status", &F_FacebookStatus, 0},
    {"facebook_graph_request", &F_Zero<'a', 'a', 'a', 'a'>, 4},
    {"facebook_dialog", &F_Zero<'a', 'a', 'a'>, 3},
    {"facebook_logout", &F_Zero<>, 0},
    {"facebook_user_id", &F_EmptyText<>, 0},
    {"facebook_accesstoken", &F_EmptyText<>, 0},
    {"facebook_launch_offerwall", &F_Zero<'a'>, 1},
    {"facebook_post_message", &F_Zero<'a', 'a', 'a', 'a', 'a', 'a', 'a'>, 7},
    {"facebook_send_invite", &F_Zero<'a', 'a', 'a', 'a', 'a'>, 5},
    {"facebook_check_permission", &F_Zero<'s'>, 1},
    {"facebook_request_read_permissions", &F_MinusOne<'a'>, 1},
    {"facebook_request_publish_permissions", &F_MinusOne<'a'>, 1},
    {"Quilo_OSPauseEvent", &F_OsIsPaused, 0},
    {"os_is_paused", &F_OsIsPaused, 0},
    {"window_has_focus", &F_WindowHasFocus, 0},
};

constexpr BuiltinRow kSystemRows[] = {
    {"os_is_network_connected", &F_OsIsNetworkConnected, 0},
    {"os_powersave_enable", &F_Zero<'r'>, 1},
    {"os_lock_orientation", &F_Zero<'r'>, 1},
    {"analytics_event", &F_AnalyticsEvent, 1},
    {"analytics_event_ext", &F_AnalyticsEventExt, -1},
};

constexpr BuiltinRow kLateRows[] = {
    {"pelloryLogin", &F_EmptyText<'a', 'a'>, 2},
    {"pellorySave", &F_EmptyText<'a', 'a'>, 2},
    {"pelloryLoad", &F_EmptyText<'a'>, 1},
    {"pelloryIsLoggedIn", &F_EmptyText<>, 0},
    {"pelloryIsLoaded", &F_EmptyText<>, 0},
    {"immersion_play_effect", &F_ImmersionPlayEffect, 1},
    {"immersion_stop", &F_Zero<>, 0},
    {"fwl_release_mode", &F_ReleaseMode, 1},
    {"application_surface_draw_enable", &F_ApplicationSurfaceDrawEnable, 1},
    {"application_get_position", &F_ApplicationGetPosition, 0},
    {"application_surface_enable", &F_ApplicationSurfaceEnable, 1},
    {"application_surface_is_enabled", &F_ApplicationSurfaceIsEnabled, 0},
    {"qlg_player_run", &F_PlayerRun, 4},
    {"qlg_player_restarted", &F_PlayerRestarted, 0},
    {"qlg_player_launch_args", &F_PlayerLaunchArgs, 0},
    {"extension_stubfunc_real", &F_Zero<>, 0},
    {"extension_stubfunc_string", &F_EmptyText<>, 0},
    {"ps4_share_screenshot_enable", &F_MinusOne<'r'>, 1},
    {"ps4_share_video_enable", &F_MinusOne<'r'>, 1},
};

// The console-service names, all answering -1.
constexpr struct {
    const char* name;
    int32_t argCount;
} kConsoleRows[] = {
    {"xboxone_get_user_count", 0},
    {"xboxone_get_user", 1},
    {"xboxone_get_activating_user", 1},
    {"xboxone_user_is_active", 1},
    {"xboxone_user_is_guest", 1},
    {"xboxone_user_is_signed_in", 1},
    {"xboxone_user_is_remote", 1},
    {"xboxone_gamedisplayname_for_user", 1},
    {"xboxone_appdisplayname_for_user", 1},
    {"xboxone_user_id_for_user", 1},
    {"xboxone_agegroup_for_user", 1},
    {"xboxone_gamerscore_for_user", 1},
    {"xboxone_reputation_for_user", 1},
    {"xboxone_user_for_pad", 1},
    {"xboxone_pad_count_for_user", 1},
    {"xboxone_pad_for_user", 2},
    {"xboxone_sponsor_for_user", 2},
    {"xboxone_show_account_picker", 2},
    {"xboxone_sprite_add_from_gamerpicture", 4},
    {"xboxone_show_profile_card_for_user", 2},
    {"xboxone_set_savedata_user", 1},
    {"xboxone_get_savedata_user", 0},
    {"xboxone_get_file_error", 0},
    {"xboxone_was_terminated", 0},
    {"xboxone_is_suspending", 0},
    {"xboxone_is_constrained", 0},
    {"xboxone_suspend", 0},
    {"xboxone_show_help", 1},
    {"xboxone_check_privilege", 3},
    {"xboxone_fire_event", -1},
    {"xboxone_get_stats_for_user", -1},
    {"xboxone_stats_setup", 2},
    {"xboxone_set_rich_presence", 3},
    {"xboxone_establish_connection_ip", 3},
    {"xboxone_establish_connection_user", 3},
    {"xboxone_destroy_connection", 1},
    {"xboxone_create_secure_server", 3},
    {"xboxone_matchmaking_create", 1},
};

bool BeginsWithNoCase(const char* text, const char* prefix) {
    return strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

// A local file the desktop may open: no execute bit, no desktop entry.
bool SafeToOpen(const char* path) {
    struct stat info {};
    if (stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if ((info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0) return false;
    const size_t length = std::strlen(path);
    constexpr const char kDesktopEntry[] = ".desktop";
    constexpr size_t kSuffix = sizeof kDesktopEntry - 1;
    return length < kSuffix || strcasecmp(path + length - kSuffix, kDesktopEntry) != 0;
}

// Addresses the desktop opener is given unchanged.
bool IsWebOrMailAddress(const char* text) {
    return BeginsWithNoCase(text, "http://") || BeginsWithNoCase(text, "https://") ||
           BeginsWithNoCase(text, "mailto:");
}

constexpr const char* kProtocolMissing =
    "Protocol missing from URL. Should start with http, https, mailto etc or reference a saved or included file.";

}  // namespace

UrlDecision Url_Decide(const char* text) {
    UrlDecision decision{};
    const char* colon = std::strchr(text, ':');
    if (colon == nullptr || colon == text + 1) {
        char path[1024] = "";
        bool found = false;
        if (SavePathFileExists(text)) found = ResolveSavePath(path, sizeof path, text);
        else if (ReadPathFileExists(text)) found = ResolveReadPath(path, sizeof path, text);
        if (!found) {
            decision.error = kProtocolMissing;
            return decision;
        }
        if (path[0] != '\0') {
            if (!SafeToOpen(path)) {
                decision.error = "The file cannot be opened: it is a program or a desktop entry.";
                return decision;
            }
            std::snprintf(decision.target, sizeof decision.target, "file://%s", path);
            return decision;
        }
    }
    if (BeginsWithNoCase(text, "file:/")) {
        decision.error = "file URI protocol not support.";
        return decision;
    }
    if (!IsWebOrMailAddress(text)) {
        decision.error = kProtocolMissing;
        return decision;
    }
    std::snprintf(decision.target, sizeof decision.target, "%s", text);
    return decision;
}

namespace {

// The console-service routine for a registered count (any number for -1).
BuiltinFn ConsoleRoutine(int32_t argCount) {
    switch (argCount) {
        case 0: return &F_MinusOne<>;
        case 1: return &F_MinusOne<'a'>;
        case 2: return &F_MinusOne<'a', 'a'>;
        case 3: return &F_MinusOne<'a', 'a', 'a'>;
        case 4: return &F_MinusOne<'a', 'a', 'a', 'a'>;
        default: return &F_MinusOneAny;
    }
}

}  // namespace

void RegisterAchievementFunctions() {
    Service_State().loggedIn = false;
    Code_Function_RegisterRows(kAchievementRows);
}

void RegisterDeviceFunctions() { Code_Function_RegisterRows(kDeviceRows); }

void RegisterSystemServiceFunctions() {
    Code_Function_RegisterRows(kTiltRows);
    RegisterDigestFunctions();
    Code_Function_RegisterRows(kSystemRows);
    for (const TileRow& row : kTileRows) Code_Function_Register(row.name, &F_WinphoneTile, row.argCount);
    Code_Function_RegisterRows(kLateRows);
    for (const auto& row : kConsoleRows) Code_Function_Register(row.name, ConsoleRoutine(row.argCount), row.argCount);
    // Registered with two, yet every one of its four arguments is optional.
    Code_Function_AcceptOptionalArgs("display_set_gui_maximise", kGuiMaximiseArguments);
}

void ServiceFunctions_Tick() {
    AchievementCache_Send(Service_State().loggedIn);
    PauseEvent_Tick();
}

void ServiceFunctions_Finish() { AchievementCache_Write(); }

namespace {

bool ReadOnlyReal(CTaggedValue* out, double value) {
    TaggedValue_SetReal(out, value);
    return true;
}

bool GetOsType(CLiveInstance*, int32_t, CTaggedValue* out) { return ReadOnlyReal(out, 0.0); }
bool GetOsDevice(CLiveInstance*, int32_t, CTaggedValue* out) { return ReadOnlyReal(out, kDeviceTypeNone); }
bool GetOsVersion(CLiveInstance*, int32_t, CTaggedValue* out) { return ReadOnlyReal(out, Platform_OsVersion()); }
bool GetOsBrowser(CLiveInstance*, int32_t, CTaggedValue* out) { return ReadOnlyReal(out, -1.0); }
bool GetBrowserWidth(CLiveInstance*, int32_t, CTaggedValue* out) {
    return ReadOnlyReal(out, g_WindowDisplay.clientWidth);
}
bool GetBrowserHeight(CLiveInstance*, int32_t, CTaggedValue* out) {
    return ReadOnlyReal(out, g_WindowDisplay.clientHeight);
}

}  // namespace

void InitServiceVariables() {
    Variable_RegisterBuiltIn("os_type", &GetOsType, nullptr);
    Variable_RegisterBuiltIn("os_device", &GetOsDevice, nullptr);
    Variable_RegisterBuiltIn("os_version", &GetOsVersion, nullptr);
    Variable_RegisterBuiltIn("os_browser", &GetOsBrowser, nullptr);
    Variable_RegisterBuiltIn("browser_width", &GetBrowserWidth, nullptr);
    Variable_RegisterBuiltIn("browser_height", &GetBrowserHeight, nullptr);
}
