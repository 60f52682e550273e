#include "app/project_summary.h"

#include <cmath>
#include <utility>
#include <vector>

namespace korvel::app {
namespace {

// A whole number as the log's integer fields accept it (null reads as absent).
bool wholeNumber(double d) { return std::floor(d) == d && std::fabs(d) < 9.2e18; }

// Follows the click log's structure while the parser streams it: the top
// object, its "events" list and each event object; anything deeper is only
// counted for depth. A field's last occurrence is the one decoding keeps, so
// a field's type fault is set and cleared by each occurrence.
class EventCounter : public nlohmann::json_sax<base::Json> {
 public:
  // Meaningful only after the parse has ended, since until then a repeated key can still set or
  // clear a fault or restart the count.
  int answer() const {
    if (!top_object_ || top_faults_ != 0 || events_faulty_) return 0;
    return events_;
  }

  bool null() override { return scalar(Kind::Null); }
  bool boolean(bool) override { return scalar(Kind::Other); }
  bool number_integer(number_integer_t) override { return scalar(Kind::Int); }
  bool number_unsigned(number_unsigned_t) override { return scalar(Kind::Int); }
  bool number_float(number_float_t d, const string_t&) override {
    // 3.0 passes as a whole number, so it suits "x"; 3.5 stays a real, which only "t" accepts.
    return scalar(wholeNumber(d) ? Kind::WholeReal : Kind::Real);
  }
  bool string(string_t&) override { return scalar(Kind::Text); }
  bool binary(binary_t&) override { return scalar(Kind::Other); }

  bool start_object(std::size_t) override {
    switch (where()) {
      case Place::Start:
        top_object_ = true;
        stack_.push_back(Place::Top);
        return true;
      case Place::EventsList:
        // The fault bits start afresh for each event. One mask is enough because an object nested
        // in an event is Deep, so two events are never open at once.
        ++events_;
        stack_.push_back(Place::Event);
        event_faults_ = 0;
        return true;
      default:
        // The object is judged as a value of its surrounding place, so this must come before the
        // push changes what where() answers.
        fault(Kind::Object);
        stack_.push_back(Place::Deep);
        return true;
    }
  }
  bool end_object() override {
    // An event is judged only at its end, when the last occurrence of each field is known, and
    // before the pop, while where() still names it. A later good event does not clear the flag.
    if (where() == Place::Event && event_faults_ != 0) events_faulty_ = true;
    stack_.pop_back();
    return true;
  }
  bool start_array(std::size_t) override {
    // A repeated "events" list starts over: {"events":[{},{}],"events":[{}]} gives 1.
    if (where() == Place::Top && key_ == Key::Events) {
      events_ = 0;
      events_faulty_ = false;
      stack_.push_back(Place::EventsList);
      return true;
    }
    fault(Kind::Array);
    stack_.push_back(Place::Deep);
    return true;
  }
  bool end_array() override {
    stack_.pop_back();
    return true;
  }
  bool key(string_t& name) override {
    // Keys inside nested containers overwrite this too. That does no harm: in an object a new key
    // precedes the next value, and list entries are judged without it.
    key_ = keyOf(name);
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    broken_ = true;
    // Returning false ends the parse.
    return false;
  }
  bool broken() const { return broken_; }

 private:
  enum class Place { Start, Top, EventsList, Event, Deep };
  enum class Kind { Null, Int, WholeReal, Real, Text, Object, Array, Other };
  enum class Key {
    Other,
    ScreenWidth,
    ScreenHeight,
    Fps,
    Events,
    T,
    Type,
    X,
    Y,
    Button,
    KeyName,
    WindowTitle,
    ProcessName
  };

