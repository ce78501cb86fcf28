/*
 * Turns a source of gzip bytes into a source of the bytes inside. The function gunzip returns
 * shares ownership of an Inflater, so its copies read on from one common position. Inflater::read
 * alternates refill, which fetches compressed bytes, with inflate_some, which runs zlib, until
 * there is output, an end or an error.
 */
#include "tools/zephran_check/gzip.h"

#include <zlib.h>

#include <string>
#include <vector>

namespace zephran_check {
namespace {

/// zlib's inflation of gzip members, one after another.
class Inflater {
public:
  explicit Inflater(metadata::ByteSource compressed)
      : compressed_(std::move(compressed)), input_(1 << 16) {
    ok_ = inflateInit2(&z_, 15 + 16) == Z_OK; // 15-bit window, gzip header
  }
  ~Inflater() {
    if (ok_)
      inflateEnd(&z_);
  }
  // zlib's state points back at z_, so the object must stay where it was built.
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  std::size_t read(char* buffer, std::size_t size, std::string& error) {
    if (!ok_) {
      error = "the decompression cannot begin";
      return 0;
    }
    z_.next_out = reinterpret_cast<Bytef*>(buffer);
    z_.avail_out = static_cast<uInt>(size);
    // One byte is enough to return, so a short read is not the end; 0 without an error is.
    while (z_.avail_out == size && !done_) {
      if (z_.avail_in == 0 && !refill(error))
        return 0;
      if (!inflate_some(error))
        return 0;
    }
    return size - z_.avail_out;
  }

private:
  /// More compressed bytes; at their end, done when between members.
  bool refill(std::string& error) {
    const std::size_t n = compressed_(reinterpret_cast<char*>(input_.data()), input_.size(), error);
    if (!error.empty())
      return false;
    if (n == 0) {
      // between_members_ starts false, so a source without a single byte counts as truncated too.
      if (!between_members_) {
        error = "the compressed data ends early (a truncated gzip file)";
        return false;
      }
      done_ = true;
      return true;
    }
    z_.next_in = input_.data();
    z_.avail_in = static_cast<uInt>(n);
    return true;
  }

  bool inflate_some(std::string& error) {
    if (done_ || z_.avail_in == 0)
      return true;
    // The reset waits for bytes after a member, so at the end of the input refill still finds
    // between_members_ set.
    if (between_members_) {
      inflateReset(&z_);
      between_members_ = false;
    }
    const int status = inflate(&z_, Z_NO_FLUSH);
    if (status == Z_STREAM_END) {
      between_members_ = true;
      return true;
    }
    // Z_BUF_ERROR only means that no progress was possible with these buffers; read goes on with
    // more input.
    if (status == Z_OK || status == Z_BUF_ERROR)
      return true;
    error = std::string("the compressed data cannot be read (") +
            (z_.msg ? z_.msg : "not gzip data") + ")";
    return false;
  }

  metadata::ByteSource compressed_;
  std::vector<Bytef> input_;
  z_stream z_{};
  bool ok_ = false;
  bool between_members_ = false; ///< a member ended and no other has begun
  bool done_ = false;
};

} // namespace

bool gzip_magic(std::string_view head) { return head.substr(0, 2) == "\x1f\x8b"; }

metadata::ByteSource gunzip(metadata::ByteSource compressed) {
  auto inflater = std::make_shared<Inflater>(std::move(compressed));
  return [inflater](char* buffer, std::size_t size, std::string& error) {
    return inflater->read(buffer, size, error);
  };
}

} // namespace zephran_check
