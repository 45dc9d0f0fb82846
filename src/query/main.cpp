// SPDX-License-Identifier: GPL-3.0-or-later
// kelvane-query: the reference database without windows. Reads
// Referentiel.mdb in the working directory (or the folder given with -C),
// never writes it.
#include "catalogues/CatalogueBuilder.h"
#include "catalogues/CatalogueTreeModel.h"
#include "data/Connection.h"
#include "data/DatabaseError.h"
#include "data/DataModule.h"
#include "grid/OutputBuffer.h"
#include "platform/LargeHeap.h"
#include "query/ChangesCommand.h"
#include "query/FindCommand.h"
#include "query/ProcessEnd.h"
#include "query/RubricCommand.h"
#include "query/SearchCommand.h"
#include "query/TableDump.h"
#include "query/TreeOutput.h"
#include "startup/ApplicationIdentity.h"
#include "startup/CommandLine.h"
#include "startup/ReferenceLocation.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include <cstdio>

#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace kelvane;

namespace {

const QString DatabaseFile = u"Referentiel.mdb"_s;

const QString Usage = u"usage : kelvane-query [-C DOSSIER] tables | trees | search [-o FICHIER] [--saved NOM | < criteres] | rubric COLONNE [-o FICHIER] | rubric --list | find [--facets] [--limit N] [--retry-damaged] TEXTE | changes"_s;

int usage(const QString &error = {})
{
    printError(error.isEmpty() ? Usage : error + u'\n' + Usage);
    return 2;
}

// -C: the reference is read in that folder (or the folder of the
// Referentiel.mdb given), exactly as if the tool were started there.
bool enterReference(const QString &argument)
{
    const ReferencePlace place = placeFromArgument(QDir::currentPath(), argument);
    const QString error = place.kind == ReferencePlace::Refused ? place.error : enterFolder(place.folder);
    if (!error.isEmpty())
        printError(error);
    return error.isEmpty();
}

[[noreturn]] void tables()
{
    Connection connection;
    connection.open(DatabaseFile);
    OutputBuffer out(STDOUT_FILENO);
    for (const QString &table : {u"RNatureDoc"_s, u"RTypeDoc"_s, u"RTypeDocDétail"_s, u"RNomChamps"_s,
                                 u"RTableprincip"_s})
        out.append(dumpTable(connection, table).toUtf8());
    if (!out.flush())
        noteOutputError(out.errorNumber());
    endProcess(out.ok() ? 0 : 1);
}

[[noreturn]] void trees()
{
    TdmR module;
    CatalogueTreeModel niveau, phasage, fiches;
    CatalogueBuilder builder(module, &niveau, &phasage, &fiches);
    // A start-up cache serves the trees without reading any dataset.
    if (!builder.openCachedCatalogues(DatabaseFile))
        module.create(DatabaseFile);
    // Built in start-up order; printed in the order of the catalogue tabs.
    builder.cataloguePhasage1niv();
    builder.CatalogueNiveau1niv();
    builder.CatalogueFiches1niv();
    const bool written = writeOutline(u"Niveau Documentaire"_s, niveau, stdout)
        && writeOutline(u"Phasage"_s, phasage, stdout) && writeOutline(u"Fiches"_s, fiches, stdout);
    // The cache written after a first read is the one thing that must
    // outlive the output.
    module.waitForStartupCache();
    endProcess(written ? 0 : 1);
}

} // namespace

