/*
 * Reads StationXML with the expat parser in chunks and hands each channel to a sink when its end
 * tag arrives, so that only one channel is held at a time. The buffer, file and stream functions
 * differ only in where the bytes come from; all feed one Reader and then ask it for the result.
 * The Reader keeps a stack of the open elements, and an element counts only under the parent it
 * belongs to. A structural fault stops the reading, while an unreadable number is noted in the
 * channel and the reading goes on.
 */
#include "metadata/stationxml.h"

#include <expat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include "base/number_text.h"
#include "metadata/numbers.h"

namespace metadata {
namespace {

// Elements this reader looks at; everything else is "other" (skipped with
// its content unless a known element lies below it) or "foreign" (another
// namespace, skipped with all its content).
enum class El : unsigned char {
  other,
  foreign,
  root,
  network,
  station,
  channel,
  sensor,
  description,
  type,
  model,
  response,
  instrument_sensitivity,
  instrument_polynomial,
  value,
  frequency,
  input_units,
  output_units,
  name,
  stage,
  poles_zeros,
  pz_type,
  normalization_factor,
  normalization_frequency,
  zero,
  pole,
  real,
  imaginary,
  coefficients,
  cf_type,
  response_list,
  fir,
  polynomial,
  stage_gain,
  sample_rate,
  numerator,
  denominator,
  numerator_coefficient,
  symmetry,
  decimation,
  input_sample_rate,
  factor,
  response_list_element,
  amplitude,
  phase,
};

struct NameEntry {
  std::string_view name;
  El el;
};

// The two kinds other and foreign have no entry: element_of gives other for any name not listed,
// and name_of has a general wording for both. A new element needs an entry here as well as in the
// enum.
constexpr NameEntry element_names[] = {
    {"FDSNStationXML", El::root},
    {"Network", El::network},
    {"Station", El::station},
    {"Channel", El::channel},
    {"Sensor", El::sensor},
    {"Description", El::description},
    {"Type", El::type},
    {"Model", El::model},
    {"Response", El::response},
    {"InstrumentSensitivity", El::instrument_sensitivity},
    {"InstrumentPolynomial", El::instrument_polynomial},
    {"Value", El::value},
    {"Frequency", El::frequency},
    {"InputUnits", El::input_units},
    {"OutputUnits", El::output_units},
    {"Name", El::name},
    {"Stage", El::stage},
    {"PolesZeros", El::poles_zeros},
    {"PzTransferFunctionType", El::pz_type},
    {"NormalizationFactor", El::normalization_factor},
    {"NormalizationFrequency", El::normalization_frequency},
    {"Zero", El::zero},
    {"Pole", El::pole},
    {"Real", El::real},
    {"Imaginary", El::imaginary},
    {"Coefficients", El::coefficients},
    {"CfTransferFunctionType", El::cf_type},
    {"ResponseList", El::response_list},
    {"FIR", El::fir},
    {"Polynomial", El::polynomial},
    {"StageGain", El::stage_gain},
    {"SampleRate", El::sample_rate},
    {"Numerator", El::numerator},
    {"Denominator", El::denominator},
    {"NumeratorCoefficient", El::numerator_coefficient},
    {"Symmetry", El::symmetry},
    {"Decimation", El::decimation},
    {"InputSampleRate", El::input_sample_rate},
    {"Factor", El::factor},
    {"ResponseListElement", El::response_list_element},
    {"Amplitude", El::amplitude},
    {"Phase", El::phase},
};

El element_of(std::string_view local) {
  for (const NameEntry& e : element_names) {
    if (e.name == local)
      return e.el;
  }
  return El::other;
}

std::string_view name_of(El el) {
  for (const NameEntry& e : element_names) {
    if (e.el == el)
      return e.name;
  }
  return "an element";
}

// Expat puts this character between the namespace URI and the local name. XML 1.0 does not allow
// it in a document, so it cannot be part of either, whereas a colon occurs in most URIs.
constexpr char ns_separator = '\x01';

bool accepted_version(std::string_view v) {
  return v == "1.0" || v == "1.1" || v == "1.2" || v == "2.0";
}

bool is_transfer(El el) {
  return el == El::poles_zeros || el == El::coefficients || el == El::response_list ||
         el == El::fir || el == El::polynomial;
}

// PolesZeros takes the default branch. Its analog_other holds only until the text of
// PzTransferFunctionType is read, when take_stage_text replaces it.
StageKind kind_of_transfer(El el) {
  switch (el) {
  case El::coefficients:
    return StageKind::coefficients;
  case El::response_list:
    return StageKind::response_list;
  case El::fir:
    return StageKind::fir;
  case El::polynomial:
    return StageKind::polynomial;
  default:
    return StageKind::analog_other;
  }
}

// The comparison is exact, including case and inner blanks; take_text has already trimmed the
// ends. Any other spelling gives unknown.
StageKind kind_of_pz_type(std::string_view t) {
  if (t == "LAPLACE (RADIANS/SECOND)")
    return StageKind::laplace_rad;
  if (t == "LAPLACE (HERTZ)")
    return StageKind::laplace_hz;
  if (t == "DIGITAL (Z-TRANSFORM)")
    return StageKind::digital;
  return StageKind::unknown;
}

const char* attribute(const XML_Char** atts, std::string_view key) {
  // Expat passes names and values in turn, ended by a null pointer, hence the step of two.
  for (int i = 0; atts[i] != nullptr; i += 2) {
    if (key == atts[i])
      return atts[i + 1];
  }
  return nullptr;
}

// An absent attribute and an empty one both give empty text, so callers of this function cannot
// tell them apart.
std::string attribute_text(const XML_Char** atts, std::string_view key) {
  const char* v = attribute(atts, key);
  return v == nullptr ? std::string() : std::string(v);
}

// Drives one expat parser through one document. Call feed until it returns false or the final
// chunk is in, then result. The sink is held by reference and must outlive the Reader. Copying is
// ruled out because expat keeps the address of the object for its callbacks and the destructor
// frees the parser.
class Reader {
public:
  Reader(const std::string& name, const ChannelSink& sink) : name_(name), sink_(sink) {
    xml_ = XML_ParserCreateNS(nullptr, ns_separator);
    XML_SetUserData(xml_, this);
    XML_SetElementHandler(xml_, &Reader::on_start, &Reader::on_end);
    // Any entity declaration ends the reading through on_entity, before a reference to that entity
    // could be expanded.
    XML_SetEntityDeclHandler(xml_, &Reader::on_entity);
  }
  ~Reader() { XML_ParserFree(xml_); }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  /// Parses one chunk (final for the last); false once reading has stopped.
  bool feed(const char* data, std::size_t size, bool final) {
    // When a callback has stopped the parser through fail_here, XML_Parse reports an error as
    // well. The fault is then already recorded, and fail_from_expat is left out so that the real
    // reason is not replaced by expat's word for an aborted parse.
    if (XML_Parse(xml_, data, static_cast<int>(size), final ? 1 : 0) == XML_STATUS_OK) {
      if (final && fault_)
        return false;
      // The size check is needed only between chunks, since after the final one no more input can
      // pile up.
      return final || markup_bounded();
    }
    if (!fault_)
      fail_from_expat();
    return false;
  }

