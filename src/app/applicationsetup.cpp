#include "app/applicationsetup.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <malloc.h>

namespace nubivu {

void keepPictureMemory() {
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
}

QLocale programLocale() { return QLocale(QLocale::Japanese, QLocale::Japan); }

void setApplicationIdentity() { QCoreApplication::setApplicationName(QStringLiteral("Nubivu")); }

bool loadQtTranslations(QCoreApplication& app, const QLocale& locale, const QString& folder) {
    auto* translator = new QTranslator(&app);
    // "qt" gathers the translations of every Qt module installed.
    if (!translator->load(locale, QStringLiteral("qt"), QStringLiteral("_"), folder) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

bool loadQtTranslations(QCoreApplication& app, const QLocale& locale) {
    return loadQtTranslations(app, locale, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

} // namespace nubivu
