// kelvane-mdbreader FILE|--fd=N [--columns-fd=N] [--max-memory=BYTES] [--max-seconds=SECONDS]
//
// Reads every user table of a Jet 4 file with libmdb and writes their
// definitions, as an SQLite database image, and their rows, as columns, on
// stdout (see ReaderProtocol.h). libmdb is not
// safe on damaged files (loops, crashes, runaway memory), so it runs only
// here, in a process of its own, under memory, time and CPU limits, with an
// empty environment, and, once the file is open, in a sandbox that lets it
// do nothing but compute and answer (ChildLimits.h, Sandbox.h).

#include "data/reader/ColumnSink.h"
#include "data/reader/Failure.h"
#include "data/reader/Mdb.h"
#include "data/reader/Pager.h"
#include "data/reader/ReaderProtocol.h"
#include "data/reader/SqliteSink.h"
#include "data/reader/TableReader.h"
#include "platform/child/ChildLimits.h"
#include "platform/child/Sandbox.h"
#include "platform/LargeHeap.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sqlite3.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>

using namespace kelvane::reader;
using kelvane::platform::kProbeOpenOption;

namespace {

struct Options {
    std::string file;
    int columnsFd = -1;
    const char *probeOpen = nullptr;
    std::int64_t maxMemory = std::int64_t(2) * 1024 * 1024 * 1024;
    unsigned maxSeconds = 120;
};

Options parseOptions(int argc, char **argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (std::strncmp(arg, kMaxMemoryOption, std::strlen(kMaxMemoryOption)) == 0)
            options.maxMemory = std::atoll(arg + std::strlen(kMaxMemoryOption));
        else if (std::strncmp(arg, kMaxSecondsOption, std::strlen(kMaxSecondsOption)) == 0)
            options.maxSeconds = unsigned(std::atoi(arg + std::strlen(kMaxSecondsOption)));
        else if (std::strncmp(arg, kFdOption, std::strlen(kFdOption)) == 0 && options.file.empty())
            // The file the parent opened and checked, reached again through
            // its descriptor: the same file, whatever its name now names.
            options.file = std::string("/proc/self/fd/") + std::to_string(std::atoi(arg + std::strlen(kFdOption)));
        else if (std::strncmp(arg, kColumnsFdOption, std::strlen(kColumnsFdOption)) == 0)
            options.columnsFd = std::atoi(arg + std::strlen(kColumnsFdOption));
        else if (std::strncmp(arg, kProbeOpenOption, std::strlen(kProbeOpenOption)) == 0)
            options.probeOpen = arg + std::strlen(kProbeOpenOption);
        else if (options.file.empty())
            options.file = arg;
        else
            fail(kInternal, std::string("argument inattendu : ") + arg);
    }
    if (options.file.empty())
        fail(kInternal, "usage : kelvane-mdbreader FICHIER|--fd=N [--columns-fd=N] [--max-memory=OCTETS] [--max-seconds=SECONDES]");
    return options;
}

// AddressSanitizer reserves terabytes of address space for its shadow
// memory, so a limit on it would fail every allocation: a sanitizer build
// (for finding faults, never shipped) runs without it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLimitAddressSpace = false;
#else
constexpr bool kLimitAddressSpace = true;
#endif

void applyLimits(const Options &options)
{
    // libmdb reads MDBICONV, MDBOPTS, MDBPATH: with the environment emptied,
    // UTF-8 output and no options.
    kelvane::platform::applyChildLimits({kLimitAddressSpace ? options.maxMemory : 0, options.maxSeconds});
}

// Keeps the protocol on a private copy of stdout; fd 1 goes to /dev/null
// for libmdb's printf chatter.
int isolateStdout()
{
    const int protocol = fcntl(1, F_DUPFD_CLOEXEC, 3);
    if (protocol < 0)
        _exit(kExitError);
    setProtocolFd(protocol);
    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (devNull >= 0) {
        dup2(devNull, 1);
        close(devNull);
    }
    return protocol;
}

void copyTable(MdbCatalogEntry *entry, SqliteSink &sink, ColumnSink &columns)
{
    const std::string name = entry->object_name;
    TableDefPtr table(mdb_read_table(entry));
    if (!table)
        failDamaged("définition de la table « " + name + " » illisible");
    if (!mdb_read_columns(table.get()) || table->num_cols == 0)
        failDamaged("colonnes de la table « " + name + " » illisibles");
    TableReader reader(entry->mdb, table.get());
    sink.createTable(name, reader.columns());
    columns.beginTable(name, reader.columns(), table->num_rows);
    const std::uint64_t rows = reader.readRows([&](const std::vector<Value> &values) { columns.insertRow(values); });
    columns.endTable();
    // libmdb loses rows silently on some damage; the definition's count tells.
    if (rows < table->num_rows)
        failDamaged("table « " + name + " » : " + std::to_string(rows) + " lignes lues sur "
                    + std::to_string(table->num_rows) + " attendues");
}

} // namespace

int main(int argc, char **argv)
{
    // One thread: the engine's locks would only cost.
    sqlite3_config(SQLITE_CONFIG_SINGLETHREAD);
    const int protocol = isolateStdout();
    const Options options = parseOptions(argc, argv);
    // Before the limits, which count it as address space: an eighth of the
    // memory allowed at most.
    kelvane::platform::reserveLargeHeap(
        std::size_t(std::clamp<std::int64_t>(options.maxMemory / 8, 0, std::int64_t(256) << 20)));
    applyLimits(options);

    openPages(options.file.c_str());
    MdbPtr mdb(mdb_open(options.file.c_str(), MDB_NOFLAGS));
    if (!mdb || !mdb->f || mdb->f->jet_version != MDB_VER_JET4)
        failDamaged("en-tête illisible");
    setDatabaseKey(mdb->f->db_key);

    if (!mdb_read_catalog(mdb.get(), MDB_TABLE) || mdb->num_catalog == 0)
        failDamaged("catalogue des tables illisible");

    SqliteSink sink(options.maxMemory);
    ColumnSink columns;
    if (std::string error; !kelvane::platform::enterSandbox({protocol, 1, 2}, &error))
        fail(kInternal, error);
    if (options.probeOpen)
        fail(kInternal, kelvane::platform::probeOpen(options.probeOpen));
    // The catalog is read once: mdb_read_table_by_name would reread it and
    // free the entries earlier tables point to.
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
        if (mdb_is_user_table(entry))
            copyTable(entry, sink, columns);
    }
    sink.finishAndSend(columns, options.columnsFd);
    return 0;
}