  ReadResult result() const { return read_outcome(summary_, fault_); }

  void fail(std::string what, int line, int column) {
    if (fault_)
      return;
    fault_ = ReadFault{line > 0 ? name_ + ":" + std::to_string(line) + ":" +
                                      std::to_string(column) + ": " + what
                                : name_ + ": " + what,
                       line, column};
  }

  void fail_here(std::string what) {
    fail(std::move(what), current_line(), current_column());
    // XML_FALSE makes the stop final, not resumable. Expat may still deliver a callback that
    // belongs to the current tag, so the handlers have to cope with being called after a fault.
    XML_StopParser(xml_, XML_FALSE);
  }

private:
  /// Whether the bytes the parser holds of markup it has not finished (a
  /// start tag with its attributes, a comment, ...) stay within
  /// max_markup_bytes; it fails otherwise, so that the memory stays bounded.
  bool markup_bounded() {
    // The offset marks the parser's current position in its buffer, so size minus offset is what
    // it still holds unprocessed; text kept from before that position does not count. Without a
    // buffer there is nothing to measure.
    int offset = 0, size = 0;
    if (XML_GetInputContext(xml_, &offset, &size) == nullptr ||
        static_cast<std::size_t>(size - offset) <= max_markup_bytes)
      return true;
    fail("a tag, comment or other markup longer than " + std::to_string(max_markup_bytes) +
             " bytes",
         current_line(), current_column());
    return false;
  }

