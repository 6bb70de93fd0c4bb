// Writes src/text/a68prelude_table.inc from the installed a68g:
//   makeprelude [A68G] OUTPUT
// runs `a68g --preludelisting --moids --norun` on an empty program in a
// temporary folder and writes the table its listing gives.
#include "preludelisting.h"
#include "text/a68prelude.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2 || args.size() > 3) {
        std::fprintf(stderr, "usage: makeprelude [A68G] OUTPUT\n");
        return 2;
    }
    const QString a68g = args.size() == 3 ? args[1] : QStringLiteral("a68g");
    QString error;
    const QByteArray listing = runPreludeListing(a68g, &error);
    if (listing.isEmpty()) {
        std::fprintf(stderr, "makeprelude: %s\n", qPrintable(error));
        return 1;
    }
    const QByteArray table = a68::formatPreludeTable(a68::parsePreludeListing(listing));
    QFile out(args.last());
    if (!out.open(QIODevice::WriteOnly) || out.write(table) != table.size()) {
        std::fprintf(stderr, "makeprelude: cannot write %s\n", qPrintable(args.last()));
        return 1;
    }
    return 0;
}
