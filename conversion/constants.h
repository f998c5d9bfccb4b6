#pragma once
// The fixed values of a conversion run: paths, column identifiers, markers.

#include <cstddef>
#include <string_view>

namespace conversion {

inline constexpr std::string_view inputPath = "/home/tivro/Downloads/QEL_2021-07-29_20-13-17.tsv";
inline constexpr std::string_view outputPath =
    "/home/tivro/Downloads/QEL_2021-07-29_20-13-17-covid-scherm-converted.tsv";

/// First field of the header row; the rows after it are data rows.
inline constexpr std::string_view headerHeading = "Filiaalnaam";

inline constexpr std::string_view customerScreenId = "qel_ce_kassaenentree_covidscherm_klantklant";
inline constexpr std::string_view employeeScreenId = "qel_ce_kassaenentree_covidscherm_medewerker";
inline constexpr std::string_view screenTypeId = "qel_ce_kassaenentree_covidscherm_typescherm";

inline constexpr std::string_view notApplicable = "n.v.t.";
inline constexpr std::string_view unknownType = "#####";

/// Rows with fewer fields than this are dropped from the result.
inline constexpr std::size_t minFields = 2;

}  // namespace conversion