  int current_line() const { return static_cast<int>(XML_GetCurrentLineNumber(xml_)); }
  // Expat counts lines from 1 but columns from 0.
  int current_column() const { return static_cast<int>(XML_GetCurrentColumnNumber(xml_)) + 1; }

  void fail_from_expat() {
    const XML_Error code = XML_GetErrorCode(xml_);
    // These are the codes expat gives when the input ends too early. Together with root_seen_ and
    // the stack they separate an empty file from a truncated one; everything else is reported as
    // malformed XML.
    const bool unfinished = code == XML_ERROR_NO_ELEMENTS || code == XML_ERROR_UNCLOSED_TOKEN ||
                            code == XML_ERROR_PARTIAL_CHAR ||
                            code == XML_ERROR_UNCLOSED_CDATA_SECTION;
    if (unfinished && !root_seen_) {
      fail("empty file or no XML element in it", 0, 0);
      return;
    }
    if (unfinished && !stack_.empty()) {
      fail("the file ends inside <" + std::string(name_of(innermost_known())) +
               "> (truncated file)",
           current_line(), current_column());
      return;
    }
    fail(std::string("malformed XML: ") + XML_ErrorString(code), current_line(), current_column());
  }

  El innermost_known() const {
    // Skips elements that have no name in the table: a file cut inside <Latitude> of a station is
    // reported as ending inside <Station>.
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
      if (*it != El::other && *it != El::foreign)
        return *it;
    }
    return El::other;
  }

  El parent(std::size_t up = 1) const {
    // With up at 1 this is the parent of the innermost element, at 2 its grandparent; beyond the
    // root it is other. It holds only while the element itself is on the stack, which is why start
    // pushes before open_known and end pops last.
    return stack_.size() > up ? stack_[stack_.size() - 1 - up] : El::other;
  }

  // An index is kept instead of a pointer, because adding a stage may move the vector's contents.
  // The pointer returned must not be kept across such an addition.
  Stage* stage() { return stage_index_ < 0 ? nullptr : &channel_.stages[stage_index_]; }

  static void XMLCALL on_start(void* self, const XML_Char* name, const XML_Char** atts) {
    static_cast<Reader*>(self)->start(name, atts);
  }
  static void XMLCALL on_end(void* self, const XML_Char*) { static_cast<Reader*>(self)->end(); }
  static void XMLCALL on_text(void* self, const XML_Char* s, int len) {
    static_cast<Reader*>(self)->text(s, static_cast<std::size_t>(len));
  }
  static void XMLCALL on_entity(void* self, const XML_Char*, int, const XML_Char*, int,
                                const XML_Char*, const XML_Char*, const XML_Char*,
                                const XML_Char*) {
    static_cast<Reader*>(self)->fail_here("entity declarations are not accepted");
  }

  void start(const XML_Char* qualified, const XML_Char** atts) {
    const std::string_view q = qualified;
    const std::size_t sep = q.find(ns_separator);
    const std::string_view uri = sep == std::string_view::npos ? "" : q.substr(0, sep);
    const std::string_view local = sep == std::string_view::npos ? q : q.substr(sep + 1);
    if (!root_seen_) {
      start_root(uri, local, atts);
      return;
    }
    if (stack_.size() >= max_element_depth) {
      fail_here("elements nested deeper than " + std::to_string(max_element_depth));
      return;
    }
    El el = El::foreign;
    // Once an element is foreign, everything below it is foreign too, even elements in the
    // StationXML namespace. Unlisted StationXML elements do not have this effect on what lies
    // below them.
    if (uri == stationxml_namespace && (stack_.empty() || stack_.back() != El::foreign)) {
      el = element_of(local);
    }
    stack_.push_back(el);
    if (el != El::foreign && el != El::other)
      open_known(el, atts);
  }

