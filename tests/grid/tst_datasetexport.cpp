// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/Dataset.h"
#include "data/DataSource.h"
#include "data/DocumentSql.h"
#include "grid/DatasetThreads.h"
#include "grid/DBPersoGrid.h"
#include "GridTestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

using namespace Qt::StringLiterals;
using namespace kelvane;

namespace {

// Even-row colour after an export ends. Across the tests below it goes cream, then red, then
// green, then red again, and a failed export changes it just as a successful one does.
const QColor red = TPersoDBGrid::exportEndRed();
const QColor green = TPersoDBGrid::exportEndGreen();
// Even-row colour of a new grid before any export has ended. A cancelled dialog must leave it.
const QColor cream(255, 251, 240);

// Returns the marker "<absent>" when the file can't be opened. A missing file then compares
// unequal to any export, and tests can assert it directly.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<absent>");
}

// Creates or truncates the file and checks that every byte went in, so a later "previous content"
// comparison is against exactly these bytes.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The files of a folder: an export leaves its file or nothing, never a
// temporary file beside it.
QStringList filesIn(const QString &folder)
{
    // Hidden and system entries are listed too, so a dot-named temporary file would show up. The
    // list is sorted by name so it compares stably with an expected list.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Writes in this process fail once a file reaches the given size, as on a
// full disk, for the life of this object.
class FileSizeLimit {
public:
    // Only the soft limit is lowered; the hard maximum is kept as found, which lets the destructor
    // raise the soft limit back. A write that crosses the limit then fails rather than ending the
    // test process.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = std::signal(SIGXFSZ, SIG_IGN); // EFBIG instead of the signal
        const rlimit limit{bytes, m_saved.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit is restored before the handler, so no write can meet the lowered limit once
    // SIGXFSZ has its former, possibly fatal, disposition back.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    // Limits as they were before the constructor lowered the soft one.
    rlimit m_saved{};
    // SIGXFSZ disposition replaced in the constructor, put back by the destructor.
    void (*m_handler)(int) = nullptr;
};

} // namespace

// Runs the grid's CSV export end to end against the test database, writing into a temporary
// folder. Each test gets a fresh grid from init, and cleanup waits until no export worker is left.
class TestDatasetExport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void popupCommand();
    void exportWritesTheResultList();
    void successiveExportsToggleTheColour();
    void exportKeepsTheOrderItStartedWith();
    void existingFileIsReplaced();
    void failureIsTold_data();
    void failureIsTold();
    void dialog_data();
    void dialog();
    void dialogStartsInTheLastFolder();
    void dataSourceForm();
    void baseThreadOpensTheDataset_data();
    void baseThreadOpensTheDataset();
    void stopBeforeTheFirstRecord();
    void failureKeepsThePreviousFile();
    void closingTheGridWaitsForItsExports();
    void applicationEndWaitsForExports();

private:
    // Result dataset behind DsSQuery, the data source every grid in these tests is bound to.
    kelvane::Dataset *results() { return m_db.module().SQuery; }
    QByteArray fullFile() const;

    // Opened once for the whole run, so its datasets are shared between tests: init resets sort
    // and position, and a test that changes SQL puts it back.
    GridTestDatabase m_db;
    // Output folder for the exports and for the redirected settings file; it is removed along with
    // the test object.
    QTemporaryDir m_out;
    // Recreated in init and destroyed in cleanup, before the wait for workers.
    std::unique_ptr<TPersoDBGrid> m_grid;
};

void TestDatasetExport::initTestCase()
{
    QString error;
    // A database that fails to open stops the whole run, with the reason printed.
    QVERIFY2(m_db.open(&error), qPrintable(error));
    QVERIFY(m_out.isValid());
    // The remembered export folder goes to a settings file of this test only.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_out.filePath(u"settings"_s));
}