int main(int argc, char **argv)
{
    // Before anything is allocated in earnest.
    kelvane::platform::reserveLargeHeap(std::size_t(256) << 20);
    QCoreApplication app(argc, argv);
    setApplicationIdentity(u"kelvane-query"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(u"Lit le référentiel sans fenêtre et écrit sur la sortie standard.\n"
                                     "Commandes :\n"
                                     "  tables          le contenu des tables\n"
                                     "  trees           les trois catalogues\n"
                                     "  search          la recherche décrite sur l'entrée standard\n"
                                     "  rubric COLONNE  les documents d'une rubrique\n"
                                     "  rubric --list   les noms des rubriques\n"
                                     "  find TEXTE      la recherche rapide (intitulés, références, mots clés, texte des PDF)\n"
                                     "                  avec --facets, suivie d'une ligne par facette :\n"
                                     "                  « # nature<TAB>libellé<TAB>nombre », du plus grand\n"
                                     "                  nombre au plus petit, puis « # decade<TAB>première\n"
                                     "                  année<TAB>nombre », la plus récente d'abord ; valeur\n"
                                     "                  vide, en dernier, pour les documents sans nature ou\n"
                                     "                  sans année ; avec --limit N, seulement les N premiers\n"
                                     "                  documents (les facettes les comptent tous)\n"
                                     "  changes         les documents nouveaux, retirés ou révisés depuis la version précédente"_s);
    const QCommandLineOption folder(u"C"_s,
                                    u"Lit le référentiel du DOSSIER (ou du fichier Referentiel.mdb donné) au lieu "
                                    "du dossier courant."_s,
                                    u"DOSSIER"_s);
    const QCommandLineOption output(u"o"_s,
                                    u"Écrit les résultats de search et rubric dans FICHIER, exportés comme depuis "
                                    "une liste, au lieu de la sortie standard."_s,
                                    u"FICHIER"_s);
    const QCommandLineOption saved(u"saved"_s,
                                   u"search : lance la recherche enregistrée sous NOM au lieu de lire les critères."_s,
                                   u"NOM"_s);
    const QCommandLineOption list(u"list"_s, u"Avec rubric : liste les noms des rubriques."_s);
    const QCommandLineOption facets(u"facets"_s,
                                    u"Après les résultats de find, leur nombre par nature et par décennie "
                                    "d'édition (lignes commençant par « # »)."_s);
    const QCommandLineOption limit(u"limit"_s, u"find : n'écrit que les N premiers documents trouvés."_s, u"N"_s);
    const QCommandLineOption retryDamaged(u"retry-damaged"_s,
                                          u"Avec find : relit les fichiers PDF notés illisibles lors d'une "
                                          "indexation précédente."_s);
    parser.addOptions({folder, output, saved, list, facets, limit, retryDamaged});
    parser.addPositionalArgument(u"commande"_s, u"tables, trees, search, rubric, find ou changes."_s,
                                 u"commande [argument]"_s);
    const QString error = parseCommandLine(parser, app.arguments());
    if (!error.isEmpty())
        return usage(error);
    const QStringList args = parser.positionalArguments();
    if (args.isEmpty())
        return usage();
    const QString outputFile = parser.value(output);
    if (parser.isSet(output)
        && (outputFile.isEmpty() || (args.first() != u"search"_s && args.first() != u"rubric"_s)))
        return usage();
    if (parser.isSet(saved) && (parser.value(saved).isEmpty() || args.first() != u"search"_s))
        return usage();
    if (parser.isSet(list) && (args != QStringList{u"rubric"_s} || parser.isSet(output)))
        return usage();
    if ((parser.isSet(facets) || parser.isSet(retryDamaged)) && args.first() != u"find"_s)
        return usage();
    int findLimit = -1; // every document found
    if (parser.isSet(limit)) {
        bool ok = false;
        findLimit = parser.value(limit).toInt(&ok);
        if (!ok || findLimit < 0 || args.first() != u"find"_s)
            return usage(u"--limit attend un nombre entier positif ou nul, avec find."_s);
    }
    if (parser.isSet(list))
        listRubrics(); // no database is read
    if (parser.isSet(folder) && !enterReference(parser.value(folder)))
        return 1;
    try {
        const QString command = args.first();
        if (command == u"tables"_s && args.size() == 1)
            tables();
        if (command == u"trees"_s && args.size() == 1)
            trees();
        if (command == u"search"_s && args.size() == 1)
            searchCommand(outputFile, parser.value(saved));
        if (command == u"rubric"_s && args.size() == 2)
            rubricCommand(args.at(1), outputFile);
        if (command == u"find"_s && args.size() == 2)
            endProcess(findCommand(args.at(1), parser.isSet(facets), findLimit, parser.isSet(retryDamaged)));
        if (command == u"changes"_s && args.size() == 1)
            changesCommand();
        return usage();
    } catch (const DatabaseError &failure) {
        printError(failure.text());
        return 1;
    }
}
