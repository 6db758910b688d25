// Store-app and local push-notification built-ins of other platforms: they exist
// so that code written for those platforms runs, and answer a fixed value.
#include "code/BuiltinFunctions.h"
#include "core/Console.h"
#include "core/TaggedValue.h"
#include "files/ServiceFunctions.h"

namespace {

// Serves each row of kWin8Rows. The arguments are not looked at, so rows with 0 to 8 of them can
// share it, and a query such as win8_device_touchscreen_available answers 0.
RUNNER_BUILTIN(F_Win8Unsupported) {
    TaggedValue_SetReal(&result, 0.0);
    g_NormalConsole->Output("Windows8 functionality not supported\n");
}

// Answers 0, where the other push built-ins answer -1.
RUNNER_BUILTIN(F_PushLocalNotification) {
    TaggedValue_SetReal(&result, 0.0);
    g_NormalConsole->Output("Push notification functionality not supported on this platform\n");
}

// Shared by the two notification queries and the cancel call; unlike the handlers above it prints
// nothing.
RUNNER_BUILTIN(F_NoNotification) { TaggedValue_SetReal(&result, -1.0); }

// A row here is all a further name needs, since InitWin8Functions walks the whole table. The count
// matters only for registration, because the handler ignores its arguments.
constexpr struct {
    const char* name;
    int32_t argCount;
} kWin8Rows[] = {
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
};

}  // namespace

// The names are string literals and the table is static, so the pointers passed on stay valid
// after the loop.
void InitWin8Functions() {
    for (const auto& row : kWin8Rows) Code_Function_Register(row.name, &F_Win8Unsupported, row.argCount);
}

// Only the push call itself takes four arguments; the queries and the cancel call take one each.
void InitPushFunctions() {
    g_NormalConsole->Output("InitPushFunctions...");
    Code_Function_Register("push_local_notification", &F_PushLocalNotification, 4);
    Code_Function_Register("push_get_first_local_notification", &F_NoNotification, 1);
    Code_Function_Register("push_get_next_local_notification", &F_NoNotification, 1);
    Code_Function_Register("push_cancel_local_notification", &F_NoNotification, 1);
}
