// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/StartupCache.h"

#include "data/MdbImport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <xxhash.h>
// The library picks the widest vector unit of the processor it runs on.
#include <xxh_x86dispatch.h>

using namespace Qt::StringLiterals;

namespace kelvane {

extern const unsigned char startupCacheBuildKey[32]; // generated at build time

namespace {

constexpr char Magic[8] = {'K', 'L', 'V', 'C', 'A', 'C', 'H', 'E'};
constexpr std::uint32_t FormatVersion = 5;
constexpr std::size_t BuildIdBytes = 40;

struct SpanRecord {
    std::uint64_t offset, size, hash;
};

// Laid out with fixed-size fields only; the file is read on the machine
// that wrote it.
struct Header {
    char magic[8];
    std::uint32_t version;
    std::uint32_t sectionCount;
    std::uint32_t buildIdSize;
    unsigned char buildId[BuildIdBytes];
    std::uint32_t reserved;
    std::uint64_t fileSize;
    std::int64_t mtimeNs;
    std::uint64_t inode;
    std::uint64_t device;
    std::uint64_t contentHash;
    SpanRecord sections[StartupCache::SectionCount];
    std::uint64_t headerHash; // of every byte before it
};

struct BuildId {
    unsigned char bytes[BuildIdBytes] = {};
    std::uint32_t size = 0;
};

// A cache written by other code, whose copy may differ, is never used: the
// key is a hash of the sources of the data code and of the reader, and of
// the toolchain, the same in every program built with them (kelvane and
// kelvane-query share their caches). The catalogue code checks its trees
// against its own key.
const BuildId &buildId()
{
    static const BuildId id = [] {
        BuildId key;
        static_assert(sizeof startupCacheBuildKey <= BuildIdBytes);
        std::memcpy(key.bytes, startupCacheBuildKey, sizeof startupCacheBuildKey);
        key.size = sizeof startupCacheBuildKey;
        return key;
    }();
    return id;
}

// A running hash of pieces read one after the other.
struct HashState {
    struct Free {
        void operator()(XXH3_state_t *state) const { XXH3_freeState(state); }
    };
    std::unique_ptr<XXH3_state_t, Free> state{XXH3_createState()};
    HashState() { XXH3_64bits_reset(state.get()); }
    void add(const void *data, std::size_t size) { XXH3_64bits_update(state.get(), data, size); }
    std::uint64_t digest() const { return XXH3_64bits_digest(state.get()); }
};

std::uint64_t hashOf(const void *data, std::size_t size)
{
    return XXH3_64bits(data, size);
}

} // namespace

bool StartupCache::keyOf(int databaseFd, FileKey *key)
{
    struct stat st{};
    if (::fstat(databaseFd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    HashState hash;
    // Small enough to stay in the processor's cache between read and hash.
    std::vector<char> buffer;
    buffer.resize(std::size_t(1) << 18);
    std::uint64_t total = 0;
    for (;;) {
        const ssize_t got = ::pread(databaseFd, buffer.data(), buffer.size(), off_t(total));
        if (got < 0)
            return false;
        if (got == 0)
            break;
        hash.add(buffer.data(), std::size_t(got));
        total += std::uint64_t(got);
    }
    if (total != std::uint64_t(st.st_size))
        return false; // changed while read
    key->size = total;
    key->mtimeNs = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    key->inode = std::uint64_t(st.st_ino);
    key->device = std::uint64_t(st.st_dev);
    key->contentHash = hash.digest();
    return true;
}

QString StartupCache::pathFor(const QString &databasePath)
{
    const QByteArray absolute = QFileInfo(databasePath).absoluteFilePath().toUtf8();
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return folder + u"/kelvane/"_s
        + QString::number(hashOf(absolute.constData(), std::size_t(absolute.size())), 16).rightJustified(16, u'0')
        + u".startup"_s;
}

namespace {

// The largest cache a database of that size can have: the copy and the
// columns are each bounded as the reader's answer is, and no tree is
// larger than the rows it shows. A larger file is not read at all.
std::uint64_t largestCache(std::uint64_t databaseSize)
{
    const std::uint64_t section = std::uint64_t(kMaxImageRatio) * databaseSize + (std::uint64_t(1) << 20) + 16;
    return sizeof(Header) + std::uint64_t(StartupCache::SectionCount) * section;
}

// Reads size bytes at offset; false on an error or a file shorter than that.
bool readWhole(int fd, void *to, std::size_t size, std::uint64_t offset)
{
    auto *p = static_cast<char *>(to);
    while (size > 0) {
        const ssize_t got = ::pread(fd, p, size, off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        p += got;
        offset += std::uint64_t(got);
        size -= std::size_t(got);
    }
    return true;
}

constexpr std::size_t HugePage = std::size_t(2) << 20;

// A large section takes whole huge pages: filling small ones costs a fault
// each, which on some systems takes longer than the read itself.
std::size_t mappedSize(std::size_t size)
{
    return size < HugePage / 2 ? size : (size + HugePage - 1) & ~(HugePage - 1);
}

// Memory of a section's own, writable until it is read into.
void *allocate(std::size_t size)
{
    const std::size_t mapped = mappedSize(size);
    if (mapped == size) {
        void *bytes = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return bytes == MAP_FAILED ? nullptr : bytes;
    }
    // Aligned on a huge page, what lies before and after given back.
    void *area = ::mmap(nullptr, mapped + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED)
        return nullptr;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(area);
    const std::uintptr_t aligned = (start + HugePage - 1) & ~std::uintptr_t(HugePage - 1);
    if (aligned > start)
        ::munmap(area, aligned - start);
    if (const std::size_t after = HugePage - (aligned - start); after > 0)
        ::munmap(reinterpret_cast<void *>(aligned + mapped), after);
    ::madvise(reinterpret_cast<void *>(aligned), mapped, MADV_HUGEPAGE);
    return reinterpret_cast<void *>(aligned);
}

} // namespace

StartupCache::StartupCache(int fd, const std::array<Span, SectionCount> &spans) : m_fd(fd), m_spans(spans)
{
}

StartupCache::~StartupCache()
{
    for (const Loaded &loaded : m_loaded)
        if (loaded.bytes)
            ::munmap(loaded.bytes, mappedSize(loaded.size));
    ::close(m_fd);
}

std::shared_ptr<const StartupCache> StartupCache::find(const QString &databasePath, const FileKey &key)
{
    const BuildId &build = buildId();
    if (build.size == 0)
        return nullptr;
    const QByteArray path = QFile::encodeName(pathFor(databasePath));
    // A FIFO or a device in its place must not hold the start, a link must
    // not lead elsewhere: opened without waiting and without following, and
    // then taken only if it is a regular file.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || std::uint64_t(st.st_size) < sizeof(Header)
        || std::uint64_t(st.st_size) > largestCache(key.size)) {
        ::close(fd);
        return nullptr;
    }
    const std::uint64_t size = std::uint64_t(st.st_size);
    Header h;
    if (!readWhole(fd, &h, sizeof h, 0)) {
        ::close(fd);
        return nullptr;
    }
    const bool headerOk = std::memcmp(h.magic, Magic, sizeof Magic) == 0 && h.version == FormatVersion
        && h.sectionCount == SectionCount && h.headerHash == hashOf(&h, offsetof(Header, headerHash))
        && h.buildIdSize == build.size && std::memcmp(h.buildId, build.bytes, build.size) == 0
        && h.fileSize == key.size && h.mtimeNs == key.mtimeNs && h.inode == key.inode && h.device == key.device
        && h.contentHash == key.contentHash;
    std::array<Span, SectionCount> spans;
    bool spansOk = headerOk;
    for (int i = 0; spansOk && i < SectionCount; ++i) {
        const SpanRecord &r = h.sections[i];
        spansOk = r.offset >= sizeof(Header) && r.offset <= size && r.size <= size - r.offset;
        spans[std::size_t(i)] = {r.offset, r.size, r.hash};
    }
    if (!spansOk) {
        ::close(fd);
        return nullptr;
    }
    return std::shared_ptr<const StartupCache>(new StartupCache(fd, spans));
}

void StartupCache::load(Section section) const
{
    const Span &span = m_spans[std::size_t(section)];
    Loaded &loaded = m_loaded[std::size_t(section)];
    loaded.state = -1;
    if (span.size == 0) {
        loaded.state = hashOf(nullptr, 0) == span.hash ? 1 : -1;
        return;
    }
    void *bytes = allocate(span.size);
    if (!bytes)
        return;
    // Cut short or rewritten by another process since it was opened: not
    // read whole, or not the bytes that were hashed.
    if (!readWhole(m_fd, bytes, span.size, span.offset) || hashOf(bytes, span.size) != span.hash) {
        ::munmap(bytes, mappedSize(span.size));
        return;
    }
    loaded.bytes = bytes;
    loaded.size = span.size;
    loaded.state = 1;
}

QByteArrayView StartupCache::section(Section section) const
{
    static const char empty[1] = {};
    const std::lock_guard lock(m_loading);
    const Loaded &loaded = m_loaded[std::size_t(section)];
    if (loaded.state == 0)
        load(section);
    if (loaded.state < 0)
        return {};
    return loaded.bytes ? QByteArrayView(static_cast<const char *>(loaded.bytes), qsizetype(loaded.size))
                        : QByteArrayView(empty, 0);
}

namespace {

// A writer killed before it finished (the whole start, on a first start)
// leaves its temporary file "<cache>.<pid>.tmp": those of processes that
// are gone are removed; a running one's is left alone.
void removeAbandoned(const QDir &folder)
{
    const QStringList temporary = folder.entryList({u"*.startup.*.tmp"_s}, QDir::Files | QDir::Hidden);
    for (const QString &name : temporary) {
        bool ok = false;
        const pid_t pid = pid_t(name.section(u'.', -2, -2).toLongLong(&ok));
        if (ok && pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH)
            ::unlink(QFile::encodeName(folder.filePath(name)).constData());
    }
}

} // namespace

StartupCache::Writer::Writer(const QString &databasePath, const FileKey &key)
    : m_finalPath(pathFor(databasePath)), m_key(key), m_end(sizeof(Header))
{
    const QString folder = QFileInfo(m_finalPath).absolutePath();
    if (buildId().size == 0 || !QDir().mkpath(folder))
        return;
    removeAbandoned(QDir(folder));
    m_temporary = QFile::encodeName(m_finalPath + u".%1.tmp"_s.arg(::getpid()));
    m_fd = ::open(m_temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    m_ok = m_fd >= 0;
}

StartupCache::Writer::~Writer()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        ::unlink(m_temporary.constData());
    }
}

bool StartupCache::Writer::writeAt(const void *data, std::size_t size, std::uint64_t at)
{
    const char *p = static_cast<const char *>(data);
    while (m_ok && size > 0) {
        const ssize_t done = ::pwrite(m_fd, p, size, off_t(at));
        m_ok = done > 0;
        if (m_ok) {
            p += done;
            at += std::uint64_t(done);
            size -= std::size_t(done);
        }
    }
    return m_ok;
}

void StartupCache::Writer::add(Section section, const QList<QByteArray> &parts)
{
    qsizetype bytes = 0;
    for (const QByteArray &part : parts)
        bytes += part.size();
    // Pages, records and columns are read aligned; an empty section (trees
    // not built by this program) stays at the end, within the file.
    const std::uint64_t offset = bytes == 0 ? m_end : (m_end + 15) & ~std::uint64_t(15);
    HashState hash;
    std::uint64_t at = offset;
    for (const QByteArray &part : parts) {
        hash.add(part.constData(), std::size_t(part.size()));
        writeAt(part.constData(), std::size_t(part.size()), at);
        at += std::uint64_t(part.size());
    }
    m_spans[std::size_t(section)] = {offset, at - offset, hash.digest()};
    m_added[std::size_t(section)] = true;
    m_end = at;
}

bool StartupCache::Writer::finish()
{
    for (const bool added : m_added)
        m_ok = m_ok && added;
    if (!m_ok)
        return false;
    const BuildId &build = buildId();
    Header h;
    std::memset(&h, 0, sizeof h);
    std::memcpy(h.magic, Magic, sizeof Magic);
    h.version = FormatVersion;
    h.sectionCount = SectionCount;
    h.buildIdSize = build.size;
    std::memcpy(h.buildId, build.bytes, build.size);
    h.fileSize = m_key.size;
    h.mtimeNs = m_key.mtimeNs;
    h.inode = m_key.inode;
    h.device = m_key.device;
    h.contentHash = m_key.contentHash;
    for (int i = 0; i < SectionCount; ++i)
        h.sections[i] = {m_spans[std::size_t(i)].offset, m_spans[std::size_t(i)].size, m_spans[std::size_t(i)].hash};
    h.headerHash = hashOf(&h, offsetof(Header, headerHash));
    const bool written = writeAt(&h, sizeof h, 0);
    const bool closed = ::close(m_fd) == 0;
    m_fd = -1;
    if (written && closed && ::rename(m_temporary.constData(), QFile::encodeName(m_finalPath).constData()) == 0)
        return true;
    ::unlink(m_temporary.constData());
    return false;
}

} // namespace kelvane
