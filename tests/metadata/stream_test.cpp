// The readers fed from a source of bytes in chunks: whatever the sizes of the
// chunks, the channels are those of the file, and a source that fails ends
// the reading with its reason.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "metadata/resp_channels.h"
#include "metadata/stationxml.h"

namespace {

const std::string data = TZ_REAL_DATA;

std::string bytes_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// A source of text in chunks of at most chunk bytes; after fail_after bytes
/// it fails instead.
metadata::ByteSource chunks(const std::string& text, std::size_t chunk,
                            std::size_t fail_after = std::string::npos) {
  auto at = std::make_shared<std::size_t>(0);
  return [&text, chunk, fail_after, at](char* buffer, std::size_t size, std::string& error) {
    if (*at >= fail_after) {
      error = "Input/output error";
      return std::size_t{0};
    }
    const std::size_t n = std::min({size, chunk, text.size() - *at});
    std::memcpy(buffer, text.data() + *at, n);
    *at += n;
    return n;
  };
}

/// What a reading gave: each channel's id, start and number of stages, and
/// the outcome.
struct Read {
  std::string ids;
  std::string fault; ///< the fault's message, empty when the reading ended well
};

Read read(const std::function<metadata::ReadResult(const metadata::ChannelSink&)>& how) {
  Read r;
  const metadata::ChannelSink sink = [&](metadata::ChannelEpoch& c) {
    r.ids += c.id() + " " + c.start_date + " " + std::to_string(c.stages.size()) + "\n";
  };
  const metadata::ReadResult result = how(sink);
  if (!result)
    r.fault = result.error().message;
  return r;
}

Read from_source(bool resp, const metadata::ByteSource& source) {
  return read([&](const metadata::ChannelSink& sink) {
    return resp ? metadata::read_resp_stream(source, "input", sink)
                : metadata::read_stationxml_stream(source, "input", sink);
  });
}

TEST(ReadStream, AnyChunksGiveTheChannelsOfTheWholeText) {
  for (const auto& [file, kind] :
       {std::pair{"/stationxml/IU_ANMO_BH.xml", false}, std::pair{"/resp/RESP.ANMO.IU._.BH_", true},
        std::pair{"/resp/RESP.NZ.CRLZ.10.HHZ.windows", true}}) {
    const bool resp = kind; // a lambda captures a variable, not a structured binding
    const std::string text = bytes_of(data + file);
    ASSERT_FALSE(text.empty()) << "real data missing: " << data + file;
    const Read whole = read([&](const metadata::ChannelSink& sink) {
      return resp ? metadata::read_resp_buffer(text, "input", sink)
                  : metadata::read_stationxml_buffer(text, "input", sink);
    });
    ASSERT_EQ(whole.fault, "");
    ASSERT_FALSE(whole.ids.empty());
    for (std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{4096}, text.size()}) {
      const Read r = from_source(resp, chunks(text, chunk));
      EXPECT_EQ(r.ids, whole.ids) << file << " by " << chunk;
      EXPECT_EQ(r.fault, "") << file << " by " << chunk;
    }
  }
}

TEST(ReadStream, ASourceThatFailsEndsTheReadingWithItsReason) {
  for (const auto& [file, kind] : {std::pair{"/stationxml/IU_ANMO_BH.xml", false},
                                   std::pair{"/resp/RESP.ANMO.IU._.BH_", true}}) {
    const bool resp = kind; // a lambda captures a variable, not a structured binding
    const std::string text = bytes_of(data + file);
    ASSERT_FALSE(text.empty()) << "real data missing: " << data + file;
    const Read r = from_source(resp, chunks(text, 1000, text.size() / 2));
    EXPECT_EQ(r.fault, "input: read error: Input/output error") << file;
  }
}

} // namespace
