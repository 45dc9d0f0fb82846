// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/reader/Pager.h"

#include "data/reader/Failure.h"
#include "data/reader/Mdb.h"
#include "data/reader/ReaderProtocol.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvane::reader {

namespace {

int pageFd = -1;
std::uint32_t pages = 0;
std::uint32_t databaseKey = 0;

// Pages of an encoded database are RC4-encrypted with key (database key ^ page).
void rc4(const unsigned char key[4], unsigned char *data, std::size_t size)
{
    std::array<unsigned char, 256> s{};
    for (int i = 0; i < 256; ++i)
        s[std::size_t(i)] = static_cast<unsigned char>(i);
    unsigned j = 0;
    for (unsigned i = 0; i < 256; ++i) {
        j = (j + s[i] + key[i % 4]) & 0xFF;
        std::swap(s[i], s[j]);
    }
    unsigned x = 0, y = 0;
    for (std::size_t k = 0; k < size; ++k) {
        x = (x + 1) & 0xFF;
        y = (y + s[x]) & 0xFF;
        std::swap(s[x], s[y]);
        data[k] ^= s[(s[x] + s[y]) & 0xFF];
    }
}

} // namespace

void openPages(const char *path)
{
    pageFd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (pageFd < 0)
        fail(kUnreadable, std::strerror(errno));
    struct stat st {};
    if (::fstat(pageFd, &st) != 0 || !S_ISREG(st.st_mode))
        fail(kNotJet4, "ce n'est pas un fichier ordinaire");
    if (st.st_size == 0)
        fail(kNotJet4, "le fichier est vide");

    unsigned char header[0x15] = {};
    const ssize_t got = ::pread(pageFd, header, sizeof header, 0);
    if (got < 0)
        fail(kUnreadable, std::strerror(errno));
    if (got < ssize_t(sizeof header) || header[0] != 0
        || (std::memcmp(header + 4, "Standard Jet DB", 15) != 0
            && std::memcmp(header + 4, "Standard ACE DB", 15) != 0))
        fail(kNotJet4, "en-tête inconnu");
    if (header[0x14] == 0)
        fail(kNotJet4, "format Access 97 (Jet 3)");
    if (header[0x14] != 1)
        fail(kNotJet4, "format Access 2007 ou plus récent");

    if (st.st_size % off_t(kPageSize) != 0)
        failDamaged("taille de " + std::to_string(st.st_size)
                    + " octets, qui n'est pas un nombre entier de pages de 4096 octets");
    if (st.st_size / off_t(kPageSize) > 0xFFFFFF)
        failDamaged("fichier trop grand");
    pages = std::uint32_t(st.st_size / off_t(kPageSize));
}

std::uint32_t pageCount()
{
    return pages;
}

void setDatabaseKey(std::uint32_t key)
{
    databaseKey = key;
}

void readPage(std::uint64_t page, unsigned char *buffer)
{
    if (page >= pages)
        failDamaged("la page " + std::to_string(page) + " est au-delà de la fin du fichier ("
                    + std::to_string(pages) + " pages)");
    std::size_t done = 0;
    while (done < kPageSize) {
        const ssize_t got = ::pread(pageFd, buffer + done, kPageSize - done,
                                    off_t(page * kPageSize + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            fail(kUnreadable, got < 0 ? std::strerror(errno) : "fin de fichier inattendue");
        done += std::size_t(got);
    }
    if (page != 0 && databaseKey != 0) {
        const std::uint32_t k = databaseKey ^ std::uint32_t(page);
        const unsigned char key[4] = {static_cast<unsigned char>(k), static_cast<unsigned char>(k >> 8),
                                      static_cast<unsigned char>(k >> 16), static_cast<unsigned char>(k >> 24)};
        rc4(key, buffer, kPageSize);
    }
}

} // namespace kelvane::reader

// libmdb calls these through its PLT, so the executable's definitions
// replace the library's: its page reads get the bounds check above.
extern "C" ssize_t mdb_read_pg(MdbHandle *mdb, unsigned long pg)
{
    if (pg != 0 && mdb->cur_pg == pg)
        return ssize_t(kelvane::reader::kPageSize);
    kelvane::reader::readPage(pg, mdb->pg_buf);
    mdb->cur_pg = guint32(pg);
    mdb->cur_pos = 0;
    return ssize_t(kelvane::reader::kPageSize);
}

extern "C" ssize_t mdb_read_alt_pg(MdbHandle *mdb, unsigned long pg)
{
    kelvane::reader::readPage(pg, mdb->alt_pg_buf);
    return ssize_t(kelvane::reader::kPageSize);
}
