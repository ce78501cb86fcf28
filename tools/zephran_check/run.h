#pragma once
/// \file
/// A whole check run: the inputs (files, folders searched recursively) are
/// read in parallel, each channel epoch checked as soon as it is read, and
/// the report written in input order as a table, CSV or JSON.

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "metadata/stationxml.h"
#include "tools/zephran_check/check.h"
#include "tools/zephran_check/response.h"
#include "tools/zephran_check/select.h"

namespace zephran_check {

enum class Format { table, csv, json };

struct Options {
  double tolerance = default_tolerance;
  Format format = Format::table;
  std::string write_resp_dir; ///< where to write RESP files, empty for none
  unsigned jobs = 0;          ///< files read at once; 0 for one per core
  bool progress = false;      ///< show progress on standard error
  /// The channels to report: those matching any pattern; all when none.
  std::vector<ChannelPattern> select;
  bool has_time = false;
  Moment time;                    ///< with has_time: only the epochs that contain it
  bool errors_only = false;       ///< report only channels with an error
  std::vector<IgnoreRule> ignore; ///< findings left out (neither reported nor counted)
  /// --response, --stages, --as, --plot: with frequencies, the response of
  /// each channel epoch is reported instead of its check (the findings still
  /// count); with a plot folder, one SVG per channel epoch is written there.
  ResponseRequest response;
};

/// Counts of a run, for the summary and the exit status.
struct Summary {
  std::size_t channels = 0; ///< channel epochs read and selected
  std::size_t with_errors = 0;
  std::size_t with_notes = 0;
  std::size_t not_checkable = 0; ///< sensor stage not Laplace poles and zeros, or none
  std::size_t unreadable = 0;    ///< inputs that could not be read
  std::size_t files = 0;         ///< files read
  std::size_t resp_written = 0;  ///< RESP files written
  std::size_t resp_failed = 0;   ///< RESP files that could not be written
  std::size_t plots_failed = 0;  ///< pictures of --plot that could not be written
  /// Bits: 1 when any channel has an error, 2 when an input could not be
  /// read or a RESP file or picture not written (3 both, 0 neither).
  int exit_status() const;
};

/// One input of a run: a file to read, or one found in a folder that could
/// not be read, with its message.
struct Input {
  std::string path;
  std::string fault; ///< "PATH: why" when it cannot be read; empty otherwise
};

/// The files to check, in input order: a file as given (one that does not
/// exist or cannot be read says so when it is read), a folder's files in
/// path order, recursively. A file in a folder is taken when its first bytes
/// look like StationXML or RESP, or its name ends in ".xml" or
/// ".stationxml"; a file or subfolder that cannot be read is taken with its
/// fault, and the walk goes on.
std::vector<Input> collect_inputs(const std::vector<std::string>& args);

/// Reads a StationXML or RESP file, told apart by its first bytes, handing
/// each channel epoch to sink. A file that is neither, an empty one, one of
/// only blanks, and what is not a regular file (refused before it is
/// opened) are read faults. Standard input that is a pipe ("-", /dev/stdin)
/// is read once, at most 16 MiB.
metadata::ReadResult read_channels(const std::string& path, const metadata::ChannelSink& sink);

/// Checks files and writes the report to out and faults of unreadable inputs
/// to err (each "zephran-check: FILE...: what").
Summary run_check(const std::vector<Input>& files, const Options& options, std::ostream& out,
                  std::ostream& err);

/// The summary line: "N channel epochs read, E with errors, M with notes, K
/// not checkable" and, when any, "; U inputs could not be read", then "; W
/// RESP files written" (and ", F could not be written") when any were due.
std::string summary_line(const Summary& s);

} // namespace zephran_check