  void start_root(std::string_view uri, std::string_view local, const XML_Char** atts) {
    root_seen_ = true;
    // The name is tested before the namespace, so that some other XML file is called "not
    // StationXML" and only a real FDSNStationXML root gets the message about its namespace.
    if (local != "FDSNStationXML") {
      fail_here("not StationXML: the root element is <" + std::string(local) + ">");
      return;
    }
    if (uri != stationxml_namespace) {
      fail_here("unknown namespace \"" + std::string(uri) + "\" (StationXML is \"" +
                std::string(stationxml_namespace) + "\")");
      return;
    }
    // A missing schemaVersion becomes empty text, which the test below refuses as an unknown
    // version.
    summary_.schema_version = attribute_text(atts, "schemaVersion");
    if (!accepted_version(summary_.schema_version)) {
      fail_here("unknown schema version \"" + summary_.schema_version +
                "\" (1.0, 1.1, 1.2 and 2.0 are read)");
      return;
    }
    stack_.push_back(El::root);
  }

  void open_known(El el, const XML_Char** atts) {
    // The parent decides along with the name, since names such as Description, Value and Frequency
    // occur in several places with different meanings.
    const El up = parent();
    if (el == El::network && up == El::root) {
      network_ = attribute_text(atts, "code");
    } else if (el == El::station && up == El::network) {
      station_ = attribute_text(atts, "code");
    } else if (el == El::channel && up == El::station) {
      open_channel(atts);
    } else if (in_channel_) {
      open_in_channel(el, up, atts);
    }
  }

  void open_channel(const XML_Char** atts) {
    in_channel_ = true;
    // The channel's own entry is already on the stack, so end recognises the closing tag by this
    // same depth.
    channel_depth_ = stack_.size();
    // Everything gathered for the channel before is cleared here and not at its end. The sink may
    // therefore leave channel_ in any state, for instance moved from.
    channel_ = ChannelEpoch{};
    sensor_description_.clear();
    sensor_type_.clear();
    sensor_model_.clear();
    stage_index_ = -1;
    channel_.network = network_;
    channel_.station = station_;
    channel_.channel = attribute_text(atts, "code");
    channel_.location = attribute_text(atts, "locationCode");
    channel_.start_date = attribute_text(atts, "startDate");
    channel_.end_date = attribute_text(atts, "endDate");
    channel_.line = current_line();
  }

  void open_in_channel(El el, El up, const XML_Char** atts) {
    if (el == El::response && up == El::channel) {
      channel_.has_response = true;
    } else if (el == El::instrument_polynomial && up == El::response) {
      channel_.polynomial_sensitivity = true;
    } else if (el == El::instrument_sensitivity && up == El::response) {
      channel_.sensitivity.present = true;
    } else if (el == El::stage && up == El::response) {
      open_stage(atts);
    } else if (is_transfer(el) && up == El::stage && stage() != nullptr) {
      // If a stage holds several transfer elements, the kind set last stays.
      stage()->kind = kind_of_transfer(el);
    } else if ((el == El::zero || el == El::pole) && up == El::poles_zeros && stage() != nullptr) {
      auto& roots = el == El::zero ? stage()->zeros : stage()->poles;
      if (roots.size() >= max_channel_items) {
        fail_here("more than " + std::to_string(max_channel_items) + " zeros or poles in a stage");
        return;
      }
      // Adds a root for the Real and Imaginary children to fill; take_stage_text always writes to
      // the last one. A child that is missing leaves the default of its part.
      roots.emplace_back();
    } else if (el == El::response_list_element && up == El::response_list && stage() != nullptr) {
      if (stage()->response_list.size() >= max_channel_items) {
        fail_here("more than " + std::to_string(max_channel_items) + " list rows in a stage");
        return;
      }
      stage()->response_list.emplace_back();
    }
    if (wants_text(el)) {
      capturing_ = true;
      XML_SetCharacterDataHandler(xml_, &Reader::on_text); // text only where it is kept
      // Text is kept only while the stack has exactly this depth, so the text of elements nested
      // inside is left out.
      capture_depth_ = stack_.size();
      text_.clear();
    }
  }