void TestDatasetExport::init()
{
    // Clears any sort an earlier test left and goes to the first record, so each export starts
    // from the same rows in query order.
    results()->setSort({});
    results()->first();
    // A new grid per test. Its even-row colour starts at cream, and no menu, message box or notice
    // is carried over from an earlier test.
    m_grid = std::make_unique<TPersoDBGrid>();
    m_grid->setDataSource(m_db.module().DsSQuery);
    // Two columns only; the expected file comes from GridTestDatabase's exported header and lines.
    m_grid->setColumns({{u"CodeDoc"_s}, {u"IntituléDoc"_s}});
}

void TestDatasetExport::cleanup()
{
    // The grid goes first, then the test waits for every export thread to end, so no worker is
    // still writing into the folder when the next test starts.
    m_grid.reset();
    QTRY_COMPARE(TDataSetThread::runningCount(), 0);
}

QByteArray TestDatasetExport::fullFile() const
{
    // The whole result list as a complete export must write it: the header line followed by every
    // exported line.
    return GridTestDatabase::exportedFile(QStringList{GridTestDatabase::exportedHeader()}
                                          + GridTestDatabase::exportedLines());
}

void TestDatasetExport::popupCommand()
{
    // The grid owns exactly one menu, holding the single export command.
    const QList<QMenu *> menus = m_grid->findChildren<QMenu *>();
    QCOMPARE(menus.size(), 1);
    QCOMPARE(menus.first()->actions().size(), 1);
    QCOMPARE(menus.first()->actions().first()->text(), u"Vers Fichier CSV"_s);
    QCOMPARE(m_grid->contextMenuPolicy(), Qt::CustomContextMenu);
}

void TestDatasetExport::exportWritesTheResultList()
{
    const QString path = m_out.filePath(u"résultats.csv"_s);
    // The colour changes only when the export ends, so QTRY polls on it while the worker runs.
    QCOMPARE(m_grid->Row2BackColor(), cream);
    m_grid->exportToFile(path);
    QTRY_COMPARE(m_grid->Row2BackColor(), red);
    QCOMPARE(contents(path), fullFile());
    // Success shows no message box; only failures raise one.
    QVERIFY(m_grid->findChild<QMessageBox *>() == nullptr);
}

void TestDatasetExport::successiveExportsToggleTheColour()
{
    // Two at once: each worker reads its own rows.
    m_grid->exportToFile(m_out.filePath(u"un.csv"_s));
    m_grid->exportToFile(m_out.filePath(u"deux.csv"_s));
    // Both workers must have ended before the colour is read. Each end flipped it once: cream to
    // red, then red to green.
    QTRY_COMPARE(TDataSetThread::runningCount(), 0);
    QTRY_COMPARE(m_grid->Row2BackColor(), green);
    QCOMPARE(contents(m_out.filePath(u"un.csv"_s)), fullFile());
    QCOMPARE(contents(m_out.filePath(u"deux.csv"_s)), fullFile());
    // A third end flips it back to red: the colour alternates between the two ends rather than
    // counting exports.
    m_grid->exportToFile(m_out.filePath(u"trois.csv"_s));
    QTRY_COMPARE(m_grid->Row2BackColor(), red);
}

void TestDatasetExport::exportKeepsTheOrderItStartedWith()
{
    const QString path = m_out.filePath(u"ordre.csv"_s);
    m_grid->exportToFile(path);
    results()->setSort(u"CodeDoc DESC"_s); // the window goes on working meanwhile
    results()->last();
    QTRY_COMPARE(m_grid->Row2BackColor(), red);
    // The file keeps the query order the export started with, not the descending sort set after
    // it.
    QCOMPARE(contents(path), fullFile());
    // The window's dataset kept its own state: under the descending sort its last record is C1.
    QCOMPARE(results()->asString(u"CodeDoc"_s), u"C1"_s);
}

void TestDatasetExport::existingFileIsReplaced()
{
    const QString path = m_out.filePath(u"ancien.csv"_s);
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // Ten thousand bytes, longer than any export here. Overwriting in place without truncating
    // would leave a tail, and the comparison would fail.
    old.write(QByteArray(10000, 'x'));
    old.close();
    m_grid->exportToFile(path);
    QTRY_COMPARE(m_grid->Row2BackColor(), red);
    QCOMPARE(contents(path), fullFile());
}

