// Key codes and modifier sets that the grid behaviours see: Windows virtual-key numbers, so that
// letters arrive as their upper-case code whatever the case typed.
#pragma once

#include <cstdint>

using TShiftState = std::uint8_t;
enum : std::uint8_t { ssShift = 1, ssAlt = 2, ssCtrl = 4 };

namespace vk {
inline constexpr int Return = 13, Up = 38, Down = 40, Insert = 45, Delete = 46, Y = 'Y';
inline constexpr int Back = 8, Tab = 9, Shift = 16, Control = 17, Menu = 18, Escape = 27, Space = 32;
inline constexpr int Prior = 33, Next = 34, End = 35, Home = 36, Left = 37, Right = 39;
inline constexpr int Apps = 93, F2 = 113, F4 = 115, F10 = 121;
}  // namespace vk