  static Key keyOf(const std::string& k) {
    static const std::pair<const char*, Key> names[] = {{"screen_width", Key::ScreenWidth},
                                                        {"screen_height", Key::ScreenHeight},
                                                        {"fps", Key::Fps},
                                                        {"events", Key::Events},
                                                        {"t", Key::T},
                                                        {"type", Key::Type},
                                                        {"x", Key::X},
                                                        {"y", Key::Y},
                                                        {"button", Key::Button},
                                                        {"key", Key::KeyName},
                                                        {"window_title", Key::WindowTitle},
                                                        {"process_name", Key::ProcessName}};
    for (const auto& [name, key] : names) {
      if (k == name) return key;
    }
    return Key::Other;
  }

  // Whether a value of `kind` is a type fault for field `key` (null never is).
  static bool wrongType(Key key, Kind kind) {
    if (kind == Kind::Null) return false;
    switch (key) {
      case Key::ScreenWidth:
      case Key::ScreenHeight:
      case Key::Fps:
      case Key::X:
      case Key::Y:
        // 1920 and 1920.0 pass, 1920.5 does not.
        return kind != Kind::Int && kind != Kind::WholeReal;
      case Key::T:
        return kind != Kind::Int && kind != Kind::WholeReal && kind != Kind::Real;
      case Key::Type:
      case Key::Button:
      case Key::KeyName:
      case Key::WindowTitle:
      case Key::ProcessName:
        return kind != Kind::Text;
      case Key::Events:  // only a list (or null) is one
        return true;
      case Key::Other:
        return false;
    }
    return false;
  }

  // The stack is empty both before the top value opens and after it closes; top_object_ tells the
  // two apart.
  Place where() const { return stack_.empty() ? (top_object_ ? Place::Deep : Place::Start) : stack_.back(); }

  // One bit per key: Fps is 3, so "fps":"x" sets bit value 8 and a later "fps":30 clears it,
  // leaving the other keys' faults alone.
  void setTopFault(bool on) {
    unsigned bit = 1u << static_cast<unsigned>(key_);
    top_faults_ = on ? (top_faults_ | bit) : (top_faults_ & ~bit);
  }

  // A value (scalar or the start of a container) in the current place.
  void fault(Kind kind) {
    switch (where()) {
      case Place::Start:  // the text is not an object: top_object_ stays false
        break;
      case Place::Top:
        if (key_ == Key::Events) {  // the last "events" decides: null clears it
          events_ = 0;
          events_faulty_ = kind != Kind::Null;
        } else if (key_ == Key::ScreenWidth || key_ == Key::ScreenHeight || key_ == Key::Fps) {
          setTopFault(wrongType(key_, kind));
        }
        break;
      case Place::EventsList:  // an entry that is not an event object (null is an empty one)
        // [null,{}] counts 2.
        ++events_;
        if (kind != Kind::Null) events_faulty_ = true;
        break;
      case Place::Event: {
        // The log's own field names mean nothing inside an event, so they are ignored there like
        // unknown ones.
        if (key_ == Key::Other || key_ == Key::ScreenWidth || key_ == Key::ScreenHeight || key_ == Key::Fps ||
            key_ == Key::Events) {
          break;
        }
        unsigned bit = 1u << static_cast<unsigned>(key_);
        event_faults_ = wrongType(key_, kind) ? (event_faults_ | bit) : (event_faults_ & ~bit);
        break;
      }
      case Place::Deep:
        break;
    }
  }

  bool scalar(Kind kind) {
    fault(kind);
    return true;
  }

  // One place per open container: each start pushes exactly one and each end pops one.
  std::vector<Place> stack_;
  Key key_ = Key::Other;
  bool top_object_ = false;
  bool broken_ = false;
  unsigned top_faults_ = 0;
  // Bits for the event now open, by Key.
  unsigned event_faults_ = 0;
  int events_ = 0;
  bool events_faulty_ = false;
};

}  // namespace

int CountLoggedEvents(std::string_view text) {
  EventCounter counter;
  bool parsed = base::Json::sax_parse(text.begin(), text.end(), &counter);
  if (!parsed || counter.broken()) return 0;
  return counter.answer();
}

}  // namespace korvel::app