void TestDatasetExport::failureIsTold_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    // Each row fails at file creation: one names a folder that doesn't exist, the other names the
    // folder the test creates.
    QTest::newRow("missing folder") << u"absent/sortie.csv"_s << u"le dossier n'existe pas"_s;
    QTest::newRow("a folder's name") << u"dossier"_s << u"le nom désigne un dossier"_s;
}

void TestDatasetExport::failureIsTold()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    // mkpath also succeeds when the folder already exists, so every data row can call it.
    QDir(m_out.path()).mkpath(u"dossier"_s);
    const QString path = m_out.filePath(name);
    m_grid->exportToFile(path);
    // A failed export also ends in red: the colour marks the end, whatever the result.
    QTRY_COMPARE(m_grid->Row2BackColor(), red);
    QMessageBox *box = m_grid->findChild<QMessageBox *>();
    QVERIFY(box);
    const QString expected =
        u"L'export vers « %1 » a échoué : impossible de créer le fichier (%2)."_s.arg(path, reason);
    QCOMPARE(box->text(), expected);
    // isFile is false for a folder, so in the second row this checks that no file took the
    // folder's place.
    QVERIFY(!QFileInfo(path).isFile());
}

void TestDatasetExport::dialog_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    // A name without extension gets ".csv" added; a name with one is kept; an empty name means the
    // dialog is cancelled.
    QTest::newRow("name without extension") << u"sans_extension"_s << u"sans_extension.csv"_s;
    QTest::newRow("name with extension") << u"avec.csv"_s << u"avec.csv"_s;
    QTest::newRow("cancelled") << QString() << QString();
}

void TestDatasetExport::dialog()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QString title;
    QStringList filters;
    // Queued with zero delay, this runs inside the dialog's own event loop while trigger has not
    // yet returned, so the dialog exists and can be answered.
    QTimer::singleShot(0, this, [&] {
        auto *dialog = m_grid->findChild<QFileDialog *>();
        QVERIFY(dialog);
        title = dialog->windowTitle();
        filters = dialog->nameFilters();
        if (typed.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->selectFile(m_out.filePath(typed));
        static_cast<QDialog *>(dialog)->accept(); // as the "Save" button does
    });
    // trigger returns only once the dialog is closed, so title and filters are filled in by then.
    m_grid->findChild<QMenu *>()->actions().first()->trigger();
    QCOMPARE(title, u"Exporter vers fichier excel"_s);
    QCOMPARE(filters, QStringList{u"*.csv"_s});
    // The answered dialog is gone; it is not kept as a hidden child.
    QVERIFY(m_grid->findChild<QFileDialog *>() == nullptr);
    if (written.isEmpty()) {
        // Cancelling starts no worker. The short wait would give a late one time to change the
        // colour, which must stay cream.
        QCOMPARE(TDataSetThread::runningCount(), 0);
        QTest::qWait(50);
        QCOMPARE(m_grid->Row2BackColor(), cream);
        return;
    }
    QTRY_COMPARE(m_grid->Row2BackColor(), red);
    QCOMPARE(contents(m_out.filePath(written)), fullFile());
}