  void open_stage(const XML_Char** atts) {
    if (channel_.stages.size() >= max_channel_items) {
      fail_here("more than " + std::to_string(max_channel_items) + " stages in a channel");
      return;
    }
    Stage s;
    const char* n = attribute(atts, "number");
    // A number attribute that is absent or cannot be read leaves the default number of Stage; the
    // stage is added all the same.
    if (n != nullptr)
      if (const auto number = base::read_number(trim(n)))
        s.number = static_cast<int>(*number);
    channel_.stages.push_back(std::move(s));
    stage_index_ = static_cast<int>(channel_.stages.size()) - 1;
  }

  // Chooses by element and parent whose text is captured. None of the parents named here is itself
  // captured, so two captures never overlap and one buffer with one depth is enough. An element
  // added here also needs its branch in take_text or take_stage_text.
  bool wants_text(El el) const {
    const El up = parent();
    switch (el) {
    case El::description:
    case El::type:
    case El::model:
      return up == El::sensor || up == El::input_units || up == El::output_units;
    case El::value:
      return up == El::instrument_sensitivity || up == El::stage_gain;
    case El::frequency:
      return up == El::instrument_sensitivity || up == El::stage_gain ||
             up == El::response_list_element;
    case El::amplitude:
    case El::phase:
      return up == El::response_list_element;
    case El::name:
      return up == El::input_units || up == El::output_units;
    case El::pz_type:
    case El::normalization_factor:
    case El::normalization_frequency:
      return up == El::poles_zeros;
    case El::cf_type:
      return up == El::coefficients;
    case El::real:
    case El::imaginary:
      return up == El::zero || up == El::pole;
    case El::sample_rate:
      return up == El::channel;
    case El::numerator:
    case El::denominator:
      return up == El::coefficients;
    case El::numerator_coefficient:
    case El::symmetry:
      return up == El::fir;
    case El::input_sample_rate:
    case El::factor:
      return up == El::decimation;
    default:
      return false;
    }
  }

  void text(const XML_Char* s, std::size_t len) {
    if (!capturing_ || stack_.size() != capture_depth_)
      return;
    // Expat may deliver one text in several pieces, so the limit applies to the sum and is tested
    // before the piece is appended.
    if (text_.size() + len > max_element_text) {
      fail_here("an element holds more than " + std::to_string(max_element_text) +
                " bytes of text");
      return;
    }
    text_.append(s, len);
  }

  void end() {
    // The end callback of an empty root tag such as <foo/> can still arrive after start_root has
    // refused it and pushed nothing.
    if (stack_.empty())
      return;
    const El el = stack_.back();
    // The order matters from here on: the text is taken while the element is still on the stack,
    // because number and units_target look up its name and parents, then the channel is delivered,
    // and the pop comes last.
    if (capturing_ && stack_.size() == capture_depth_) {
      capturing_ = false;
      XML_SetCharacterDataHandler(xml_, nullptr);
      take_text(el);
    }
    if (el == El::channel && in_channel_ && stack_.size() == channel_depth_)
      close_channel();
    // From here until the next Stage opens, stage() gives null, so values outside a stage are not
    // written into the last one.
    if (el == El::stage && parent() == El::response)
      stage_index_ = -1;
    if (el == El::root)
      root_closed_ = true;
    stack_.pop_back();
  }

  void close_channel() {
    in_channel_ = false;
    // Description is preferred, then Type, then Model; with all three empty the sensor name is
    // empty.
    channel_.sensor = !sensor_description_.empty() ? sensor_description_
                      : !sensor_type_.empty()      ? sensor_type_
                                                   : sensor_model_;
    ++summary_.channels;
    // The sink gets the channel by non-const reference and may move it away;
    // read_stationxml_channels does so.
    sink_(channel_);
  }

