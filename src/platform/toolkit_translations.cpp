/*
 * Tries the catalogue in the program's own translations folder, then in Qt's. The first one that
 * loads is installed, and the application owns the translator.
 */
#include "platform/toolkit_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

void install_toolkit_translations(QCoreApplication &application)
{
    const QString catalogue = QStringLiteral("qtbase_zh_CN");
    const QStringList folders = {QCoreApplication::applicationDirPath() +
                                     QStringLiteral("/translations"),
                                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    auto *translator = new QTranslator(&application);
    for (const QString &folder : folders) {
        if (translator->load(catalogue, folder)) {
            QCoreApplication::installTranslator(translator);
            return;
        }
    }
    // No folder had the catalogue, so the unused translator is freed.
    delete translator;
}
