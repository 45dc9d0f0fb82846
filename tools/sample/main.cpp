// SPDX-License-Identifier: GPL-3.0-or-later
// kelvane-mksample SOURCE_DIR OUTPUT_DIR
// Builds the sample database from its readable source: OUTPUT_DIR/Referentiel.mdb
// and one small PDF per linked document in OUTPUT_DIR/doc, plus the two PDFs
// the program opens from its help menu.

#include "PdfSheet.h"
#include "ReferentielSchema.h"
#include "SourceFiles.h"

#include <QDir>
#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <QThreadPool>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

// This is the single paragraph on every per-document sheet.
const QString kSampleNote =
    u"Document d'exemple de la base de démonstration Kelvane : il tient la place du document "
    u"original, qui n'est pas distribué avec cet échantillon."_s;
const QString kFootnote = u"Kelvane 3 — référentiel de la construction · document d'exemple"_s;

// Maps each row's code column to its label column. A repeated code keeps the label of the last
// row, since QHash::insert replaces, and a missing column reads as an empty string.
QHash<QString, QString> labels(const QList<QVariantMap> &rows, const QString &code, const QString &label)
{
    QHash<QString, QString> map;
    for (const QVariantMap &row : rows)
        map.insert(row.value(code).toString(), row.value(label).toString());
    return map;
}

// An em dash stands in for an empty value on the sheet.
QString orDash(const QString &s) { return s.isEmpty() ? u"—"_s : s; }

// Builds one sheet from a document row, turning its nature, type and detail codes into labels
// through the tables from labels(). A code with no entry gives an empty label and so prints as a
// dash.
PdfSheet documentSheet(const QVariantMap &doc, const QHash<QString, QString> &natures,
                       const QHash<QString, QString> &types, const QHash<QString, QString> &details)
{
    PdfSheet sheet;
    sheet.heading = u"Kelvane — Référentiel de la construction"_s;
    sheet.title = doc.value(u"IntituléDoc"_s).toString();
    const QString complement = doc.value(u"ComplIntituleDoc"_s).toString();
    // The complement goes on a second line of the large title.
    if (!complement.isEmpty())
        sheet.title += u"\n"_s + complement;
    // A null year prints as a dash; any other value goes through toInt(), so one that is not a
    // number prints as 0.
    const QVariant year = doc.value(u"AnnéeEdition"_s);
    sheet.fields = {
        {u"Référence"_s, orDash(doc.value(u"Réfdoc"_s).toString())},
        {u"Année d'édition"_s, year.isNull() ? u"—"_s : QString::number(year.toInt())},
        {u"Nature"_s, orDash(natures.value(doc.value(u"NatureDoc"_s).toString()))},
        {u"Type"_s, orDash(types.value(doc.value(u"TypeDoc"_s).toString()))},
        {u"Contenu"_s, orDash(details.value(doc.value(u"TypeDocDétail"_s).toString()))},
        {u"Code"_s, orDash(doc.value(u"CodeDoc"_s).toString())},
    };
    sheet.paragraphs = {kSampleNote};
    sheet.footnote = kFootnote;
    return sheet;
}

PdfSheet newsSheet()
{
    PdfSheet sheet;
    sheet.heading = u"Kelvane — Nouveautés"_s;
    sheet.title = u"Les nouveautés de la version 3"_s;
    sheet.paragraphs = {
        u"• Trois catalogues pour parcourir le référentiel : par phase du projet, par niveau "
        u"documentaire et le catalogue des fiches techniques."_s,
        u"• Un moteur de recherche multicritère : jusqu'à neuf critères (intitulé, référence, "
        u"nature, type, contenu, année d'édition, rubriques du bâtiment) reliés par ET ou OU."_s,
        u"• L'assistant graphique : cliquez sur une partie de l'ouvrage illustré pour obtenir "
        u"les documents qui la concernent."_s,
        u"• Export de toute liste de résultats vers un fichier CSV, à ouvrir dans un tableur."_s,
        u"• Ouverture directe du document PDF depuis chaque liste."_s,
    };
    sheet.footnote = u"Kelvane 3 — document d'exemple"_s;
    return sheet;
}

PdfSheet presentationSheet()
{
    PdfSheet sheet;
    sheet.heading = u"Kelvane — Présentation"_s;
    sheet.title = u"Kelvane, le référentiel documentaire de la construction"_s;
    sheet.paragraphs = {
        u"Kelvane réunit dans une seule base les textes réglementaires, les documents techniques "
        u"réglementaires (DTR), les normes algériennes, européennes et internationales, les guides "
        u"et recommandations ainsi que les fiches techniques des produits de construction."_s,
        u"Chaque document est classé par phase du projet (exigences d'habitabilité, conception "
        u"et études, réalisation, livraison), par niveau documentaire, par intervenant et par "
        u"partie d'ouvrage : sol, infrastructure, superstructure, clos et couvert, corps d'état "
        u"techniques, étanchéité et autres ouvrages."_s,
        u"Maîtres d'ouvrage, maîtres d'oeuvre, bureaux de contrôle, entreprises et laboratoires "
        u"y trouvent en quelques clics le document qui s'applique à leur ouvrage."_s,
    };
    sheet.footnote = u"Kelvane 3 — document d'exemple"_s;
    return sheet;
}

