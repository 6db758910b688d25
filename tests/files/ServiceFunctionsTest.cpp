// The platform-service built-ins: their rows, opening addresses and files, the
// GUI layer's size, the pause frame, digests, the locale and the neutral answers.
#include "FilesTestSupport.h"
#include "ds/DsResultMaps.h"
#include "files/internal/PlatformServices.h"
#include "app/Startup.h"
#include "files/ServiceFunctions.h"
#include "input/InputFunctions.h"
#include "input/VirtualKeyTable.h"
#include "files/ServiceState.h"
#include "platform/WindowState.h"
#include "support/RegisteredRows.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <sys/stat.h>

namespace {

// The hooks, the display source, the window state, the service state and the function table are
// shared by the whole process. SetUp replaces them with known values and TearDown puts back the
// hooks and the source and resets the states, so a test may change any of them freely.
class ServiceFunctionsTest : public FilesTest {
protected:
    void SetUp() override {
        FilesTest::SetUp();
        // The hooks and the display source are kept before the lines below replace them; read any
        // later, they would already be the test's own.
        m_hooks = Service_Hooks();
        m_displayInfo = Service_DisplayInfoSource();
        // An empty source has neither a dpi nor an adapter function, which is the state of a
        // runner without a display. Tests that need one install it themselves.
        Service_SetDisplayInfoSource(DisplayInfoSource{});
        // Installing replaces the whole set, and the hooks not named here stay empty. A test that
        // needs others, such as the one that runs another game, installs its own set.
        Service_InstallHooks(ServiceHooks{.guiLayerChanged = &CountGuiChange});
        s_guiChanges = 0;
        ServiceState_Reset();
        WindowDisplayState_Reset();
        // The expected GUI size of 640 by 480 and the remembered surface width of 640 come from
        // these two values. They are set after the reset, which would otherwise wipe them.
        g_WindowDisplay.clientWidth = 640;
        g_WindowDisplay.clientHeight = 480;
        // The table is emptied first, so the built-ins called by the tests are those that
        // RegisterQuiloFamily puts there.
        Code_Function_FreeTable();
        RegisterQuiloFamily();
        // Several tests compare the whole normal output, so anything printed during the set-up has
        // to go.
        normal.text.clear();
        // While this is set the opener logs a ShellOpen line, which is how the address tests see
        // what would be opened.
        setenv("TRV2_LOG_SHELL_OPEN", "1", 1);
    }
    void TearDown() override {
        unsetenv("TRV2_LOG_SHELL_OPEN");
        Service_InstallHooks(m_hooks);
        Service_SetDisplayInfoSource(m_displayInfo);
        DsMap_ResetForTests();  // os_get_info's maps and the handle table they grew
        ServiceState_Reset();
        WindowDisplayState_Reset();
        FilesTest::TearDown();
    }

