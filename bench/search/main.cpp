// SPDX-License-Identifier: GPL-3.0-or-later
// kelvane-bench-search [documents...]: a nine-criterion search (title,
// years, lists, flags, texts, ET and OU) on generated databases, default
// 20000 and 100000 documents. Prints the median of several runs of each
// step, in milliseconds.
#include "data/DataModule.h"
#include "data/DocumentQuery.h"
#include "data/DocumentSql.h"
#include "Generated.h"
#include "grid/DBPersoGrid.h"
#include "search/LookupComboBox.h"
#include "search/SearchPage.h"
#include "search/SearchQueryBuilder.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;
using namespace kelvane;

namespace {

// Every step is timed this many times; with seven, the reported median is the fourth smallest.
const int Runs = 7;

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Wall time of one call in milliseconds; the std::function lets each step be a lambda over the
// bench's locals.
double timed(const std::function<void()> &step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    return double(timer.nsecsElapsed()) / 1e6;
}

// One criterion as typed: link is ET, OU or empty for the first; value is a text, a year range
// "from|to", a list code, or empty for a flag.
struct Input {
    QString link, field, value;
};

// The criteria as a user enters them; list values are codes.
const QList<Input> Criteria = {
    {{}, u"IntituléDoc"_s, u"béton"_s},
    {u"ET"_s, u"AnnéeEdition"_s, u"1990|2017"_s},
    {u"ET"_s, u"NatureDoc"_s, u"2"_s},
    {u"ET"_s, u"Livraison"_s, {}},
    {u"OU"_s, u"Réfdoc"_s, u"NA 1"_s},
    {u"ET"_s, u"TypeDoc"_s, u"T5"_s},
    {u"ET"_s, u"MotCles1"_s, u"ciment"_s},
    {u"OU"_s, u"TypeDocDétail"_s, u"D4"_s},
    {u"ET"_s, u"ConceptionEtudes"_s, {}},
};

void enter(SearchPage &page, TdmR &module, const Input &input)
{
    // The scan makes the row named input.field current in Snomchamps, the last match winning if a
    // name repeats; with no match the position stays where it was.
    Dataset &fields = *module.Snomchamps;
    const int name = fields.requireField(u"nomchamp"_s);
    for (int r = 0; r < fields.recordCount(); ++r) {
        if (fields.plainStringAt(r, name) == input.field)
            fields.setPosition(r);
    }
    // Simulates the click on the field list once the wanted field is the current row.
    page.PersoDBGrid1CellClick(0);
    // OU checks RadioButton4; anything else, ET or empty, checks RadioButton3.
    page.RadioButton4->setChecked(input.link == u"OU"_s);
    page.RadioButton3->setChecked(input.link != u"OU"_s);
    // The field's type chooses the input: txt fills Edit1, dat splits at '|' ("1990|2017" gives
    // 1990 and 2017), typ picks the code in each visible list; other types enter no value.
    const QString type = fields.asString(u"typechamp"_s);
    if (type == u"txt"_s) {
        page.Edit1->setText(input.value);
    } else if (type == u"dat"_s) {
        page.Edit3->setText(input.value.section(u'|', 0, 0));
        page.Edit4->setText(input.value.section(u'|', 1, 1));
    } else if (type == u"typ"_s) {
        for (auto *list : page.findChildren<LookupComboBox *>()) {
            if (!list->isHidden()) {
                // activated is emitted by hand because setCurrentIndex only emits
                // currentIndexChanged, while a user's choice would also send activated; findData
                // gives -1 for an unknown code.
                list->setCurrentIndex(list->findData(input.value));
                Q_EMIT list->activated(list->currentIndex());
            }
        }
    }
    // Adds the criterion; benchmark then checks through incr that all nine were taken.
    page.Button1Click();
}

// Datasets reuse the rows of their last run while query and values stay
// the same; each timed run must really query.
void forgetLastRuns(TdmR &module)
{
    // Emptying the SQL of both the result and the count datasets makes the next open differ from
    // the last, so nothing is reused.
    for (Dataset *dataset : {module.SQuery, module.SQueryCount}) {
        dataset->close();
        dataset->setSql({});
    }
}

bool benchmark(int documents)
{
    QTemporaryDir dir;
    QString error;
    QElapsedTimer timer;
    timer.start();
    if (!fixtures::writeReferentiel(QDir(dir.path()).filePath(u"Referentiel.mdb"_s),
                                    fixtures::generated(documents, 20170401), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    // Whole milliseconds spent writing the generated file.
    const double written = double(timer.elapsed());
    QDir::setCurrent(dir.path());
    TdmR module;
    const double opened = timed([&] { module.create(); });

    SearchPage page;
    // Page messages are printed to stderr, with no user there to answer them.
    page.setMessageHandler([](QMessageBox::Icon, const QString &text) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    });
    page.resize(1004, 510);
    page.setDataModule(&module);
    page.resetCriteriaList();
    page.show();
    for (const Input &input : Criteria)
        enter(page, module, input);
    // A criterion the page did not take leaves incr short, and the timings would not be of the
    // nine-criterion search.
    if (page.incr != Criteria.size()) {
        std::fprintf(stderr, "only %d criteria entered\n", page.incr);
        return false;
    }
    // Read once from the page and reused by every timed build.
    const QList<search::Criterion> criteria = page.criteria();

    // The steps one by one, the results grid detached.
    page.PersoDBGrid2->setDataSource(nullptr);
    QList<double> build, query, count, model, click;
    search::SearchFilter filter;
    for (int run = 0; run < Runs; ++run) {
        build << timed([&] {
            // Times only turning the criteria into a where clause and parameters, against the
            // columns of RTableprincip.
            filter = search::SearchQueryBuilder(module.ConnexionBD().columnsOf(u"RTableprincip"_s)).build(criteria);
        });
        forgetLastRuns(module);
        // Sets the query and its parameters; only the open is timed.
        selectDocuments(*module.SQuery, filter.where, filter.parameters);
        query << timed([&] { module.SQuery->open(); });
        module.SQueryCount->setSql(DocumentSql::countQuery(filter.where));
        module.SQueryCount->setParameters(filter.parameters);
        count << timed([&] { module.SQueryCount->open(); });
        model << timed([&] {
            page.PersoDBGrid2->setDataSource(module.DsSQuery);
            // grab paints the grid into a pixmap, forcing the model reset and the paint inside the
            // timed block.
            page.PersoDBGrid2->grab();
        });
        page.PersoDBGrid2->setDataSource(nullptr);
    }
    // The whole click, grid attached, up to the painted results.
    page.PersoDBGrid2->setDataSource(module.DsSQuery);
    for (int run = 0; run < Runs; ++run) {
        // Each click starts from the criteria tab, with the datasets forgotten so it really
        // queries.
        page.PageControl2->setCurrentIndex(SearchPage::CriteriaPage);
        forgetLastRuns(module);
        click << timed([&] {
            page.Button6Click();
            page.PersoDBGrid2->grab();
        });
    }
    std::printf("%7d documents (file %.0f ms, import %.0f ms): %d found (count %s); build %.2f, query %.1f, "
                "count %.1f, model+paint %.1f, whole click %.1f ms\n",
                documents, written, opened, module.SQuery->recordCount(),
                qPrintable(module.SQueryCount->asString(u"nombreEnr"_s)), median(build), median(query),
                median(count), median(model), median(click));
    std::fflush(stdout);
    // Leaves the temporary folder before dir removes it on return.
    QDir::setCurrent(QDir::tempPath());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QList<int> sizes;
    for (const QString &arg : app.arguments().mid(1))
        sizes << arg.toInt();
    if (sizes.isEmpty())
        sizes = {20000, 100000};
    for (int size : std::as_const(sizes)) {
        // A size of zero or below, as a non-numeric argument gives, ends with status 1, as does a
        // failing bench.
        if (size <= 0 || !benchmark(size))
            return 1;
    }
    return 0;
}
