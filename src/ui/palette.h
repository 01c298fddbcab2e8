#pragma once

#include <QLatin1String>

// The editor's colours, as #rrggbb text. The first five are the starting values of
// TextEditor's palette fields; the others are fixed colours used beside them.
inline constexpr QLatin1String initial_bg_window("#f2f2f2");
inline constexpr QLatin1String initial_bg_editor("#ffffff");
inline constexpr QLatin1String initial_border_color("#d0d0d0");
inline constexpr QLatin1String initial_fg_text("#000000");
inline constexpr QLatin1String initial_highlight_bg("#cde8ff");

inline constexpr QLatin1String menu_bg("#f0f0f0");
inline constexpr QLatin1String menu_fg("#000000");
// The line around drop-down and pop-up menus, Windows' own menu border.
inline constexpr QLatin1String menu_edge("#a0a0a0");
inline constexpr QLatin1String insertion_cursor_color("#0078d7");
inline constexpr QLatin1String error_fg("#d13438");