// Writes the sheets on every core: nearly all the time goes into embedding
// the font in each file.
bool writeAll(const QList<std::pair<QString, PdfSheet>> &jobs, QString *error)
{
    // The mutex guards firstError, which keeps only the first failure reported by any job.
    QMutex mutex;
    QString firstError;
    // The pool is local, so waitForDone() below bounds the life of every task.
    QThreadPool pool;
    for (const auto &job : jobs) {
        // The lambda captures by reference; this is valid only because the pool waits for all
        // tasks before mutex, firstError or jobs go out of scope.
        pool.start([&mutex, &firstError, &job] {
            QString why;
            if (!writePdfSheet(job.first, job.second, &why)) {
                const QMutexLocker lock(&mutex);
                if (firstError.isEmpty())
                    firstError = why;
            }
        });
    }
    // All tasks must finish before firstError is read.
    pool.waitForDone();
    *error = firstError;
    // An empty firstError means every job succeeded.
    return firstError.isEmpty();
}

// Prints the message to stderr and gives the process exit status 1.
int failWith(const QString &message)
{
    QTextStream(stderr) << "kelvane-mksample: " << message << Qt::endl;
    return 1;
}

} // namespace

// The steps run in this order: start the GUI application, check the arguments, read the source,
// create OUTPUT_DIR/doc, write the database, empty the doc folder of PDFs, then write every sheet.
// Any failure stops the run with status 1 before the later steps.
int main(int argc, char **argv)
{
    // PDFs need fonts, not a screen: run anywhere, including without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // writePdfSheet needs a QGuiApplication for its fonts, so it is created before any other work.
    QGuiApplication app(argc, argv);

    // Exactly two arguments are expected after the program name, counted once Qt has taken out its
    // own options.
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3)
        return failWith(u"usage: kelvane-mksample SOURCE_DIR OUTPUT_DIR"_s);
    const QString sourceDir = args.at(1);
    const QDir out(args.at(2));

    fixtures::Referentiel referentiel;
    QString error;
    if (!fixtures::readSource(sourceDir, &referentiel, &error))
        return failWith(error);
    // mkpath creates OUTPUT_DIR as well as its doc subfolder when they are missing.
    if (!out.mkpath(u"doc"_s))
        return failWith(u"cannot create %1"_s.arg(out.filePath(u"doc"_s)));
    if (!fixtures::writeReferentiel(out.filePath(u"Referentiel.mdb"_s), referentiel, &error))
        return failWith(error);

    // Start from an empty doc folder so that a renamed link leaves no stale PDF.
    QDir doc(out.filePath(u"doc"_s));
    // Only *.pdf files are removed; other files in doc stay.
    for (const QString &name : doc.entryList({u"*.pdf"_s}, QDir::Files))
        doc.remove(name);

    // These lookup tables turn the codes stored on each document into the labels shown on its
    // sheet.
    const auto natures = labels(referentiel.natures, u"codeNatureDoc"_s, u"NatureDoc"_s);
    const auto types = labels(referentiel.types, u"codeTypeDoc"_s, u"TypeDoc"_s);
    const auto details = labels(referentiel.details, u"codeTypeDocDétail"_s, u"TypeDocDétail"_s);
    QList<std::pair<QString, PdfSheet>> jobs;
    // A document whose LienDoc is empty gets no PDF; the others are written to doc/<link>.pdf.
    for (const QVariantMap &d : std::as_const(referentiel.documents)) {
        const QString link = d.value(u"LienDoc"_s).toString();
        if (!link.isEmpty())
            jobs.append({doc.filePath(link + u".pdf"_s), documentSheet(d, natures, types, details)});
    }
    // The two help-menu PDFs are added after the per-document sheets.
    jobs.append({doc.filePath(u"KelvaneNews.pdf"_s), newsSheet()});
    jobs.append({doc.filePath(u"Kelvane.pdf"_s), presentationSheet()});
    if (!writeAll(jobs, &error))
        return failWith(error);

    // The document count includes rows without a link, and the file count includes the two help
    // PDFs. For example, 10 documents of which 8 have links print "10 documents, 10 PDF files".
    QTextStream(stdout) << referentiel.documents.size() << " documents, " << jobs.size()
                        << " PDF files in " << QDir::toNativeSeparators(out.absolutePath()) << Qt::endl;
    return 0;
}
