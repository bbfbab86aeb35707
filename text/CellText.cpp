/*
 * Encodes a text into a cell's eight bytes and decodes it again. Assign writes either form and
 * view reads both, while Take, Replace and Free keep each block with a single owner.
 */
#include "CellText.h"

#include <cstring>
#include <new>
#include <ostream>
#include <stdexcept>

namespace {

constexpr std::size_t kSizeBytes = sizeof(std::uint32_t);

}  // namespace

char* TCellText::Block() const noexcept
{
    char* block;
    std::memcpy(&block, FBytes, sizeof block);
    return block;
}

void TCellText::SetBlock(char* block) noexcept { std::memcpy(FBytes, &block, sizeof block); }

void TCellText::Take(TCellText& other) noexcept
{
    std::memcpy(FBytes, other.FBytes, sizeof FBytes);
    // Without this, both cells would delete the same block.
    other.SetBlock(nullptr);
}

// A short text's view points into the cell itself, so even moving the cell invalidates it.
std::string_view TCellText::view() const noexcept
{
    if (Inline()) {
        const auto* text = reinterpret_cast<const char*>(FBytes) + (kTagByte == 0 ? 1 : 0);
        return {text, InlineSize()};
    }
    const char* block = Block();
    if (!block) return {};
    std::uint32_t size;
    std::memcpy(&size, block, kSizeBytes);
    return {block + kSizeBytes, size};
}

// Overwrites the bytes without freeing, so the cell must own no block beforehand.
void TCellText::Assign(std::string_view text)
{
    if (text.empty()) {
        SetBlock(nullptr);
    } else if (text.size() <= kInlineCapacity) {
        std::memset(FBytes, 0, sizeof FBytes);
        // For "C100", 4 << 1 | 1 gives tag 9, which InlineSize shifts back to 4.
        FBytes[kTagByte] = static_cast<unsigned char>(text.size() << 1 | 1);
        std::memcpy(FBytes + (kTagByte == 0 ? 1 : 0), text.data(), text.size());
    } else {
        if (text.size() > UINT32_MAX) throw std::length_error("cell text longer than 4 GB");
        const auto size = static_cast<std::uint32_t>(text.size());
        auto* block = static_cast<char*>(::operator new(kSizeBytes + text.size()));
        std::memcpy(block, &size, kSizeBytes);
        std::memcpy(block + kSizeBytes, text.data(), text.size());
        SetBlock(block);
    }
}

void TCellText::Replace(std::string_view text)
{
    // text may lie inside this cell's own block: build the new value before the old one goes.
    TCellText fresh(text);
    // If allocating the new block throws, this is not reached and the old text survives.
    Free();
    Take(fresh);
}

void TCellText::Free() noexcept
{
    if (!Inline()) ::operator delete(Block());
}

std::ostream& operator<<(std::ostream& out, const TCellText& text) { return out << text.view(); }
