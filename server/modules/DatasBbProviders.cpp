#include "server/modules/ProviderCatalogue.h"

// The report module's providers. Their queries were the incomplete "select * from ", so they
// run only the command text a report sends, and they write nothing.

namespace lm::server {

namespace {

QList<Provider> reportModuleProviders()
{
    static const char *const names[] = {
        "pKhXsHz", "pKhXsMx", "pHpXsHz", "pHpXsMx", "pYwyXsHz", "pYwyXsMx", "pDqXsHz", "pDqXsMx",
        "pHplbXsHz", "pHplbXsMx", "pHpXsMlHz", "pHpXsMlMx", "pXsMlAdjs", "pYwyYjtj", "pXsddQk",
        "pXsMsdj", "pXsMlNb", "pXsMlNbMx", "pGysGhHz", "pGysGhMx", "pHpCgHz", "pHpCgMx",
        "pYwyCgHz", "pYwyCgMx", "pCgddQk", "pCgMfDj", "pCkkcHz", "pCkkcMx", "pHpCwb", "pYskZb",
        "pYskZlfx", "pYfkZb", "pYfkZlfx", "pYskMx", "pYfkMx", "pYskZlMx", "pYfkZlMx", "pFxt",
        "pRqLsz", "pGysLsz", "pKhLsz", "pSzLsz", "pCkLsz", "pSzHz", "pXjyhHz", "pYyqkHz",
        "pSzMx", "pXjyhMx", "pYylrb", "pJdqYsk", "pCqYsk", "pJdqYfk", "pCqYfk", "pBbPub",
    };
    QList<Provider> list;
    for (const char *name : names) {
        Provider p;
        p.name = QString::fromLatin1(name);
        p.dataset = p.name == QLatin1String("pBbPub") ? QStringLiteral("adoPub") : p.name.mid(1);
        list << p;
    }
    return list;
}

} // namespace

const ProviderCatalogue &datasBbCatalogue()
{
    static const ProviderCatalogue catalogue(reportModuleProviders());
    return catalogue;
}

} // namespace lm::server
