// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/StringPool.h"

#include "data/DatabaseError.h"

#include <xxhash.h>

#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

namespace kelvane {

namespace {

constexpr std::size_t BlockSize = 1u << 16;
constexpr std::size_t FirstSlots = 1u << 12;

} // namespace

StringPool::StringPool()
{
    m_chunks.reserve(MaxChunks);
    m_chunks.push_back(std::make_unique<Entry[]>(ChunkSize));
    m_size = 1; // id 0 stands for null
    m_slots.resize(FirstSlots, Slot{0, NullId});
}

const char *StringPool::keep(const char *utf8, std::uint32_t bytes)
{
    if (bytes > m_blockLeft) {
        const std::size_t size = std::max<std::size_t>(BlockSize, bytes);
        m_blocks.push_back(std::make_unique<char[]>(size));
        m_blockNext = m_blocks.back().get();
        m_blockLeft = size;
    }
    char *kept = m_blockNext;
    if (bytes > 0)
        std::memcpy(kept, utf8, bytes);
    m_blockNext += bytes;
    m_blockLeft -= bytes;
    return kept;
}

void StringPool::grow()
{
    std::vector<Slot> slots(m_slots.size() * 2, Slot{0, NullId});
    const std::size_t mask = slots.size() - 1;
    for (const Slot &slot : m_slots) {
        if (slot.id == NullId)
            continue;
        std::size_t i = slot.hash & mask;
        while (slots[i].id != NullId)
            i = (i + 1) & mask;
        slots[i] = slot;
    }
    m_slots = std::move(slots);
}

std::uint32_t StringPool::intern(const char *utf8, int bytes)
{
    return intern(utf8, std::uint32_t(bytes), true);
}

std::uint32_t StringPool::internLasting(const char *utf8, int bytes)
{
    return intern(utf8, std::uint32_t(bytes), false);
}

void StringPool::keepAlive(std::shared_ptr<const void> owner)
{
    const std::lock_guard lock(m_mutex);
    m_owners.push_back(std::move(owner));
}

std::uint32_t StringPool::intern(const char *utf8, std::uint32_t size, bool copy)
{
    const std::lock_guard lock(m_mutex);
    return internHeld(utf8, size, copy);
}

std::uint32_t StringPool::internHeld(const char *utf8, std::uint32_t size, bool copy)
{
    const auto hash = std::uint32_t(XXH3_64bits(utf8, size));
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = hash & mask;
    for (; m_slots[i].id != NullId; i = (i + 1) & mask) {
        const Slot &slot = m_slots[i];
        if (slot.hash != hash)
            continue;
        const Entry &kept = entry(slot.id);
        if (kept.bytes == size && (size == 0 || std::memcmp(kept.utf8, utf8, size) == 0))
            return slot.id;
    }
    const std::uint32_t id = m_size;
    if ((id >> ChunkBits) >= m_chunks.size()) {
        if (m_chunks.size() == MaxChunks)
            throw DatabaseError(u"Trop de textes distincts dans la base de données."_s);
        m_chunks.push_back(std::make_unique<Entry[]>(ChunkSize));
    }
    Entry &added = m_chunks[id >> ChunkBits][id & (ChunkSize - 1)];
    added.utf8 = copy ? keep(utf8, size) : utf8;
    added.bytes = size;
    m_slots[i] = {hash, id};
    ++m_size;
    if (std::size_t(m_size) * 4 > m_slots.size() * 3)
        grow();
    return id;
}

std::uint32_t StringPool::intern(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return intern(utf8.constData(), int(utf8.size()));
}

} // namespace kelvane
