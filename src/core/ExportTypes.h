#pragma once

#include <QStringList>
#include <cstdint>

// The twelve blocks of a question that an export can include, in this order.
enum TExportAllOptions : int {
    oTiMu_Txt = 0,
    oTiMu_Img,
    oDaAn_Txt,
    oDaAn_Img,
    oAnnex_Txt,
    oAnnex_Img,
    oCengJi,
    oKey,
    oYuanYin,
    oTiXing,
    oDir1,
    oDir2,
};
inline constexpr int ExportOptionCount = 12;

// A set of export blocks in 16 bits, bit n for ordinal n; bits 12 to 15 stay clear.
class TExportOptions {
public:
    constexpr TExportOptions() = default;
    constexpr TExportOptions(std::initializer_list<TExportAllOptions> options) {
        for (TExportAllOptions o : options)
            include(o);
    }
    static constexpr TExportOptions fromBits(std::uint16_t bits) {
        TExportOptions set;
        set.m_bits = bits & 0x0fff;
        return set;
    }
    static constexpr TExportOptions all() { return fromBits(0x0fff); }

    constexpr bool contains(TExportAllOptions o) const { return (m_bits >> int(o)) & 1u; }
    constexpr void include(TExportAllOptions o) {
        if (int(o) >= 0 && int(o) < ExportOptionCount)
            m_bits |= std::uint16_t(1u << int(o));
    }
    constexpr void exclude(TExportAllOptions o) { m_bits &= std::uint16_t(~(1u << int(o))); }
    constexpr std::uint16_t bits() const { return m_bits; }
    constexpr bool isEmpty() const { return m_bits == 0; }
    constexpr bool operator==(const TExportOptions&) const = default;

private:
    std::uint16_t m_bits = 0;
};

// One export job: the question IDs in export order and the blocks to write. It belongs to the path
// that receives it.
class TExportContent {
public:
    QStringList Items;
    TExportOptions Options;
};
