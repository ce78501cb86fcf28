#pragma once
/// \file
/// The three forms of the report: an aligned table for people, CSV and
/// JSON. Each channel is formatted on its own, so a report can be written
/// while the files are still being read.

#include <string>

#include "tools/zephran_check/check.h"

namespace zephran_check {

/// Table: the heading row (with a line end).
std::string table_heading();
/// Table: the line naming a file before its channels.
std::string table_file_line(const std::string& file);
/// Table: the row of one channel epoch and one indented line per finding;
/// dates ISO 8601, "open" for an open end.
std::string table_row(const ChannelReport& r);

/// CSV: the heading row.
std::string csv_heading();
/// CSV: the row of one channel epoch; numbers the shortest text that reads
/// back as the same double, dates ISO 8601 (empty for an open end), findings
/// joined by "; " in the last field.
std::string csv_row(const ChannelReport& r);

/// The name of the JSON report's schema (docs/zephran-check.schema.json),
/// written as its "schema" member; a new name when its meaning changes.
inline constexpr const char* json_schema = "zephran-check-report/1";
/// The program's version ("0.1.0"), the project's own.
const char* version();
/// JSON: the opening of the report, up to the channel list's "[" and a line
/// end: its schema name and the program's version.
std::string json_heading();
/// JSON: one channel epoch as an object (no trailing comma or line end).
std::string json_object(const ChannelReport& r);
/// JSON text of a string, with quotes; always valid UTF-8: a byte that is
/// not part of a UTF-8 character is taken as Latin-1 (0xE9 becomes "é").
std::string json_string(const std::string& s);
/// JSON text of a number, the shortest that reads back as the same double
/// (what CSV writes too): NaN and infinities are null.
std::string json_number(double v);

} // namespace zephran_check
