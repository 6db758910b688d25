// Key codes are the classic virtual-key codes, which saved games store.
#pragma once

#include <cstdint>

namespace VirtualKey {
// Ranges are given by their ends, so the keys between are reached by adding: F4 is kF1 + 3 = 115,
// and numpad 9 is kNumpad0 + 9 = 105, just below kMultiply. Shift, Control and Alt have a code for
// either side (16 to 18) besides the left and right ones (160 to 165).
inline constexpr int32_t kBack = 8, kTab = 9, kReturn = 13, kShift = 16, kControl = 17, kAlt = 18, kPause = 19,
                         kCapital = 20, kEscape = 27, kSpace = 32, kPrior = 33, kNext = 34, kEnd = 35, kHome = 36,
                         kLeft = 37, kUp = 38, kRight = 39, kDown = 40, kPrintScreen = 44, kInsert = 45, kDelete = 46,
                         kLeftWin = 91, kRightWin = 92, kApps = 93, kNumpad0 = 96, kMultiply = 106, kAdd = 107,
                         kSeparator = 108, kSubtract = 109, kDecimal = 110, kDivide = 111, kF1 = 112, kF4 = 115,
                         kF24 = 135, kNumLock = 144, kScroll = 145, kLeftShift = 160, kRightShift = 161,
                         kLeftControl = 162, kRightControl = 163, kLeftAlt = 164, kRightAlt = 165, kOem1 = 186,
                         kOemPlus = 187, kOemComma = 188, kOemMinus = 189, kOemPeriod = 190, kOem2 = 191,
                         kOem3 = 192, kOem4 = 219, kOem5 = 220, kOem6 = 221, kOem7 = 222, kOem102 = 226;
}  // namespace VirtualKey
