#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace kx::exif {

// One value of an enumerated tag: English / Chinese text; zh nullptr = the English text for both.
struct EnumText {
    std::int64_t value;
    const char* en;
    const char* zh;
};

// Texts of a value not in the table; "unknown" / "未知" unless a table says otherwise.
struct EnumOther {
    const char* en = "unknown";
    const char* zh = "未知";
};

// Looks the value up; a value outside the table gives `other`.
inline void LookupEnum(std::span<const EnumText> table, std::int64_t value, std::string& en, std::string& zh,
                       EnumOther other = {})
{
    for (const EnumText& e : table) {
        if (e.value == value) {
            en = e.en;
            zh = e.zh ? e.zh : e.en;
            return;
        }
    }
    en = other.en;
    zh = other.zh;
}

} // namespace kx::exif