  /// The element's text as a number; NaN when it is none, with its fault
  /// recorded and the stage (or the overall sensitivity) it belongs to marked
  /// unreadable, so that nothing is computed from it.
  double number() {
    // For <Value> with the text "abc" the fault begins with "line L: <Value> "abc"", followed by
    // the words for the kind of fault. At most 40 characters of the text are shown.
    const auto v = base::read_number(trim(text_));
    if (v)
      return *v;
    const std::string_view shown = trim(text_).substr(0, 40);
    channel_.faults.push_back("line " + std::to_string(current_line()) + ": <" +
                              std::string(name_of(stack_.back())) + "> \"" + std::string(shown) +
                              "\" " + std::string(base::fault_words(v.error())));
    // The sensitivity is asked first; otherwise the open stage is marked. A bad SampleRate of the
    // channel belongs to neither and leaves only the recorded fault and the NaN.
    if (parent() == El::instrument_sensitivity)
      channel_.sensitivity.unreadable = true;
    else if (stage() != nullptr)
      stage()->unreadable = true;
    return std::numeric_limits<double>::quiet_NaN();
  }

  Units* units_target() {
    // While the text of a Name or Description is taken, the innermost entries of the stack are the
    // holder, the InputUnits or OutputUnits element, and the Name itself, so the holder is two
    // levels up. Units in other places, for example below InstrumentPolynomial, have no target and
    // are dropped.
    const El holder = parent(2);
    if (holder == El::instrument_sensitivity) {
      return parent() == El::input_units ? &channel_.sensitivity.input
                                         : &channel_.sensitivity.output;
    }
    if (is_transfer(holder) && stage() != nullptr) {
      return parent() == El::input_units ? &stage()->input : &stage()->output;
    }
    return nullptr;
  }

  void take_text(El el) {
    const El up = parent();
    // This view points into text_, so each branch copies what it keeps; the next capture clears
    // the buffer.
    const std::string_view t = trim(text_);
    if (up == El::sensor) {
      (el == El::description ? sensor_description_
       : el == El::type      ? sensor_type_
                             : sensor_model_) = std::string(t);
    } else if (up == El::input_units || up == El::output_units) {
      Units* u = units_target();
      if (u == nullptr)
        return;
      if (el == El::name)
        u->name = std::string(t);
      if (el == El::description)
        u->description = std::string(t);
    } else if (up == El::instrument_sensitivity) {
      (el == El::value ? channel_.sensitivity.value : channel_.sensitivity.frequency) = number();
    } else if (el == El::sample_rate) {
      channel_.sample_rate = number();
    } else if (stage() != nullptr) {
      take_stage_text(el, up, t);
    }
  }

  void take_stage_text(El el, El up, std::string_view t) {
    Stage& s = *stage();
    if (el == El::pz_type) {
      s.transfer_type = std::string(t);
      // Replaces the provisional kind that was set when PolesZeros opened.
      s.kind = kind_of_pz_type(t);
    } else if (el == El::cf_type) {
      s.transfer_type = std::string(t);
    } else if (el == El::symmetry) {
      s.symmetry = std::string(t);
    } else if (el == El::numerator || el == El::numerator_coefficient || el == El::denominator) {
      take_coefficient(el == El::denominator ? s.denominators : s.numerators);
    } else if (up == El::decimation) {
      // The flag is set before the number is read, so a stage with an unreadable decimation still
      // counts as having one; the same holds for the gain and the normalization below.
      s.has_decimation = true;
      const double v = number();
      // The factor is cut to a whole number, so 5.0 becomes 5. NaN, infinity and sizes from 1e9 up
      // become 0, because converting a value outside the range of int is undefined.
      if (el == El::input_sample_rate)
        s.decimation_input_rate = v;
      else
        s.decimation_factor = std::isfinite(v) && std::fabs(v) < 1e9 ? static_cast<int>(v) : 0;
    } else if (up == El::response_list_element) {
      // A row element was opened for this ResponseListElement (open_in_channel).
      if (s.response_list.empty())
        return;
      ResponsePoint& row = s.response_list.back();
      (el == El::frequency   ? row.frequency
       : el == El::amplitude ? row.amplitude
                             : row.phase) = number();
    } else if (up == El::stage_gain) {
      s.has_gain = true;
      (el == El::value ? s.gain : s.gain_frequency) = number();
    } else if (el == El::normalization_factor || el == El::normalization_frequency) {
      s.has_normalization = true;
      (el == El::normalization_factor ? s.normalization_factor : s.normalization_frequency) =
          number();
    } else if ((el == El::real || el == El::imaginary) && parent(2) == El::poles_zeros) {
      // A root element was opened for this Zero or Pole (open_in_channel).
      std::vector<Root>& roots = up == El::zero ? s.zeros : s.poles;
      // up tells whether the part belongs to a zero or a pole; the test keeps back() from being
      // called on an empty vector.
      if (!roots.empty())
        (el == El::real ? roots.back().re : roots.back().im) = number();
    }
  }

