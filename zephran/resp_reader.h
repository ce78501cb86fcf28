#pragma once
/// \file
/// The reading step of the program: reads the chosen RESP file, echoes it up
/// to the first B058F06 line, merges what it gives into the record, prints
/// the parameters, zeros and poles, and checks the transfer function type,
/// the poles' half plane and the sign of the sensitivity. The text itself is
/// read by parse_resp (resp_parser.h).

#include "platform/platform.h"
#include "zephran/record.h"
#include "zephran/resp_parser.h"

namespace zephran {

/// What carries over from file to file: every field the parsed file gives
/// replaces the record's value, every zero or pole line its table entry
/// (entry index + 1); fields and entries the file does not give keep what an
/// earlier file left. zero_line and pole_line are those of this file only (0
/// for an entry it does not give).
void merge_parsed_file(const ParsedResp& parsed, Record& r);

/// The whole reading step: reads r.resp_path, echoes it up to the first
/// B058F06 line, merges it into r, prints the parameters and the zeros and
/// poles as read, and sets unit_flag, freq_factor and phase_offset. Ends the
/// program with a message (kept readable until a key) when the file cannot
/// be read, is empty, holds a line that is not RESP text, has a field
/// without a number, an index or count beyond the tables, no or an unknown
/// transfer function type or a pole outside the left half plane.
void read_resp_file(platform::Platform& p, Record& r);

} // namespace zephran