void TestDatasetExport::dialogStartsInTheLastFolder()
{
    // Each dialog is answered in turn: the folder it starts in is noted,
    // then a file is chosen in the given folder (or the dialog cancelled).
    const auto exportVia = [this](const QString &folder, QString *startedIn) {
        QTimer::singleShot(0, this, [this, folder, startedIn] {
            auto *dialog = m_grid->findChild<QFileDialog *>();
            QVERIFY(dialog);
            *startedIn = dialog->directory().absolutePath();
            if (folder.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->selectFile(QDir(folder).filePath(u"liste.csv"_s));
            static_cast<QDialog *>(dialog)->accept();
        });
        m_grid->findChild<QMenu *>()->actions().first()->trigger();
        QTRY_COMPARE(TDataSetThread::runningCount(), 0);
    };
    const QString first = m_out.filePath(u"premier"_s);
    const QString second = m_out.filePath(u"second"_s);
    QVERIFY(QDir().mkpath(first) && QDir().mkpath(second));
    QString startedIn;
    exportVia(first, &startedIn);
    QVERIFY(QFileInfo::exists(QDir(first).filePath(u"liste.csv"_s)));
    exportVia(second, &startedIn);
    // The second dialog opened in the folder chosen in the first.
    QCOMPARE(startedIn, first);
    // Kept across runs: a new grid, as after a restart, starts there too;
    // a cancelled dialog changes nothing.
    m_grid = std::make_unique<TPersoDBGrid>();
    // The replacement grid is bound to the same source; cleanup destroys it as it would the one
    // from init.
    m_grid->setDataSource(m_db.module().DsSQuery);
    exportVia(QString(), &startedIn);
    QCOMPARE(startedIn, second);
    exportVia(QString(), &startedIn);
    QCOMPARE(startedIn, second);
    // Stored under export/lastFolder, in the settings file redirected in initTestCase.
    QCOMPARE(QSettings().value(u"export/lastFolder"_s).toString(), second);
    // A folder that has gone since: the dialog starts where it would anyway.
    QVERIFY(QDir(second).removeRecursively());
    exportVia(QString(), &startedIn);
    // Only that the vanished folder isn't used is checked; the fallback folder itself isn't
    // asserted.
    QVERIFY(startedIn != second);
}

void TestDatasetExport::dataSourceForm()
{
    kelvane::DataSource *source = m_db.module().DsSQuery;
    QStringList messages;
    // Built on the data source rather than on a dataset; messages collects the failure texts the
    // worker reports.
    auto *worker = new TDataSetExportThread(source, m_out.filePath(u"absent/x.csv"_s), &messages);
    // Goes null once the worker has been deleted; polling on it waits for the work to end and the
    // worker to go.
    QPointer<TDataSetExportThread> guard(worker);
    // Detached from now on: the grid shows nothing until the work is done.
    QCOMPARE(source->dataSet(), nullptr);
    QCOMPARE(m_grid->model()->rowCount(), 0);
    worker->start();
    QTRY_VERIFY(guard.isNull());
    // After the work the source has its dataset back, and the grid shows all six rows again.
    QCOMPARE(source->dataSet(), results());
    QCOMPARE(m_grid->model()->rowCount(), 6);
    // One message for the one failure, naming its reason.
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().contains(u"le dossier n'existe pas"_s), qPrintable(messages.first()));
}

void TestDatasetExport::baseThreadOpensTheDataset_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("messageCount");
    // "opens" uses the module's unfiltered result query, with six records and no message. "fails"
    // uses SQL naming nothing, with no record and one message.
    QTest::newRow("opens") << kelvane::DocumentSql::resultQuery({}) << 6 << 0;
    QTest::newRow("fails") << u"SELECT nothing FROM nowhere"_s << 0 << 1;
}

void TestDatasetExport::baseThreadOpensTheDataset()
{
    QFETCH(QString, sql);
    QFETCH(int, records);
    QFETCH(int, messageCount);
    kelvane::Dataset *dataset = m_db.module().GQuery;
    kelvane::DataSource *source = m_db.module().DsGQuery;
    // Closed so the worker itself has to open it with the SQL set below.
    dataset->close();
    // The SQL is saved and restored at the end because this dataset is shared with the other
    // tests.
    const QString previous = dataset->sql();
    dataset->setSql(sql);
    QStringList messages;
    auto *worker = new TDataSetThread(source, &messages);
    QPointer<TDataSetThread> guard(worker);
    QCOMPARE(source->dataSet(), nullptr);
    worker->start();
    QTRY_VERIFY(guard.isNull());
    QCOMPARE(source->dataSet(), dataset);
    QCOMPARE(dataset->recordCount(), records);
    QCOMPARE(messages.size(), messageCount);
    dataset->close();
    dataset->setSql(previous);
}