  void take_coefficient(std::vector<double>& into) {
    if (into.size() >= max_channel_items) {
      fail_here("more than " + std::to_string(max_channel_items) + " coefficients in a stage");
      return;
    }
    // An unreadable coefficient is stored as NaN rather than left out, so those after it keep
    // their positions. The limit above applies to numerators and denominators separately.
    into.push_back(number());
  }

  XML_Parser xml_;
  std::string name_;
  const ChannelSink& sink_;
  ReadSummary summary_;
  std::optional<ReadFault> fault_;
  // One entry for each open element, including unlisted and foreign ones, so its size is the depth
  // that channel_depth_ and capture_depth_ are compared with.
  std::vector<El> stack_;
  bool root_seen_ = false;
  bool root_closed_ = false;
  std::string network_, station_;
  bool in_channel_ = false;
  std::size_t channel_depth_ = 0;
  ChannelEpoch channel_;
  std::string sensor_description_, sensor_type_, sensor_model_;
  // Position in channel_.stages of the stage being read, -1 outside a stage.
  int stage_index_ = -1;
  bool capturing_ = false;
  std::size_t capture_depth_ = 0;
  std::string text_;

public:
  bool root_closed() const { return root_closed_; }
};

// 262144 bytes, well within the int that feed casts the size to for XML_Parse.
constexpr std::size_t chunk_size = 1 << 18;

} // namespace

namespace {

/// The first bytes of UTF-16 text (with its byte order mark, or starting
/// with "<" as XML must) narrowed to one byte a character, for telling the
/// root element; other text as it is.
std::string narrowed_head(std::string_view head) {
  if (head.size() < 2)
    return std::string(head);
  const unsigned char a = static_cast<unsigned char>(head[0]);
  const unsigned char b = static_cast<unsigned char>(head[1]);
  std::size_t low = 2; // the byte of each pair that holds an ASCII character
  // Little-endian pairs have the character first, so low is 0; big-endian pairs have it second, so
  // low is 1. The other byte of the pair, at 1 - low, must be 0 for ASCII.
  if ((a == 0xFF && b == 0xFE) || (a == '<' && b == 0))
    low = 0;
  else if ((a == 0xFE && b == 0xFF) || (a == 0 && b == '<'))
    low = 1;
  if (low == 2)
    return std::string(head);
  std::string narrow;
  const bool mark = a >= 0xFE; // the byte order mark itself is left out
  // The bytes FF FE 3C 00 46 00 give "<F": the mark is skipped, then each pair yields its low
  // byte. A pair that is not ASCII becomes "?", and a single byte left at the end is ignored.
  for (std::size_t i = mark ? 2 : 0; i + 1 < head.size(); i += 2)
    if (head[i + 1 - low] == 0)
      narrow += head[i + low];
    else
      narrow += '?';
  return narrow;
}

} // namespace

