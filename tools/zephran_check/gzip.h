#pragma once
/// \file
/// gzip-compressed inputs, told by their content (the two bytes 1f 8b that
/// open every gzip member), never by their name, and read as a stream
/// through zlib: members one after another, as gzip itself writes them
/// when files are joined.

#include <memory>
#include <string_view>

#include "metadata/stationxml.h"

namespace zephran_check {

/// Whether the first bytes of a file open a gzip member.
bool gzip_magic(std::string_view head);

/// The decompressed bytes of a source of gzip members, as a source again.
/// Compressed data that is not gzip, or that ends inside a member, is a read
/// fault ("the compressed data ends early").
metadata::ByteSource gunzip(metadata::ByteSource compressed);

} // namespace zephran_check
