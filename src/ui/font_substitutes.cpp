#include "ui/font_substitutes.h"

#include <QFont>

void register_font_substitutes()
{
#if defined(Q_OS_LINUX)
    // Faces from fonts-noto-cjk. Qt consults substitutes only for families it does not
    // have, so an installed 新宋体 still wins.
    QFont::insertSubstitution(QStringLiteral("新宋体"), QStringLiteral("Noto Serif CJK SC"));
    QFont::insertSubstitution(QStringLiteral("Microsoft YaHei UI"),
                              QStringLiteral("Noto Sans CJK SC"));
#endif
}
