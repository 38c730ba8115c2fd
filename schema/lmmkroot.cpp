// Makes or refreshes an install root: the account-set template, the account directory with
// a demo account set, and the client's demo.txt. Existing account sets are never touched.

#include "schema/SchemaBuilder.h"

#include "platform/core/Errors.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lmmkroot"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Creates the databases of an install root (Server/ and Client/)."));
    parser.addHelpOption();
    const QCommandLineOption rootOption(QStringLiteral("root"), QStringLiteral("The install root to create or refresh."),
                                        QStringLiteral("DIR"));
    parser.addOption(rootOption);
    parser.process(app);

    QTextStream err(stderr);
    if (!parser.isSet(rootOption)) {
        err << "lmmkroot: --root DIR is required\n";
        return 2;
    }
    try {
        lm::schema::createInstallRoot(parser.value(rootOption));
    } catch (const lm::DataError &e) {
        err << "lmmkroot: " << e.message() << '\n';
        return 1;
    }
    return 0;
}
