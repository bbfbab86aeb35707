// The text of one worksheet cell, in the room of one pointer. A worksheet of a million lines is
// mostly empty cells and short ones ("C100", "LII", "12 34"), so texts of up to seven bytes are held
// in place and longer ones in a block of their own; an empty cell allocates nothing.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

class TCellText {
public:
    TCellText() noexcept = default;
    TCellText(std::string_view text) { Assign(text); }
    TCellText(const std::string& text) : TCellText(std::string_view(text)) {}
    TCellText(const char* text) : TCellText(std::string_view(text)) {}
    TCellText(const TCellText& other) : TCellText(other.view()) {}
    TCellText(TCellText&& other) noexcept { Take(other); }
    ~TCellText() { Free(); }

    TCellText& operator=(const TCellText& other)
    {
        if (this != &other) Replace(other.view());
        return *this;
    }
    TCellText& operator=(TCellText&& other) noexcept
    {
        if (this != &other) {
            Free();
            Take(other);
        }
        return *this;
    }
    TCellText& operator=(std::string_view text)
    {
        Replace(text);
        return *this;
    }
    TCellText& operator=(const std::string& text) { return *this = std::string_view(text); }
    TCellText& operator=(const char* text) { return *this = std::string_view(text); }

    std::string_view view() const noexcept;
    operator std::string_view() const noexcept { return view(); }
    operator std::string() const { return std::string(view()); }
    std::string str() const { return std::string(view()); }

    bool empty() const noexcept { return Inline() ? InlineSize() == 0 : Block() == nullptr; }
    std::size_t size() const noexcept { return view().size(); }
    const char* data() const noexcept { return view().data(); }
    const char* begin() const noexcept { return data(); }
    const char* end() const noexcept { return data() + size(); }
    char operator[](std::size_t i) const noexcept { return view()[i]; }
    char front() const noexcept { return view().front(); }
    char back() const noexcept { return view().back(); }
    bool starts_with(std::string_view s) const noexcept { return view().starts_with(s); }
    bool ends_with(std::string_view s) const noexcept { return view().ends_with(s); }
    bool starts_with(char c) const noexcept { return view().starts_with(c); }
    bool ends_with(char c) const noexcept { return view().ends_with(c); }
    std::size_t find(std::string_view s, std::size_t pos = 0) const noexcept { return view().find(s, pos); }
    std::size_t find(char c, std::size_t pos = 0) const noexcept { return view().find(c, pos); }
    std::size_t find_first_of(std::string_view s, std::size_t pos = 0) const noexcept { return view().find_first_of(s, pos); }
    std::size_t find_first_not_of(std::string_view s, std::size_t pos = 0) const noexcept
    {
        return view().find_first_not_of(s, pos);
    }
    std::string substr(std::size_t pos, std::size_t n = std::string::npos) const
    {
        return std::string(view().substr(pos, n));
    }
    void clear() noexcept
    {
        Free();
        SetBlock(nullptr);
    }

    friend bool operator==(const TCellText& a, const TCellText& b) noexcept { return a.view() == b.view(); }
    friend bool operator==(const TCellText& a, std::string_view b) noexcept { return a.view() == b; }
    friend bool operator==(const TCellText& a, const std::string& b) noexcept { return a.view() == b; }
    friend bool operator==(const TCellText& a, const char* b) noexcept { return a.view() == b; }
    friend std::string operator+(const TCellText& a, std::string_view b) { return Join(a.view(), b); }
    friend std::string operator+(std::string_view a, const TCellText& b) { return Join(a, b.view()); }
    friend auto operator<=>(const TCellText& a, const TCellText& b) noexcept { return a.view() <=> b.view(); }

private:
    // Held in place: the tag byte is odd, its upper bits the length, the other seven bytes the text.
    // Otherwise the bytes are a pointer (null for the empty text) to a block: the length as four
    // bytes, then the text. A block from operator new is aligned, so the pointer's lowest byte, which
    // is the tag byte, is even.
    static constexpr std::size_t kTagByte = std::endian::native == std::endian::little ? 0 : sizeof(void*) - 1;
    static constexpr std::size_t kInlineCapacity = 7;
    static_assert(sizeof(void*) == 8, "a cell is one 64-bit word");

    static std::string Join(std::string_view a, std::string_view b)
    {
        std::string out;
        out.reserve(a.size() + b.size());
        return out.append(a).append(b);
    }
    bool Inline() const noexcept { return (FBytes[kTagByte] & 1) != 0; }
    std::size_t InlineSize() const noexcept { return FBytes[kTagByte] >> 1; }
    char* Block() const noexcept;
    void SetBlock(char* block) noexcept;
    void Take(TCellText& other) noexcept;
    void Assign(std::string_view text);
    void Replace(std::string_view text);
    void Free() noexcept;

    // Zero bytes are the null pointer on every platform this builds for: the empty text.
    alignas(void*) unsigned char FBytes[8] = {};
};

std::ostream& operator<<(std::ostream& out, const TCellText& text);
