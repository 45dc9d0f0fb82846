// kelvane-query: the reference database without windows. Reads
// Referentiel.mdb in the working directory, never writes it.
#include "CatalogueTreeModel.h"
#include "Connection.h"
#include "DatabaseError.h"
#include "RubricCommand.h"
#include "SearchCommand.h"
#include "TableDump.h"
#include "TreeOutput.h"
#include "dmref.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace kelvane;

namespace {

const QString DatabaseFile = u"Referentiel.mdb"_s;

void write(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    std::fwrite(utf8.constData(), 1, std::size_t(utf8.size()), stdout);
}

int usage()
{
    std::fputs("usage: kelvane-query tables | trees | search < criteria | rubric COLUMN\n", stderr);
    return 2;
}

int tables()
{
    Connection connection;
    connection.open(DatabaseFile);
    for (const QString &table : {u"RNatureDoc"_s, u"RTypeDoc"_s, u"RTypeDocDétail"_s, u"RNomChamps"_s,
                                 u"RTableprincip"_s})
        write(dumpTable(connection, table));
    return 0;
}

// The output written, the process ends without freeing what it is about to
// lose anyway (the kernel releases the database lock with the descriptor).
[[noreturn]] void endProcess(int code)
{
    const bool written = std::fflush(stdout) == 0 && !std::ferror(stdout);
    std::fflush(stderr);
    _exit(written ? code : 1);
}

int trees()
{
    TdmR module;
    // A start-up cache serves the trees without reading any dataset.
    if (!module.openCachedCatalogues(DatabaseFile))
        module.create(DatabaseFile);
    CatalogueTreeModel niveau, phasage, fiches;
    module.setCatalogueTrees(&niveau, &phasage, &fiches);
    // Built in start-up order; printed in the order of the catalogue tabs.
    module.cataloguePhasage1niv();
    module.CatalogueNiveau1niv();
    module.CatalogueFiches1niv();
    writeOutline(u"Niveau Documentaire"_s, niveau, stdout);
    writeOutline(u"Phasage"_s, phasage, stdout);
    writeOutline(u"Fiches"_s, fiches, stdout);
    std::fflush(stdout);
    module.waitForStartupCache();
    endProcess(0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    try {
        const QString command = args.first();
        if (command == u"tables"_s && args.size() == 1)
            return tables();
        if (command == u"trees"_s && args.size() == 1)
            return trees();
        if (command == u"search"_s && args.size() == 1)
            return searchCommand();
        if (command == u"rubric"_s && args.size() == 2)
            return rubricCommand(args.at(1));
        return usage();
    } catch (const DatabaseError &error) {
        std::fprintf(stderr, "%s\n", error.text().toUtf8().constData());
        return 1;
    }
}
