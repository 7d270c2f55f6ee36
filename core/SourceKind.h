#pragma once
#include <cstddef>
#include <optional>

namespace brevant {

/// The kinds of source the models come from, numbered as the configuration file's
/// ImportType stores them and as the import-type box lists them. What each kind does is
/// its line in the sources' registry (sources/ModelSource.h).
enum class SourceKind { PhotoCatalogueDatabase = 0, TvlCsvExport = 1, CustomCsv = 2 };

/// How many kinds there are: the numbers 0 to kSourceKindCount - 1 name one each.
inline constexpr int kSourceKindCount = 3;

/// The kind a stored number names; none for a number that names no kind.
constexpr std::optional<SourceKind> sourceKindOf(int number) {
    if (number < 0 || number >= kSourceKindCount) return std::nullopt;
    return SourceKind(number);
}

/// True when a table keyed by kind (each entry's `kind`) has one entry per kind, in the
/// order of their numbers, so that a kind's number indexes its entry.
template <typename Entry, std::size_t N>
constexpr bool oneEntryPerKind(const Entry (&table)[N]) {
    if (N != std::size_t(kSourceKindCount)) return false;
    for (std::size_t i = 0; i < N; ++i)
        if (int(table[i].kind) != int(i)) return false;
    return true;
}

} // namespace brevant
