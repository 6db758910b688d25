// The platform-service built-ins (the "Quilo.." family): device and system
// queries, the GUI layer's size, the application surface, opening addresses,
// running another game, digests, and the services this desktop does not have,
// which answer neutrally.
#pragma once

#include <cstdint>

// The family's own rows in three groups; the family order puts the input
// area's virtual-key rows before the first, its Quilo mouse rows before the
// second and its device mouse rows before the third (the unsupported-platform
// rows follow with InitWin8Functions and InitPushFunctions).
void RegisterAchievementFunctions();
void RegisterDeviceFunctions();
void RegisterSystemServiceFunctions();
// The read-only variables os_type, os_device, os_version, os_browser,
// browser_width and browser_height.
void InitServiceVariables();
inline constexpr int32_t kServiceBuiltinVariableCount = 6;
// Once per frame from the step: the pause event.
void ServiceFunctions_Tick();
// At game end.
void ServiceFunctions_Finish();

// The decision url_open makes about a text: what to hand to the desktop opener
// (empty when refused) and the error to report (null when none).
struct UrlDecision {
    char target[1024 + 8];
    const char* error;
};
UrlDecision Url_Decide(const char* text);

// The unsupported-platform rows: store-app and push-notification built-ins.
void InitWin8Functions();
void InitPushFunctions();

// The digest and Base64 rows of the family.
void RegisterDigestFunctions();
