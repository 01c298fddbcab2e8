#pragma once

// Where the Windows fonts that the editor asks for are not installed (Linux), names
// installed faces of the same style to stand in for them, so that Chinese text renders:
// a Song (serif) face for 新宋体 and a sans face for Microsoft YaHei UI. Elsewhere it does
// nothing. Safe to call more than once.
void register_font_substitutes();
