#pragma once

#include <QString>
#include <QStringView>

// The text a line is drawn with: the same length as the stored text, so that columns map
// one to one, but with the characters the text layout would mishandle replaced. U+2028
// and U+2029 would break the display line, and control characters would show as boxes;
// they show as a space. Tab keeps its stops and a CR already draws as nothing.
QString display_text(QStringView text);
