// SoundValue: the dynamic values of the sound library's options records.
//
// Every play, stop and update of SoundManager may pass an options record: named values of
// several kinds (number, Boolean, text, list, plain record, bound method, other function, or an
// object of some record type). The library checks each value's kind when it merges the record
// into a sound's settings, and names the kinds in its type-fault messages.
//
// Records are shared: a fade record passed in an options record is held by the sound, which
// writes into it ("from" and "panFrom" are filled in while the fade runs), so the caller sees
// the same record change.
//
//   SoundOptions o = soundOptions({{"volume", 0.3}, {"looping", true}});
//   SoundOptions f = soundOptions({{"fade", soundRecord({{"to", 0}, {"duration", 2}})}});
//   SoundOptions c = soundOptions({{"onComplete", SoundMethod([this](const SoundList*) { done(); })}});
#pragma once
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

struct SoundValue;
using SoundList = std::vector<SoundValue>;
using SoundRecord = std::map<std::string, SoundValue>;
using SoundRecordRef = std::shared_ptr<SoundRecord>;
using SoundOptions = SoundRecordRef;   // nullptr: no options record

// A callback's body: called with the argument list when one is set, else with nullptr.
using SoundCallbackFn = std::function<void(const SoundList* args)>;

// A method bound to its object: the only kind of function the library accepts as a callback.
struct SoundMethod {
  SoundCallbackFn fn;
  explicit SoundMethod(SoundCallbackFn f) : fn(std::move(f)) {}
};
// A function that belongs to no object; refused where a callback is required.
struct SoundFunction {
  SoundCallbackFn fn;
  explicit SoundFunction(SoundCallbackFn f) : fn(std::move(f)) {}
};
// An instance of some record type other than a plain record (named by its type).
struct SoundTypedObject {
  std::string typeName;
};

struct SoundValue {
  using Storage = std::variant<std::monostate, double, bool, std::string, SoundList, SoundRecordRef, SoundMethod,
                               SoundFunction, SoundTypedObject>;
  Storage value;

  SoundValue() = default;
  SoundValue(std::nullptr_t) {}
  SoundValue(double d) : value(d) {}
  SoundValue(int i) : value(static_cast<double>(i)) {}
  SoundValue(bool b) : value(b) {}
  SoundValue(const char* s) : value(std::string(s)) {}
  SoundValue(std::string s) : value(std::move(s)) {}
  SoundValue(SoundList l) : value(std::move(l)) {}
  SoundValue(SoundRecordRef r) : value(r ? Storage(std::move(r)) : Storage()) {}
  SoundValue(SoundMethod m) : value(std::move(m)) {}
  SoundValue(SoundFunction f) : value(std::move(f)) {}
  SoundValue(SoundTypedObject o) : value(std::move(o)) {}

  bool isNull() const { return std::holds_alternative<std::monostate>(value); }
  bool isNumber() const { return std::holds_alternative<double>(value); }
  bool isBool() const { return std::holds_alternative<bool>(value); }
  bool isText() const { return std::holds_alternative<std::string>(value); }
  bool isList() const { return std::holds_alternative<SoundList>(value); }
  bool isRecord() const { return std::holds_alternative<SoundRecordRef>(value); }
  bool isMethod() const { return std::holds_alternative<SoundMethod>(value); }
  bool isFunction() const { return isMethod() || std::holds_alternative<SoundFunction>(value); }

  double number() const { return std::get<double>(value); }
  bool boolean() const { return std::get<bool>(value); }
  const std::string& text() const { return std::get<std::string>(value); }
  const SoundList& list() const { return std::get<SoundList>(value); }
  const SoundRecordRef& record() const { return std::get<SoundRecordRef>(value); }
  // The body of a bound method or other function; empty for any other kind.
  SoundCallbackFn function() const;

  // The bracketed name of this value's kind, as written in type-fault messages: "[number]", ...
  std::string descriptor() const;
};

// Descriptors of the kinds the library requires.
namespace SoundKind {
inline constexpr const char* NUMBER = "[number]";
inline constexpr const char* BOOLEAN = "[Boolean]";
inline constexpr const char* TEXT = "[text]";
inline constexpr const char* LIST = "[list]";
inline constexpr const char* RECORD = "[record]";
inline constexpr const char* METHOD = "[bound method]";
inline constexpr const char* FUNCTION = "[function]";
inline constexpr const char* NONE = "[null]";
}   // namespace SoundKind

inline SoundRecordRef soundRecord(std::initializer_list<std::pair<const std::string, SoundValue>> entries = {}) {
  return std::make_shared<SoundRecord>(entries);
}
inline SoundOptions soundOptions(std::initializer_list<std::pair<const std::string, SoundValue>> entries = {}) {
  return soundRecord(entries);
}

// Calls a callback the library's way: with the list as its single argument when one is set.
inline void callSoundCallback(const SoundCallbackFn& fn, const SoundList* args) {
  if (fn) fn(args);
}
