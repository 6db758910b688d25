// The constants of the platform services (operating systems, devices, browsers,
// achievements and leaderboards, asset and data-structure types, social login),
// registered after the built-in constants.
#pragma once

#include <cstdint>

void InitServiceConstants();
// How many constants InitServiceConstants adds.
int32_t ServiceConstants_Count();
