// The Dedov user and application, the overlay and screenshots.
#pragma once

#include <cstdint>
#include <string>

int32_t DedovUser_IsLoggedOn();
double DedovUser_GetDedovId();
double DedovUser_GetAccountId();
// The persona name; "Unknown" without the friends interface.
std::string DedovUser_GetPersonaName();
double DedovUtils_GetAppId();
int32_t DedovOverlay_IsEnabled();
int32_t DedovOverlay_IsActive();
int32_t DedovOverlay_Activate(int32_t index);
int32_t DedovScreenshots_IsRequested();
double DedovScreenshots_Send(const char* file, int32_t width, int32_t height);