void TestDatasetExport::stopBeforeTheFirstRecord()
{
    const QString path = m_out.filePath(u"arrete.csv"_s);
    // Built on the dataset with no message list; the failure text is read from the worker itself.
    auto *worker = new TDataSetExportThread(results(), path, nullptr);
    QString failure;
    bool ended = false;
    // With this object as receiver, the lambda runs in the test's thread, where QTRY_VERIFY polls
    // ended.
    connect(worker, &QThread::finished, this, [&, worker] {
        failure = worker->failure();
        ended = true;
    });
    // The stop is requested before start, so the worker stops before writing its first record.
    worker->requestStop();
    worker->start();
    QTRY_VERIFY(ended);
    QCOMPARE(failure, u"export interrompu"_s);
    // A stopped export leaves nothing behind.
    QCOMPARE(contents(path), QByteArray("<absent>"));
    QVERIFY(!filesIn(m_out.path()).contains(u"arrete.csv"_s));
}

// A disk that fills up half-way: the previous file is still there, whole,
// nothing else is left in the folder, and the user is told why.
void TestDatasetExport::failureKeepsThePreviousFile()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"précédent.csv"_s);
    const QByteArray previous = "ancien;contenu\r\n";
    writeFile(path, previous);
    // Makes sure the 300-byte limit falls inside the export, so writing fails part-way rather than
    // after the last line.
    QVERIFY(fullFile().size() > 300);
    {
        // The limit lasts until the block ends; it is lifted before the checks and before the
        // second export.
        const FileSizeLimit full(300);
        m_grid->exportToFile(path);
        QTRY_COMPARE(m_grid->Row2BackColor(), red);
    }
    // The previous bytes are untouched, and the folder holds that file alone: no partial export
    // and no leftover beside it.
    QCOMPARE(contents(path), previous);
    QCOMPARE(filesIn(folder.path()), QStringList{u"précédent.csv"_s});
    QMessageBox *box = m_grid->findChild<QMessageBox *>();
    QVERIFY(box);
    QCOMPARE(box->text(), u"L'export vers « %1 » a échoué : écriture impossible (taille de fichier maximale "
                          "atteinte)."_s.arg(path));

    // The same export with room enough replaces the file.
    m_grid->exportToFile(path);
    // Green, not red: this second end flips the red left by the failure.
    QTRY_COMPARE(m_grid->Row2BackColor(), green);
    QCOMPARE(contents(path), fullFile());
    QCOMPARE(filesIn(folder.path()), QStringList{u"précédent.csv"_s});
}

void TestDatasetExport::closingTheGridWaitsForItsExports()
{
    const QString path = m_out.filePath(u"fermeture.csv"_s);
    m_grid->exportToFile(path);
    // Destroying the grid returns only once its export has stopped or ended; the count is read at
    // once, without polling.
    m_grid.reset();
    QCOMPARE(TDataSetThread::runningCount(), 0);
    // Stopped: no file; or finished first: the whole file.
    const QByteArray written = contents(path);
    QVERIFY(written == "<absent>" || written == fullFile());
}

void TestDatasetExport::applicationEndWaitsForExports()
{
    const QString path = m_out.filePath(u"quitter.csv"_s);
    m_grid->exportToFile(path);
    m_grid->exportToFile(m_out.filePath(u"quitter2.csv"_s));
    // What the application does when it is about to quit.
    TDataSetThread::stopAll();
    QCOMPARE(TDataSetThread::runningCount(), 0);
    const QByteArray written = contents(path);
    // The file is either absent or whole, never partial.
    QVERIFY(written == "<absent>" || written == fullFile());
}

QTEST_MAIN(TestDatasetExport)
#include "tst_datasetexport.moc"
