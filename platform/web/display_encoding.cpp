/*
 * Turns the canvas's list of operations into JSON for the page. encode_changes decides whether the
 * page gets the whole list again or only its new tail, and encode_ops writes that range through
 * append_op, one object per operation that paints something. Boxes, outlines and straight lines
 * are resolved to pixel rectangles here, while slanted lines and text go out as coordinates.
 */
#include "platform/web/display_encoding.h"

#include <cstdio>

namespace platform::web {

namespace {

using canvas::Op;
using canvas::Rect;

void append_rect(std::string& out, const Rect& r) {
  out += '[' + std::to_string(r.left) + ',' + std::to_string(r.top) + ',' +
         std::to_string(r.right) + ',' + std::to_string(r.bottom) + ']';
}

void append_rects(std::string& out, const Op& op) {
  out += "\"r\":[";
  if (op.kind == Op::Kind::fill) {
    append_rect(out, op.box);
  } else if (op.kind == Op::Kind::line) {
    append_rect(out, canvas::straight_line_pixels(op.a, op.b, op.width));
  } else {
    const canvas::Point corners[4] = {{op.box.left, op.box.top},
                                      {op.box.right, op.box.top},
                                      {op.box.right, op.box.bottom},
                                      {op.box.left, op.box.bottom}};
    // The four edges run around the box; the modulo closes it, joining corner 3 to corner 0.
    for (int k = 0; k < 4; ++k) {
      if (k > 0)
        out += ',';
      append_rect(out, canvas::straight_line_pixels(corners[k], corners[(k + 1) % 4], op.width));
    }
  }
  out += ']';
}

/// One operation as an object; false for one the page paints as nothing.
bool append_op(std::string& out, const Op& op) {
  if (op.kind == Op::Kind::picture || (op.kind == Op::Kind::text && !op.text))
    return false;
  out += "{\"c\":" + std::to_string(op.colour) + ',';
  if (op.kind == Op::Kind::text) {
    out += "\"t\":" + json_string(op.text->text) + ",\"x\":" + std::to_string(op.baseline.x) +
           ",\"y\":" + std::to_string(op.baseline.y) +
           ",\"f\":" + std::to_string(static_cast<int>(op.text->face)) +
           ",\"p\":" + std::to_string(op.text->pixel_size);
  } else if (op.kind == Op::Kind::line && !op.straight()) {
    out += "\"l\":[" + std::to_string(op.a.x) + ',' + std::to_string(op.a.y) + ',' +
           std::to_string(op.b.x) + ',' + std::to_string(op.b.y) + ',' + std::to_string(op.width) +
           ']';
  } else {
    append_rects(out, op);
  }
  // The clip is sent only when the operation reaches beyond it, so its absence tells the page that
  // no clipping is needed.
  if (!op.clip.contains(op.bounds)) {
    out += ",\"k\":";
    append_rect(out, op.clip);
  }
  out += '}';
  return true;
}

} // namespace

std::string json_string(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    // Where char is signed, a UTF-8 byte from 0x80 up would be negative and pass the test for
    // control characters below; as unsigned it is copied unchanged.
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + '"';
}

std::string encode_ops(const std::vector<Op>& ops, std::size_t first) {
  std::string out = "[";
  for (std::size_t i = first; i < ops.size(); ++i) {
    std::string one;
    if (!append_op(one, ops[i]))
      continue;
    // Tests what has been written, not i, because the operations before this one may have been
    // skipped and must not leave a leading comma.
    if (out.size() > 1)
      out += ',';
    out += one;
  }
  return out + ']';
}

std::string encode_changes(const canvas::Canvas& canvas, const canvas::Changes& changes) {
  const bool replace = changes.all || !changes.areas.empty();
  // With 5 operations in the list and first_new 5 there is no tail to send. When replace is set
  // the list goes out even if it is empty, since the page must still repaint.
  if (!replace && changes.first_new >= canvas.ops().size())
    return {};
  std::string out = "{\"all\":";
  out += changes.all ? "true" : "false";
  out += ",\"w\":" + std::to_string(canvas.width()) + ",\"h\":" + std::to_string(canvas.height()) +
         ",\"bg\":" + std::to_string(canvas::background_rgb());
  out += ",\"areas\":[";
  for (std::size_t i = 0; i < changes.areas.size(); ++i) {
    if (i > 0)
      out += ',';
    append_rect(out, changes.areas[i]);
  }
  out += "],\"replace\":";
  out += replace ? "true" : "false";
  out += ",\"ops\":" + encode_ops(canvas.ops(), replace ? 0 : changes.first_new) + '}';
  return out;
}

} // namespace platform::web
