// SPDX-License-Identifier: GPL-3.0-or-later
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
#include "platform/child/ChildOptions.h"
#include "platform/child/Sandbox.h"
#include "platform/LargeHeap.h"
#ifdef KELVANE_PROBE_OPEN
#include "platform/child/ProbeOpen.h"
#endif

#include <algorithm>
#include <climits>
#include <cstdint>
#include <sqlite3.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>

using namespace kelvane::reader;

namespace {

// A week: beyond any import, and within what alarm() takes.
constexpr unsigned kMaxSecondsAllowed = 7 * 24 * 3600;

struct Options {
    std::string file;
    int columnsFd = -1;
    std::string probeOpen; // test builds only (ProbeOpen.h)
    std::int64_t maxMemory = std::int64_t(2) * 1024 * 1024 * 1024;
    unsigned maxSeconds = 120;
};

// Refuses, with the protocol's error, a command line it does not fully
// understand: a limit misread would let libmdb run without one.
Options parseOptions(int argc, char **argv)
{
    Options options;
    std::string path;
    int fd = -1;
    kelvane::platform::ChildOptions parser;
    // Less than a few megabytes could not even hold libmdb.
    parser.addInteger(kMaxMemoryOption, &options.maxMemory, std::int64_t(16) << 20, INT64_MAX);
    parser.addInteger(kMaxSecondsOption, &options.maxSeconds, 1u, kMaxSecondsAllowed);
    // 0 to 2 are the standard streams, never a file handed over.
    parser.addInteger(kFdOption, &fd, 3, INT_MAX);
    parser.addInteger(kColumnsFdOption, &options.columnsFd, 3, INT_MAX);
    parser.addFree(&path);
#ifdef KELVANE_PROBE_OPEN
    parser.addText(kelvane::platform::kProbeOpenOption, &options.probeOpen);
#endif
    if (std::string error; !parser.parse(argc, argv, &error))
        fail(kInternal, error);
    if ((fd >= 0) == !path.empty())
        fail(kInternal,
             "usage : kelvane-mdbreader FICHIER|--fd=N [--columns-fd=N] [--max-memory=OCTETS] "
             "[--max-seconds=SECONDES]");
    // The file the parent opened and checked, reached again through its
    // descriptor: the same file, whatever its name now names.
    options.file = fd >= 0 ? "/proc/self/fd/" + std::to_string(fd) : path;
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
#ifdef KELVANE_PROBE_OPEN
    if (!options.probeOpen.empty())
        fail(kInternal, kelvane::platform::probeOpen(options.probeOpen.c_str()));
#endif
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
