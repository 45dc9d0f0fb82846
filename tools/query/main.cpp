// kelvane-query: the reference database without windows. Reads
// Referentiel.mdb in the working directory, never writes it.
#include "CatalogueTreeModel.h"
#include "Connection.h"
#include "DatabaseError.h"
#include "FindCommand.h"
#include "RubricCommand.h"
#include "SearchCommand.h"
#include "TableDump.h"
#include "dmref.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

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
    std::fputs("usage: kelvane-query tables | trees | search < criteria | rubric COLUMN | find TEXT\n", stderr);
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

int trees()
{
    TdmR module;
    module.create(DatabaseFile);
    CatalogueTreeModel niveau, phasage, fiches;
    module.setCatalogueTrees(&niveau, &phasage, &fiches);
    // Built in start-up order; printed in the order of the catalogue tabs.
    module.cataloguePhasage1niv();
    module.CatalogueNiveau1niv();
    module.CatalogueFiches1niv();
    write(u"== Niveau Documentaire\n"_s + niveau.outline());
    write(u"== Phasage\n"_s + phasage.outline());
    write(u"== Fiches\n"_s + fiches.outline());
    return 0;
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
        if (command == u"find"_s && args.size() == 2)
            return findCommand(args.at(1));
        return usage();
    } catch (const DatabaseError &error) {
        std::fprintf(stderr, "%s\n", error.text().toUtf8().constData());
        return 1;
    }
}
