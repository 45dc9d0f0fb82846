// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/reader/ColumnSink.h"

#include "data/reader/ColumnStream.h"
#include "data/reader/Failure.h"
#include "data/reader/ReaderProtocol.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include <sys/mman.h>
#include <sys/stat.h>

namespace kelvane::reader {

namespace {

static_assert(int(ColumnKind::Text) == int(columnstream::Kind::Text)
              && int(ColumnKind::Integer) == int(columnstream::Kind::Integer)
              && int(ColumnKind::Boolean) == int(columnstream::Kind::Boolean)
              && int(ColumnKind::DateTime) == int(columnstream::Kind::DateTime)
              && int(ColumnKind::Other) == int(columnstream::Kind::Other));

using columnstream::bitWords;
using columnstream::padded;

void setBit(std::vector<std::uint64_t> &words, std::uint64_t row)
{
    words[row / 64] |= std::uint64_t(1) << (row % 64);
}

// Writes pieces with the padding that puts the next on 8 bytes.
class Writer {
public:
    explicit Writer(const std::function<void(const void *, std::size_t)> &write) : m_write(write) {}
    template <typename T>
    void number(T value)
    {
        m_write(&value, sizeof value);
    }
    // Writes size bytes, then the padding of a block of blockSize bytes
    // (these and others already written).
    void bytes(const void *data, std::size_t size, std::uint64_t blockSize)
    {
        static constexpr char zeros[8] = {};
        if (size > 0)
            m_write(data, size);
        if (const std::size_t pad = std::size_t(padded(blockSize) - blockSize); pad > 0)
            m_write(zeros, pad);
    }
    void bytes(const void *data, std::size_t size) { bytes(data, size, size); }
    template <typename T>
    void array(const std::vector<T> &values)
    {
        bytes(values.data(), values.size() * sizeof(T));
    }

private:
    const std::function<void(const void *, std::size_t)> &m_write;
};

} // namespace

void ColumnSink::beginTable(const std::string &name, const std::vector<ColumnInfo> &columns,
                            std::uint64_t rowsExpected)
{
    Table &table = m_tables.emplace_back();
    table.name = name;
    // A damaged definition may announce anything: it only sizes a first guess.
    const std::size_t rows = std::size_t(std::min<std::uint64_t>(rowsExpected, 1u << 22));
    for (const ColumnInfo &info : columns) {
        Column &column = table.columns.emplace_back();
        column.name = info.name;
        column.kind = info.kind;
        column.nulls.reserve(bitWords(rows));
        switch (info.kind) {
        case ColumnKind::Integer: column.integers.reserve(rows); break;
        case ColumnKind::Boolean: column.bits.reserve(bitWords(rows)); break;
        case ColumnKind::Text:
        case ColumnKind::DateTime:
            column.offsets.reserve(rows + 1);
            column.offsets.push_back(0);
            break;
        case ColumnKind::Other: break;
        }
    }
}

void ColumnSink::insertRow(const std::vector<Value> &values)
{
    Table &table = m_tables.back();
    const std::uint64_t row = table.rows++;
    if (row % 64 == 0) {
        for (Column &column : table.columns) {
            column.nulls.push_back(0);
            if (column.kind == ColumnKind::Boolean)
                column.bits.push_back(0);
        }
    }
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        Column &column = table.columns[i];
        const Value &value = values[i];
        if (value.type == Value::Type::Null)
            setBit(column.nulls, row);
        switch (column.kind) {
        case ColumnKind::Integer:
            column.integers.push_back(value.type == Value::Type::Integer ? value.integer : 0);
            break;
        case ColumnKind::Boolean:
            if (value.type == Value::Type::Integer && value.integer != 0)
                setBit(column.bits, row);
            break;
        case ColumnKind::Text:
        case ColumnKind::DateTime:
            if (value.type == Value::Type::Text)
                appendText(column, value.text);
            if (column.textBytes > std::numeric_limits<std::uint32_t>::max())
                fail(kInternal, "texte trop long dans la table « " + table.name + " »");
            column.offsets.push_back(std::uint32_t(column.textBytes));
            break;
        case ColumnKind::Other:
            break;
        }
    }
}

void ColumnSink::appendText(Column &column, const std::string &text)
{
    constexpr std::size_t BlockBytes = std::size_t(1) << 18;
    if (column.text.empty() || column.text.back().size() + text.size() > column.text.back().capacity()) {
        column.text.emplace_back();
        column.text.back().reserve(std::max(BlockBytes, text.size()));
    }
    column.text.back() += text;
    column.textBytes += text.size();
}

void ColumnSink::endTable()
{
    Table &table = m_tables.back();
    for (Column &column : table.columns) {
        column.nulls.resize(bitWords(table.rows));
        if (column.kind == ColumnKind::Boolean)
            column.bits.resize(bitWords(table.rows));
    }
}

std::uint64_t ColumnSink::size() const
{
    std::uint64_t size = 16;
    for (const Table &table : m_tables) {
        size += 16 + padded(table.name.size());
        for (const Column &column : table.columns) {
            size += 16 + padded(column.name.size()) + 8 * column.nulls.size();
            size += 8 * column.integers.size() + 8 * column.bits.size();
            size += padded(4 * column.offsets.size()) + padded(column.textBytes);
        }
    }
    return size;
}

void ColumnSink::write(const std::function<void(const void *, std::size_t)> &write) const
{
    Writer out(write);
    out.bytes(columnstream::kMagic, sizeof columnstream::kMagic);
    out.number<std::uint32_t>(std::uint32_t(m_tables.size()));
    out.number<std::uint32_t>(0);
    for (const Table &table : m_tables) {
        out.number<std::uint64_t>(table.rows);
        out.number<std::uint32_t>(std::uint32_t(table.columns.size()));
        out.number<std::uint32_t>(std::uint32_t(table.name.size()));
        out.bytes(table.name.data(), table.name.size());
        for (const Column &column : table.columns) {
            out.number<std::uint32_t>(std::uint32_t(column.kind));
            out.number<std::uint32_t>(std::uint32_t(column.name.size()));
            out.number<std::uint64_t>(column.textBytes);
            out.bytes(column.name.data(), column.name.size());
            out.array(column.nulls);
            out.array(column.integers);
            out.array(column.bits);
            out.array(column.offsets);
            for (const std::string &block : column.text)
                write(block.data(), block.size());
            out.bytes(nullptr, 0, column.textBytes);
        }
    }
}

void ColumnSink::writeToMemoryFile(int fd) const
{
    const std::uint64_t bytes = size();
    struct stat st{};
    // Mapped beyond its end, the file would fault at the first byte there.
    if (fstat(fd, &st) != 0 || st.st_size < 0 || std::uint64_t(st.st_size) < bytes)
        fail(kInternal, "les colonnes dépassent la place prévue (" + std::to_string(bytes) + " octets)");
    void *map = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED)
        fail(kInternal, std::string("mémoire partagée indisponible : ") + std::strerror(errno));
    char *at = static_cast<char *>(map);
    char *const end = at + bytes;
    write([&](const void *data, std::size_t size) {
        if (size > std::size_t(end - at))
            fail(kInternal, "colonnes plus longues qu'annoncé");
        std::memcpy(at, data, size);
        at += size;
    });
    munmap(map, bytes);
}

} // namespace kelvane::reader