bool looks_like_stationxml(std::string_view raw_head) {
  const std::string narrow = narrowed_head(raw_head);
  std::string_view head = narrow;
  // The UTF-8 byte order mark is not part of the text.
  if (head.substr(0, 3) == "\xEF\xBB\xBF")
    head.remove_prefix(3);
  std::size_t pos = 0;
  while (pos < head.size()) {
    pos = head.find('<', pos);
    if (pos == std::string_view::npos || pos + 1 >= head.size())
      return false;
    const char next = head[pos + 1];
    if (next == '?' || next == '!') { // declaration, comment, document type
      const std::size_t close = head.find('>', pos);
      if (close == std::string_view::npos)
        return false;
      pos = close + 1;
      continue;
    }
    // The name ends at a blank, "/" or ">". If the head is cut in the middle of the name, the
    // shortened name does not match and the answer is false.
    std::size_t end = pos + 1;
    while (end < head.size() && head[end] != '>' && head[end] != '/' && head[end] != ' ' &&
           head[end] != '\t' && head[end] != '\r' && head[end] != '\n') {
      ++end;
    }
    std::string_view tag = head.substr(pos + 1, end - pos - 1);
    // A prefix is dropped, so "fsx:FDSNStationXML" is recognised. The namespace behind it is
    // checked only by the Reader.
    const std::size_t colon = tag.find(':');
    if (colon != std::string_view::npos)
      tag.remove_prefix(colon + 1);
    return tag == "FDSNStationXML";
  }
  return false;
}

ReadResult read_stationxml_buffer(std::string_view data, const std::string& name,
                                  const ChannelSink& sink) {
  Reader reader(name, sink);
  std::size_t pos = 0;
  bool going = true;
  while (going && pos < data.size()) {
    const std::size_t n = std::min(chunk_size, data.size() - pos);
    going = reader.feed(data.data() + pos, n, false);
    pos += n;
  }
  // Tells expat that the input is complete, which brings out truncation. With empty data this is
  // the only call, and it ends as "empty file or no XML element in it".
  if (going)
    reader.feed(nullptr, 0, true);
  return reader.result();
}

ReadResult read_stationxml_file(const std::string& path, const ChannelSink& sink) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                       &std::fclose);
  if (!file)
    return base::fail(ReadFault{path + ": cannot be opened: " + std::strerror(errno)});
  Reader reader(path, sink);
  std::vector<char> buffer(chunk_size);
  bool going = true;
  while (going) {
    const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), file.get());
    // A short count can mean an error as well as the end, so this is asked before the count is
    // taken as the last chunk. The bytes of a failed read are not parsed.
    if (std::ferror(file.get())) {
      reader.fail("read error: " + std::string(std::strerror(errno)), 0, 0);
      break;
    }
    // A file whose size is an exact multiple of the buffer gets one more round with 0 bytes, which
    // is then the final chunk.
    const bool last = n < buffer.size();
    going = reader.feed(buffer.data(), n, last) && !last;
  }
  return reader.result();
}

ReadResult read_stationxml_stream(const ByteSource& source, const std::string& name,
                                  const ChannelSink& sink) {
  Reader reader(name, sink);
  std::vector<char> buffer(chunk_size);
  for (bool going = true; going;) {
    std::string error;
    const std::size_t n = source(buffer.data(), buffer.size(), error);
    if (!error.empty()) {
      reader.fail("read error: " + error, 0, 0);
      break;
    }
    // Unlike in the file reader, a short chunk does not mean the end here; only a count of 0 does,
    // and it becomes the final call of feed.
    going = reader.feed(buffer.data(), n, n == 0) && n > 0;
  }
  return reader.result();
}

ReadResult read_outcome(const ReadSummary& summary, const std::optional<ReadFault>& fault) {
  if (!fault)
    return summary;
  // The fault is copied and given the number of channels delivered before the stop, so the caller
  // knows how much was read in spite of it.
  ReadFault stopped = *fault;
  stopped.channels = summary.channels;
  return base::fail(std::move(stopped));
}

ChannelList read_stationxml_channels(const std::string& path) {
  std::vector<ChannelEpoch> channels;
  ReadResult result =
      read_stationxml_file(path, [&](ChannelEpoch& c) { channels.push_back(std::move(c)); });
  // After a fault the list still holds the channels completed before it, next to the result that
  // describes the fault.
  return {std::move(channels), std::move(result)};
}

} // namespace metadata