    // The hook is a plain function pointer and cannot carry the fixture, so the counter is static
    // and SetUp sets it back to 0.
    static void CountGuiChange() { ++s_guiChanges; }
    static inline int s_guiChanges = 0;

private:
    ServiceHooks m_hooks;
    DisplayInfoSource m_displayInfo;
};

// The family's rows in their order, the input area's virtual-key and
// mouse-device rows at their places.
constexpr RegisteredRow kServiceRows[] = {
    {"Quilo_AddVirtualKey", 5},
    {"Quilo_DeleteVirtualKey", 1},
    {"Quilo_ShowVirtualKey", 1},
    {"Quilo_HideVirtualKey", 1},
    {"virtual_key_add", 5},
    {"virtual_key_delete", 1},
    {"virtual_key_show", 1},
    {"virtual_key_hide", 1},
    {"Quilo_LoginAchievements", 0},
    {"Quilo_LogoutAchievements", 0},
    {"Quilo_PostAchievement", 2},
    {"Quilo_PostScore", 2},
    {"Quilo_AchievementsAvailable", 0},
    {"achievement_available", 0},
    {"achievement_post_score", 2},
    {"achievement_post", 2},
    {"achievement_increment", 2},
    {"achievement_event", 1},
    {"achievement_login", 0},
    {"achievement_logout", 0},
    {"achievement_reset", 0},
    {"achievement_show_achievements", 0},
    {"achievement_show", 2},
    {"achievement_show_leaderboards", 0},
    {"achievement_load_friends", 0},
    {"achievement_load_leaderboard", 4},
    {"achievement_get_pic", 1},
    {"achievement_get_info", 1},
    {"achievement_load_progress", 0},
    {"achievement_send_challenge", 5},
    {"achievement_get_challenges", 0},
    {"achievement_show_challenge_notifications", 3},
    {"cloud_file_save", 2},
    {"cloud_string_save", 2},
    {"cloud_synchronise", 0},
    {"Quilo_OpenURL", 1},
    {"Quilo_OpenURL_ext", 2},
    {"Quilo_OpenURL_full", 3},
    {"url_open", 1},
    {"url_open_ext", 2},
    {"url_open_full", 3},
    {"url_get_domain", 1},
    {"Quilo_EnableAds", 5},
    {"Quilo_DisableAds", 0},
    {"Quilo_LeaveRating", 4},
    {"ads_enable", 3},
    {"ads_disable", 1},
    {"ads_event", 1},
    {"ads_event_preload", 1},
    {"ads_get_display_width", 1},
    {"ads_get_display_height", 1},
    {"ads_move", 3},
    {"ads_interstitial_available", 0},
    {"ads_interstitial_display", 0},
    {"ads_engagement_available", 1},
    {"ads_engagement_launch", 1},
    {"ads_engagement_active", 1},
    {"ads_setup", 2},
    {"ads_set_reward_callback", 1},
    {"playhaven_add_notification_badge", 5},
    {"playhaven_hide_notification_badge", 0},
    {"playhaven_update_notification_badge", 0},
    {"playhaven_position_notification_badge", 4},
    {"pocketchange_display_reward", 0},
    {"pocketchange_display_shop", 0},
    {"clickable_add", 6},
    {"clickable_add_ext", 8},
    {"clickable_change", 4},
    {"clickable_change_ext", 5},
    {"clickable_delete", 1},
    {"clickable_exists", 1},
    {"clickable_set_style", 2},
    {"shop_leave_rating", 4},
    {"Quilo_GetTimer", 0},
    {"Quilo_GetPlatform", 0},
    {"Quilo_GetDevice", 0},
    {"Quilo_GetCPUDetails", 0},
    {"Quilo_GetConfig", 0},
    {"Quilo_GetSessionKey", 0},
    {"get_timer", 0},
    {"os_get_config", 0},
    {"os_get_info", 0},
    {"os_get_language", 0},
    {"os_get_region", 0},
    {"code_is_compiled", 0},
    {"display_get_dpi_x", 0},
    {"display_get_dpi_y", 0},
    {"display_set_gui_size", 2},
    {"display_get_gui_width", 0},
    {"display_get_gui_height", 0},
    {"display_set_gui_maximise", 2},
    {"Quilo_SelectPicture", 0},
    {"Quilo_GetPictureSprite", 0},
    {"device_ios_get_imagename", 0},
    {"device_ios_get_image", 0},
    {"Quilo_OF_StartDashboard", 0},
    {"Quilo_OF_AddAchievement", 2},
    {"Quilo_OF_AddLeaderboard", 3},
    {"Quilo_OF_SendChallenge", 3},
    {"Quilo_OF_SendInvite", 1},
    {"Quilo_OF_SendSocial", 3},
    {"Quilo_OF_SetURL", 1},
    {"Quilo_OF_AcceptChallenge", 0},
    {"Quilo_OF_IsOnline", 0},
    {"Quilo_OF_SendChallengeResult", 2},
    {"openfeint_start", 0},
    {"achievement_map_achievement", 2},
    {"achievement_map_leaderboard", 3},
    {"openfeint_send_challenge", 3},
    {"openfeint_send_invite", 1},
    {"openfeint_send_social", 3},
    {"openfeint_set_url", 1},
    {"openfeint_accept_challenge", 0},
    {"achievement_login_status", 0},
    {"openfeint_send_result", 2},
    {"Quilo_MouseCheckButton", 2},
    {"Quilo_MouseCheckButtonPressed", 2},
    {"Quilo_MouseCheckButtonReleased", 2},
    {"Quilo_MouseX", 1},
    {"Quilo_MouseY", 1},
    {"Quilo_MouseXRaw", 1},
    {"Quilo_MouseYRaw", 1},
    {"Quilo_GetTiltX", 0},
    {"Quilo_GetTiltY", 0},
    {"Quilo_GetTiltZ", 0},
    {"Quilo_IsKeypadOpen", 0},
    {"device_mouse_check_button", 2},
    {"device_mouse_check_button_pressed", 2},
    {"device_mouse_check_button_released", 2},
    {"device_mouse_x", 1},
    {"device_mouse_y", 1},
    {"device_mouse_raw_x", 1},
    {"device_mouse_raw_y", 1},
    {"device_mouse_x_to_gui", 1},
    {"device_mouse_y_to_gui", 1},
    {"device_get_tilt_x", 0},
    {"device_get_tilt_y", 0},
    {"device_get_tilt_z", 0},
    {"device_is_keypad_open", 0},
    {"facebook_init", 0},
    {"facebook_login", 2},
    {"facebook_status", 0},
    {"facebook_graph_request", 4},
    {"facebook_dialog", 3},
    {"facebook_logout", 0},
    {"facebook_user_id", 0},
    {"facebook_accesstoken", 0},
    {"facebook_launch_offerwall", 1},
    {"facebook_post_message", 7},
    {"facebook_send_invite", 5},
    {"facebook_check_permission", 1},
    {"facebook_request_read_permissions", 1},
    {"facebook_request_publish_permissions", 1},
    {"Quilo_OSPauseEvent", 0},
    {"os_is_paused", 0},
    {"window_has_focus", 0},
    {"base64_encode", 1},
    {"base64_decode", 1},
    {"md5_string_unicode", 1},
    {"md5_string_utf8", 1},
    {"md5_file", 1},
    {"sha1_string_unicode", 1},
    {"sha1_string_utf8", 1},
    {"sha1_file", 1},
    {"os_is_network_connected", 0},
    {"os_powersave_enable", 1},
    {"os_lock_orientation", 1},
    {"analytics_event", 1},
    {"analytics_event_ext", -1},
    {"winphone_tile_title", 1},
    {"winphone_tile_count", 1},
    {"winphone_tile_back_title", 1},
    {"winphone_tile_back_content", 1},
    {"winphone_tile_back_content_wide", 1},
    {"winphone_tile_front_image", 1},
    {"winphone_tile_front_image_small", 1},
    {"winphone_tile_front_image_wide", 1},
    {"winphone_tile_back_image", 1},
    {"winphone_tile_back_image_wide", 1},
    {"winphone_tile_background_color", 1},
    {"winphone_tile_background_colour", 1},
    {"winphone_tile_icon_image", 1},
    {"winphone_tile_small_icon_image", 1},
    {"winphone_tile_wide_content", 2},
    {"winphone_tile_cycle_images", -1},
    {"winphone_tile_small_background_image", 1},
    {"pelloryLogin", 2},
    {"pellorySave", 2},
    {"pelloryLoad", 1},
    {"pelloryIsLoggedIn", 0},
    {"pelloryIsLoaded", 0},
    {"immersion_play_effect", 1},
    {"immersion_stop", 0},
    {"fwl_release_mode", 1},
    {"application_surface_draw_enable", 1},
    {"application_get_position", 0},
    {"application_surface_enable", 1},
    {"application_surface_is_enabled", 0},
    {"qlg_player_run", 4},
    {"qlg_player_restarted", 0},
    {"qlg_player_launch_args", 0},
    {"extension_stubfunc_real", 0},
    {"extension_stubfunc_string", 0},
    {"ps4_share_screenshot_enable", 1},
    {"ps4_share_video_enable", 1},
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

// The win8 rows come first and the four push rows last, the order in which their two registration
// functions run. The counts are what the rows declare, not what a call must pass: win8_share_url
// declares 3 and still answers a call without arguments.
constexpr RegisteredRow kUnsupportedPlatformRows[] = {
    {"win8_livetile_tile_notification", 4},
    {"win8_livetile_tile_clear", 0},
    {"win8_livetile_badge_notification", 1},
    {"win8_livetile_badge_clear", 0},
    {"win8_livetile_queue_enable", 1},
    {"win8_appbar_enable", 1},
    {"win8_appbar_add_element", 6},
    {"win8_appbar_remove_element", 1},
    {"win8_share_image", 3},
    {"win8_share_screenshot", 2},
    {"win8_share_file", 3},
    {"win8_share_url", 3},
    {"win8_share_text", 3},
    {"win8_settingscharm_add_entry", 2},
    {"win8_settingscharm_add_html_entry", 3},
    {"win8_settingscharm_add_xaml_entry", 4},
    {"win8_settingscharm_set_xaml_property", 4},
    {"win8_settingscharm_get_xaml_property", 3},
    {"win8_settingscharm_remove_entry", 1},
    {"win8_search_enable", 1},
    {"win8_search_disable", 0},
    {"win8_search_add_suggestions", 1},
    {"win8_device_touchscreen_available", 0},
    {"win8_secondarytile_pin", 8},
    {"win8_secondarytile_delete", 1},
    {"win8_secondarytile_badge_notification", 2},
    {"win8_livetile_notification_begin", 1},
    {"win8_livetile_notification_secondary_begin", 2},
    {"win8_livetile_notification_expiry", 1},
    {"win8_livetile_notification_tag", 1},
    {"win8_livetile_notification_text_add", 1},
    {"win8_livetile_notification_image_add", 1},
    {"win8_livetile_notification_end", 0},
    {"push_local_notification", 4},
    {"push_get_first_local_notification", 1},
    {"push_get_next_local_notification", 1},
    {"push_cancel_local_notification", 1},
};

TEST(ServiceRows, EveryNameComesInItsOrderWithItsArgumentCount) {
    // This test does not use the fixture, so it empties the shared table itself, before it starts
    // and after it ends.
    Code_Function_FreeTable();
    // The six calls follow the order of kServiceRows: virtual keys, achievements, the Quilo mouse
    // names, the first tilt and keypad names, the device_mouse names and then the rest. Swapping
    // two calls moves their rows and fails the comparison.
    RegisterVirtualKeyFunctions();
    RegisterAchievementFunctions();
    RegisterQuiloMouseFunctions();
    RegisterDeviceFunctions();
    RegisterDeviceMouseFunctions();
    RegisterSystemServiceFunctions();
    // A count of -1 in the list marks a built-in that takes a varying number of arguments, as
    // analytics_event_ext does with three and with four below.
    ExpectRegisteredRows(kServiceRows);
    // Ids start again from 0 in an emptied table, so the second list is compared from its own
    // first row.
    Code_Function_FreeTable();
    InitWin8Functions();
    InitPushFunctions();
    ExpectRegisteredRows(kUnsupportedPlatformRows);
    Code_Function_FreeTable();
}

// The family order puts the input area's groups between the family's own rows:
// each group runs whole from the row after the family's group before it.
TEST(ServiceRows, InputGroupsRegisterAtTheirPlaces) {
    Code_Function_FreeTable();
    RegisterQuiloFamily();
    // Gives the id of a name. ASSERT macros cannot be used in a function that returns a value, so
    // a missing name is reported with EXPECT and gives kNoCallableId.
    auto row = [](const char* name) {
        int32_t id = kNoCallableId;
        EXPECT_TRUE(Code_Function_Lookup(name, &id)) << name;
        return id;
    };
    EXPECT_EQ(row("Quilo_AddVirtualKey"), 0);
    // Ids count up by one in the order of registration, so a difference of 1 means that nothing
    // lies between two rows. virtual_key_hide is the eighth row with id 7, which puts
    // Quilo_LoginAchievements at 8.
    EXPECT_EQ(row("Quilo_LoginAchievements"), row("virtual_key_hide") + 1);
    EXPECT_EQ(row("Quilo_MouseCheckButton"), row("openfeint_send_result") + 1);
    EXPECT_EQ(row("Quilo_GetTiltX"), row("Quilo_MouseYRaw") + 1);
    EXPECT_EQ(row("device_mouse_check_button"), row("Quilo_IsKeypadOpen") + 1);
    EXPECT_EQ(row("device_get_tilt_x"), row("device_mouse_y_to_gui") + 1);
    Code_Function_FreeTable();
}

TEST_F(ServiceFunctionsTest, UrlOpenDecisions) {
    WriteFile(Game("notes.txt"), "text");
    WriteFile(Save("saved.txt"), "text");
    // both.txt exists in both areas, and the case below expects the path in the save area, so that
    // area is searched first.
    WriteFile(Game("both.txt"), "game");
    WriteFile(Save("both.txt"), "save");
    WriteFile(Game("tool.sh"), "#!/bin/sh\n");
    // tool.sh gets a script's first line and the execute permission, and so stands for the
    // programs that must be refused.
    chmod(Game("tool.sh").c_str(), 0755);
    // The capital letter shows that the ending of a desktop entry is recognised whatever its case.
    WriteFile(Game("app.Desktop"), "[Desktop Entry]\n");
    const char* const missing =
        "Protocol missing from URL. Should start with http, https, mailto etc or reference a saved or included file.";
    const struct {
        const char* text;
        std::string target;  // empty: refused
        const char* error;
    } cases[] = {
        {"https://example.org/a?b=c", "https://example.org/a?b=c", nullptr},
        {"HTTP://example.org", "HTTP://example.org", nullptr},
        {"mailto:someone@example.org", "mailto:someone@example.org", nullptr},
        {"notes.txt", "file://" + std::filesystem::canonical(Game("notes.txt")).string(), nullptr},
        {"saved.txt", "file://" + std::filesystem::canonical(Save("saved.txt")).string(), nullptr},
        {"both.txt", "file://" + std::filesystem::canonical(Save("both.txt")).string(), nullptr},
        {"nowhere.txt", "", missing},
        {"tool.sh", "", "The file cannot be opened: it is a program or a desktop entry."},
        {"app.Desktop", "", "The file cannot be opened: it is a program or a desktop entry."},
        {"FILE:///etc/passwd", "", "file URI protocol not support."},
        {"file:/etc/passwd", "", "file URI protocol not support."},
        {"javascript:alert(1)", "", missing},
        {"-help:x", "", missing},
    };
    for (const auto& c : cases) {
        const UrlDecision decision = Url_Decide(c.text);
        EXPECT_EQ(std::string(decision.target), c.target) << c.text;
        // A null error means that the address is accepted. For the refusals the texts are
        // compared, since comparing the pointers would only compare addresses.
        if (c.error == nullptr) EXPECT_EQ(decision.error, nullptr) << c.text;
        else EXPECT_STREQ(decision.error, c.error) << c.text;
    }
}

TEST_F(ServiceFunctionsTest, UrlOpenFormsOpenTheFirstArgumentOrReport) {
    // Each form is given three arguments, though url_open and Quilo_OpenURL declare one and
    // url_open_ext two. All of them must open the first.
    for (const char* name : {"url_open", "url_open_ext", "url_open_full", "Quilo_OpenURL"}) {
        normal.text.clear();
        EXPECT_EQ(Call(name, {"https://example.org", "_blank", 0}).Real(), 0.0) << name;
        EXPECT_EQ(normal.text, "ShellOpen: https://example.org\n") << name;
    }
    normal.text.clear();
    // The answer is 0 whether or not something was opened, so only the output and the error text
    // tell the two apart.
    EXPECT_EQ(Call("url_open", {"nowhere.txt"}).Real(), 0.0);
    EXPECT_EQ(normal.text, "") << "nothing is opened";
    EXPECT_NE(TakeErrors().find("Protocol missing from URL."), std::string::npos);
    // The first argument must be a text; what follows it is never looked at.
    for (const char* name : {"url_open", "url_open_ext", "url_open_full"}) {
        normal.text.clear();
        EXPECT_EQ(Call(name, {42, "_blank", 0}).Real(), 0.0) << name;
        EXPECT_EQ(normal.text, "") << name << ": nothing is opened";
        EXPECT_NE(TakeErrors().find("Illegal argument type"), std::string::npos) << name;
    }
}

TEST_F(ServiceFunctionsTest, GuiSizeFollowsTheWindowUntilSet) {
    EXPECT_EQ(Call("display_get_gui_width", {}).Real(), 640.0);
    EXPECT_EQ(Call("display_get_gui_height", {}).Real(), 480.0);
    // The fraction is cut off, not rounded: 320.7 gives 320, where rounding would give 321.
    Call("display_set_gui_size", {320.7, 240});
    EXPECT_EQ(Call("display_get_gui_width", {}).Real(), 320.0);
    EXPECT_EQ(Call("display_get_gui_height", {}).Real(), 240.0);
    // Setting width and height in one call tells the rest of the program about the change once,
    // not twice.
    EXPECT_EQ(s_guiChanges, 1);
    g_WindowDisplay.clientWidth = 800;
    EXPECT_EQ(Call("display_get_gui_width", {}).Real(), 320.0) << "a set size stays";
    // A size of -1 by -1 gives up the set size. The width follows the window again and is 800, the
    // value the window was given meanwhile.
    Call("display_set_gui_size", {-1, -1});
    EXPECT_EQ(Call("display_get_gui_width", {}).Real(), 800.0);
}

TEST_F(ServiceFunctionsTest, MaximiseTakesUpToFourArguments) {
    // A size is set first so that the maximise call has something to cancel: the stored width goes
    // back to -1, and the width reported below is the window's 640 again.
    Call("display_set_gui_size", {320, 240});
    Call("display_set_gui_maximise", {2, 3, 10, 20});
    // This is a reference to the live state, so the checks after the second call see the new
    // values without fetching it again.
    const GuiLayerState& gui = Service_State().gui;
    EXPECT_TRUE(gui.maximise);
    EXPECT_EQ(gui.width, -1);
    EXPECT_EQ(gui.scaleX, 2.0f);
    EXPECT_EQ(gui.scaleY, 3.0f);
    EXPECT_EQ(gui.offsetX, 10.0f);
    EXPECT_EQ(gui.offsetY, 20.0f);
    EXPECT_EQ(Call("display_get_gui_width", {}).Real(), 640.0);
    // Values from the earlier call do not linger. With one argument the horizontal scale is 4, the
    // vertical scale returns to 1 and the offset to its mark for not given.
    Call("display_set_gui_maximise", {4});
    EXPECT_EQ(gui.scaleX, 4.0f);
    EXPECT_EQ(gui.scaleY, 1.0f) << "what is not given starts again";
    EXPECT_EQ(gui.offsetX, kGuiOffsetNotGiven);
    // One change comes from display_set_gui_size and one from each of the two maximise calls.
    EXPECT_EQ(s_guiChanges, 3);
    int32_t id = kNoCallableId;
    ASSERT_TRUE(Code_Function_Lookup("display_set_gui_maximise", &id));
    // The row is listed with 2 arguments, but calls with 0 to 4 are accepted and 5 are refused.
    for (int32_t count = 0; count <= 4; ++count) EXPECT_TRUE(Code_Function_AcceptsArgCount(id, count)) << count;
    EXPECT_FALSE(Code_Function_AcceptsArgCount(id, 5));
}

TEST_F(ServiceFunctionsTest, PausedInExactlyOneFrameAfterDeactivation) {
    EXPECT_EQ(Call("os_is_paused", {}).Real(), 0.0);
    // Deactivation only leaves a mark. The next tick turns it into the paused state and the tick
    // after that ends it, so a script sees the pause for a whole frame, wherever in the frame the
    // mark was set.
    PauseEvent_SetPending();
    EXPECT_EQ(Call("os_is_paused", {}).Real(), 0.0) << "not before the frame";
    ServiceFunctions_Tick();
    EXPECT_EQ(Call("os_is_paused", {}).Real(), 1.0);
    EXPECT_EQ(Call("Quilo_OSPauseEvent", {}).Real(), 1.0);
    ServiceFunctions_Tick();
    EXPECT_EQ(Call("os_is_paused", {}).Real(), 0.0);
    // The third tick finds nothing pending and nothing to end. The complete output therefore has
    // one line for the start and one for the end, and neither repeats.
    ServiceFunctions_Tick();
    EXPECT_EQ(normal.text, "Pause event has been registered for this frame\nPause event has been unregistered\n");
}

TEST_F(ServiceFunctionsTest, DigestsOfTheReferenceVectors) {
    // The _unicode forms hash another byte form of the text, so "abc" gives a different digest
    // there than in the _utf8 forms. An empty text has no bytes in either form, and the two MD5
    // digests agree. In Base64 three bytes become four characters: "foobar" needs no filling,
    // while the two bytes of "fo" give three characters and one equals sign.
    const struct {
        const char* name;
        const char* text;
        const char* digest;
    } cases[] = {
        {"md5_string_utf8", "", "d41d8cd98f00b204e9800998ecf8427e"},
        {"md5_string_utf8", "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"md5_string_utf8", "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"md5_string_unicode", "", "d41d8cd98f00b204e9800998ecf8427e"},
        {"md5_string_unicode", "abc", "ce1473cf80c6b3fda8e3dfc006adc315"},
        {"sha1_string_utf8", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"sha1_string_utf8", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {"sha1_string_unicode", "abc", "9f04f41a848514162050e3d68c1a7abb441dc2b5"},
        {"base64_encode", "foobar", "Zm9vYmFy"},
        {"base64_encode", "fo", "Zm8="},
        {"base64_decode", "Zm9vYmE=", "fooba"},
    };
    for (const auto& c : cases) EXPECT_EQ(Call(c.name, {c.text}).Text(), c.digest) << c.name << "(" << c.text << ")";
    // A value of the wrong kind gives an empty text; it is not turned into "5" and hashed.
    EXPECT_EQ(Call("md5_string_utf8", {5}).Text(), "") << "a number is no text";
    // The accented letter takes two bytes in UTF-8 and the tick three, so the round trip covers
    // bytes above 127 as well.
    EXPECT_EQ(Call("base64_decode", {Call("base64_encode", {"récord ✓"}).Text()}).Text(), "récord ✓");
}

TEST_F(ServiceFunctionsTest, FileDigestsPreferTheSaveArea) {
    WriteFile(Game("game.bin"), "file bytes");
    WriteFile(Game("both.bin"), "file bytes");
    // The two copies of both.bin differ in contents, so the digest tells which one was read. It
    // differs from that of game.bin, which has the same bytes as the game area's copy.
    WriteFile(Save("both.bin"), "save bytes");
    EXPECT_EQ(Call("md5_file", {"game.bin"}).Text(), "78205afdc31c9e4ffb1541bb14462afd");
    EXPECT_EQ(Call("sha1_file", {"game.bin"}).Text(), "a669e6be1eed8270acf1fcd72122d1d37ffa37c4");
    EXPECT_EQ(Call("md5_file", {"both.bin"}).Text(), "26f70d411e81c0d89c276cfac85ecee8");
    // A missing file gives an empty text, which no real digest can be, as even an empty file has
    // one.
    EXPECT_EQ(Call("md5_file", {"nowhere.bin"}).Text(), "");
    EXPECT_EQ(TakeErrors(), "") << "a missing file reports nothing";
}

TEST(PlatformLocale, LanguageAndRegionFromTheLocaleName) {
    // The language is the part before the underscore and the region the part after it, up to a dot
    // or an at sign. The region is put in capitals, so de_at@euro gives de and AT. A name without
    // an underscore has no region, and C, POSIX and an empty name give the language "--".
    const struct {
        const char* name;
        const char* language;
        const char* region;
    } cases[] = {
        {"es_ES.UTF-8", "es", "ES"}, {"en_US", "en", "US"}, {"fr", "fr", ""},      {"C", "--", ""},
        {"POSIX", "--", ""},         {"", "--", ""},        {"de_at@euro", "de", "AT"},
    };
    for (const auto& c : cases) {
        const LocaleCodes codes = Platform_ParseLocale(c.name);
        EXPECT_EQ(codes.language, c.language) << c.name;
        EXPECT_EQ(codes.region, c.region) << c.name;
    }
}

TEST_F(ServiceFunctionsTest, LanguageComesFromTheFirstLocaleVariableSet) {
    const char* saved = std::getenv("LC_ALL");
    // The text is copied at once because setenv may make the pointer from getenv invalid. After
    // that, saved is only compared with null, to tell a variable that was unset from one that was
    // empty.
    const std::string keep = saved != nullptr ? saved : "";
    // LC_ALL stands above the other locale variables, so the result does not depend on how the
    // machine running the test is set up.
    setenv("LC_ALL", "pt_BR.UTF-8", 1);
    EXPECT_EQ(Call("os_get_language", {}).Text(), "pt");
    EXPECT_EQ(Call("os_get_region", {}).Text(), "BR");
    if (saved != nullptr) setenv("LC_ALL", keep.c_str(), 1);
    else unsetenv("LC_ALL");
}

TEST_F(ServiceFunctionsTest, NeutralAnswersOfAbsentServices) {
    // The neutral number is not the same everywhere: some services answer 0 and others -1,
    // code_is_compiled answers 1 and the dpi is 96. A script may depend on the exact value, so
    // each is listed by name.
    const struct {
        const char* name;
        std::initializer_list<CallArg> args;
        double real;
    } numbers[] = {
        {"achievement_available", {}, 0},       {"achievement_login", {}, 0},    {"code_is_compiled", {}, 1},
        {"Quilo_GetDevice", {}, -1},            {"device_ios_get_image", {}, -1}, {"facebook_init", {}, 0},
        {"facebook_request_read_permissions", {"x"}, -1}, {"xboxone_get_user_count", {}, -1},
        {"ps4_share_video_enable", {1}, -1},    {"device_get_tilt_x", {}, 0},     {"display_get_dpi_x", {}, 96},
    };
    for (const auto& c : numbers) EXPECT_EQ(Call(c.name, c.args).Real(), c.real) << c.name;
    const struct {
        const char* name;
        const char* text;
    } texts[] = {{"facebook_status", "IDLE"},          {"facebook_user_id", ""},        {"url_get_domain", "localhost"},
                 {"openfeint_accept_challenge", ""},   {"pelloryIsLoggedIn", ""},       {"extension_stubfunc_string", ""},
                 {"os_get_config", ""}};
    // These are called without arguments, even url_get_domain, whose row declares one. It still
    // answers localhost, and the check below shows that no error is reported.
    for (const auto& c : texts) EXPECT_EQ(Call(c.name, {}).Text(), c.text) << c.name;
    EXPECT_EQ(TakeErrors(), "");
}

// The services that do nothing here still check their arguments, and answer
// their neutral value either way.
TEST_F(ServiceFunctionsTest, AbsentServicesCheckTheirArgumentCountsAndKinds) {
    // A wrong count and a wrong kind are reported under different texts. The answer stays the
    // neutral one after an error as well: 0 for achievement_post, but -1 for
    // ps4_share_video_enable. xboxone_fire_event declares -1 arguments and takes three without
    // complaint.
    const struct {
        const char* name;
        std::initializer_list<CallArg> args;
        const char* error;  // empty: none
        double real;
    } cases[] = {
        {"achievement_post", {"goal", 1}, "", 0},
        {"achievement_post", {1, "x"}, "Illegal argument type", 0},
        {"achievement_post", {"goal"}, "Illegal argument count", 0},
        {"achievement_post_score", {"board", "ten"}, "Illegal argument type", 0},
        {"Quilo_PostAchievement", {"goal", 5}, "", 0},
        {"achievement_login", {1}, "Illegal argument count", 0},
        {"achievement_load_leaderboard", {"board", 1, 10, 0}, "", 0},
        {"achievement_load_leaderboard", {1, 1, 10, 0}, "Illegal argument type", 0},
        {"ads_enable", {0, 0, "slot"}, "Illegal argument type", 0},
        {"Quilo_EnableAds", {0, 0, 0, 0}, "Illegal argument count", 0},
        {"clickable_add", {0, 0, 1, "http://x", "_blank", ""}, "", 0},
        {"facebook_login", {"x", 1}, "Illegal argument type", 0},
        {"os_powersave_enable", {"on"}, "Illegal argument type", 0},
        {"device_get_tilt_x", {1}, "Illegal argument count", 0},
        {"ps4_share_video_enable", {}, "Illegal argument count", -1},
        {"xboxone_get_user", {0, 1}, "Illegal argument count", -1},
        {"xboxone_fire_event", {"a", 1, 2}, "", -1},
    };
    for (const auto& c : cases) {
        // The name is attached to every failure in this round of the loop, including those in the
        // branches below.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Call(c.name, c.args).Real(), c.real);
        const std::string errors = TakeErrors();
        // A search for an empty text succeeds in any message, so the cases without an error need
        // an exact comparison instead.
        if (c.error[0] == '\0') {
            EXPECT_EQ(errors, "");
        } else {
            EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
        }
    }
    // A service that answers with text keeps to the same rule: the wrong count is reported and the
    // answer is still an empty text.
    EXPECT_EQ(Call("pelloryLoad", {}).Text(), "");
    EXPECT_NE(TakeErrors().find("Illegal argument count"), std::string::npos);
}

TEST_F(ServiceFunctionsTest, AnalyticsPairsAreCheckedBeforeAnythingIsSent) {
    // After the event's name the arguments are taken in pairs, a text and then a number. "level"
    // and 3 make one pair and "lone" is left over.
    EXPECT_EQ(Call("analytics_event_ext", {"start", "level", 3, "lone"}).Text(), "");
    EXPECT_EQ(TakeErrors(), "") << "a last argument without a partner is ignored";
    // Here the pair is 3 and "level", a number before a text, which is the wrong way round and is
    // reported.
    Call("analytics_event_ext", {"start", 3, "level"});
    EXPECT_NE(TakeErrors().find("malformed analytics parameter must be string, number pair"), std::string::npos);
}

TEST_F(ServiceFunctionsTest, AdvertisingSlotAboveFourIsReported) {
    // Slot 4 is the highest one accepted and 5 the first that is reported, so the two calls stand
    // on either side of the limit.
    Call("ads_move", {4, 0, 0});
    EXPECT_EQ(TakeErrors(), "");
    Call("ads_move", {5, 0, 0});
    EXPECT_NE(TakeErrors().find("Illegal advertising slot number"), std::string::npos);
}

TEST_F(ServiceFunctionsTest, TilesSayTheyAreUnsupportedOrHowToCallThem) {
    // The arguments are checked before the platform message is printed. The title needs a text, so
    // 3 brings the line on how to call it, while winphone_tile_count accepts the same 3.
    Call("winphone_tile_title", {"Game"});
    Call("winphone_tile_title", {3});
    Call("winphone_tile_count", {3});
    EXPECT_EQ(normal.text,
              "Windows Phone functionality not supported on this platform\n"
              "incorrect arguments to winphone_tile_title( title )\n"
              "Windows Phone functionality not supported on this platform\n");
}

TEST_F(ServiceFunctionsTest, StoreAppRowsPrintOnEveryCallAndPushRowsAnswerMinusOne) {
    // These rows check neither the count nor the kinds of their arguments. They answer 0 and print
    // the line on each call, so two calls give two lines.
    EXPECT_EQ(Call("win8_share_url", {}).Real(), 0.0);
    EXPECT_EQ(Call("win8_search_disable", {1, "x"}).Real(), 0.0);
    EXPECT_EQ(normal.text, "Windows8 functionality not supported\nWindows8 functionality not supported\n");
    normal.text.clear();
    // The push rows differ among themselves: asking for the first notification answers -1 and
    // prints nothing, while sending one answers 0 and prints that it is unsupported.
    EXPECT_EQ(Call("push_get_first_local_notification", {0}).Real(), -1.0);
    EXPECT_EQ(normal.text, "");
    EXPECT_EQ(Call("push_local_notification", {0, "a", "b", "c"}).Real(), 0.0);
    EXPECT_EQ(normal.text, "Push notification functionality not supported on this platform\n");
}

TEST_F(ServiceFunctionsTest, ApplicationSurfaceSwitches) {
    EXPECT_EQ(Call("application_surface_is_enabled", {}).Real(), 1.0);
    Call("application_surface_enable", {0});
    EXPECT_EQ(Call("application_surface_is_enabled", {}).Real(), 0.0);
    // Switching the surface off keeps the window's width at that moment, 640, in the state.
    EXPECT_EQ(Service_State().applicationSurface.rememberedWidth, 640);
    Call("application_surface_draw_enable", {0});
    EXPECT_FALSE(Service_State().applicationSurface.drawEnabled);
    // A call without its argument is reported and leaves the switch as it was, which is off since
    // the call above.
    Call("application_surface_draw_enable", {});
    EXPECT_FALSE(Service_State().applicationSurface.drawEnabled);
    EXPECT_NE(TakeErrors(), "");
}

TEST_F(ServiceFunctionsTest, ApplicationPositionIsAnArrayOfFourCorners) {
    FileResult position = Call("application_get_position", {});
    // These checks stop the test at the first failure, because each one guards the access on the
    // line after it.
    ASSERT_EQ(position.v.Kind(), KIND_ARRAY);
    ASSERT_NE(position.v.arr, nullptr);
    ASSERT_GE(position.v.arr->rowCount, 1);
    EXPECT_EQ(position.v.arr->rows[0].length, 4);
}

TEST_F(ServiceFunctionsTest, RunningAnotherGameHandsOverResolvedPaths) {
    // Hooks are plain function pointers, so the lambda cannot capture local variables. Static
    // strings can be reached without a capture.
    static std::string s_game, s_returnTo, s_folder;
    Service_InstallHooks(ServiceHooks{
        .requestNextGame = [](const char* game, const char* returnTo, const char* folder) {
            s_game = game;
            // A null return path is stored as an empty text, since assigning null to a std::string
            // is not allowed.
            s_returnTo = returnTo != nullptr ? returnTo : "";
            s_folder = folder;
        },
        .currentGamePath = [] { return "/games/first.win"; },
    });
    WriteFile(Game("second.win"), "x");
    // The game file is looked up in the game area and the folder is placed in the save area. The
    // path of the running game is passed along as the one to return to.
    Call("qlg_player_run", {"second.win", "second_saves", 0, 0});
    EXPECT_EQ(s_game, std::filesystem::canonical(Game("second.win")).string());
    EXPECT_EQ(s_returnTo, "/games/first.win");
    // The folder does not have to exist yet. canonical fails on a missing path, so
    // weakly_canonical is used here, unlike for the game file above.
    EXPECT_EQ(s_folder, std::filesystem::weakly_canonical(Save("second_saves")).string());
    EXPECT_EQ(TakeErrors(), "");
    // The file name alone is not enough: the call is reported and has to be made with its further
    // arguments.
    Call("qlg_player_run", {"second.win"});
    EXPECT_NE(TakeErrors().find("Incorrect arguments to player_run()"), std::string::npos);
}

}  // namespace

namespace {

// One answer of the scripted display and what the built-ins should make of it. known is what the
// source returns; x and y are written either way.
struct DpiCase {
    const char* name;
    bool known;
    double x, y;
    double expectedX, expectedY;
};

// The dpi source is a plain function pointer without user data, so the current case reaches
// ScriptedDpi through this variable. It must be set before the source is asked.
const DpiCase* g_dpiCase = nullptr;

// The values are written even when the answer is false, so a caller that ignored the answer would
// show 120 where 96 is expected.
bool ScriptedDpi(double* x, double* y) {
    *x = g_dpiCase->x;
    *y = g_dpiCase->y;
    return g_dpiCase->known;
}

// Two adapters, the second with every identifier byte distinct.
bool TwoAdapters(int32_t index, DisplayAdapterInfo* info) {
    // The version and identifier fields are left alone here. The zeros expected for this adapter
    // are therefore the values the caller put into the record beforehand.
    if (index == 0) {
        info->name = "llvmpipe (LLVM 15.0.6, 256 bits)";
        info->deviceName = "Mesa";
        return true;
    }
    // Returning false tells the caller that there are no more adapters, so the listing ends after
    // index 1.
    if (index != 1) return false;
    info->name = "Second";
    info->deviceName = "Vendor B";
    info->driverVersionHigh = -2;
    // 4000000000 is above 2147483647, the largest signed 32-bit number, so the low part has to be
    // carried as unsigned. The high part is negative to show that its sign is kept.
    info->driverVersionLow = 4000000000u;
    info->identifierData1 = 0xD7B71E3Eu;
    info->identifierData2 = 0x4a6e;
    info->identifierData3 = 0x11cf;
    const uint8_t tail[8] = {0xa2, 0x01, 0x00, 0x20, 0xaf, 0x6f, 0x3c, 0x0b};
    std::memcpy(info->identifierData4, tail, sizeof tail);
    return true;
}

// Gives a map entry as text for comparison. A missing key or map gives "<absent>", which keeps it
// apart from an entry that holds an empty text.
std::string MapText(int32_t map, const char* key) {
    CTaggedValue keyValue = TaggedValue_Undefined();
    TaggedValue_SetString(&keyValue, key);
    const CDS_Dictionary* dictionary = DsMap_Get(map);
    const KeyValuePair* pair = dictionary != nullptr ? dictionary->Find(&keyValue) : nullptr;
    // The key was needed only for the search. pair points into the map and not into the key, so it
    // may still be read.
    TaggedValue_Release(&keyValue);
    if (pair == nullptr) return "<absent>";
    if (pair->value.Kind() == KIND_STRING) return pair->value.str != nullptr ? pair->value.str : "";
    // The number goes through a 64-bit integer, which holds 4000000000 and prints it without
    // decimals.
    return std::to_string(static_cast<int64_t>(pair->value.real));
}

}  // namespace

TEST_F(ServiceFunctionsTest, DpiComesFromTheDisplayElse96) {
    const DpiCase cases[] = {
        {"display_tells", true, 120.0, 144.0, 120.0, 144.0},
        {"display_cannot_tell", false, 120.0, 144.0, 96.0, 96.0},
        {"nonsense_values", true, 0.0, -5.0, 96.0, 96.0},
    };
    // SetUp has installed an empty source, so this is the answer when there is nobody to ask.
    EXPECT_EQ(Call("display_get_dpi_x", {}).Real(), 96.0) << "no display source";
    EXPECT_EQ(Call("display_get_dpi_y", {}).Real(), 96.0);
    Service_SetDisplayInfoSource(DisplayInfoSource{.dpi = &ScriptedDpi});
    for (const DpiCase& c : cases) {
        // In the last case the display claims to know, but 0 and -5 are not usable, so each falls
        // back to 96 by itself or together.
        g_dpiCase = &c;
        EXPECT_EQ(Call("display_get_dpi_x", {}).Real(), c.expectedX) << c.name;
        EXPECT_EQ(Call("display_get_dpi_y", {}).Real(), c.expectedY) << c.name;
    }
    // The cases are local to this test, so the pointer is cleared before they go out of scope.
    g_dpiCase = nullptr;
}

TEST_F(ServiceFunctionsTest, OsGetInfoDescribesEveryAdapter) {
    const int32_t empty = static_cast<int32_t>(Call("os_get_info", {}).Real());
    ASSERT_NE(DsMap_Get(empty), nullptr);
    // Without adapters the script still gets a valid map, only an empty one. Neither map is
    // destroyed here; TearDown frees them together.
    EXPECT_EQ(DsMap_Get(empty)->Size(), 0) << "no adapter without a display";

    Service_SetDisplayInfoSource(DisplayInfoSource{.adapter = &TwoAdapters});
    const int32_t map = static_cast<int32_t>(Call("os_get_info", {}).Real());
    ASSERT_NE(DsMap_Get(map), nullptr);
    // Two adapters with five entries each: name, device name, the two driver version parts and the
    // identifier.
    EXPECT_EQ(DsMap_Get(map)->Size(), 10);
    // The identifier is printed in capitals as groups of 8, 4, 4, 4 and 12 digits. The first two
    // of the eight last bytes make the group A201 and the other six make 0020AF6F3C0B. The search
    // for a third adapter shows that the listing stopped in time.
    const std::pair<const char*, const char*> entries[] = {
        {"video_adapter_0_name", "llvmpipe (LLVM 15.0.6, 256 bits)"},
        {"video_adapter_0_device_name", "Mesa"},
        {"video_adapter_0_driver_version_high", "0"},
        {"video_adapter_0_driver_version_low", "0"},
        {"video_adapter_0_device_identifier", "{00000000-0000-0000-0000-000000000000}"},
        {"video_adapter_1_name", "Second"},
        {"video_adapter_1_device_name", "Vendor B"},
        {"video_adapter_1_driver_version_high", "-2"},
        {"video_adapter_1_driver_version_low", "4000000000"},
        {"video_adapter_1_device_identifier", "{D7B71E3E-4A6E-11CF-A201-0020AF6F3C0B}"},
        {"video_adapter_2_name", "<absent>"},
    };
    for (const auto& [key, expected] : entries) EXPECT_EQ(MapText(map, key), expected) << key;
}
