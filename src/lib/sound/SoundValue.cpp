/*
 * Tells callers what a SoundValue holds, as a callable body or a printable kind name, without
 * throwing on an unexpected kind.
 */
#include "lib/sound/SoundValue.hpp"

SoundCallbackFn SoundValue::function() const {
  if (auto* m = std::get_if<SoundMethod>(&value)) return m->fn;
  if (auto* f = std::get_if<SoundFunction>(&value)) return f->fn;
  // An empty function, which callSoundCallback skips.
  return {};
}

std::string SoundValue::descriptor() const {
  // One overload serves each alternative of Storage; there is no catch-all, so a new kind needs
  // its own overload here.
  struct Namer {
    std::string operator()(std::monostate) const { return SoundKind::NONE; }
    std::string operator()(double) const { return SoundKind::NUMBER; }
    std::string operator()(bool) const { return SoundKind::BOOLEAN; }
    std::string operator()(const std::string&) const { return SoundKind::TEXT; }
    std::string operator()(const SoundList&) const { return SoundKind::LIST; }
    std::string operator()(const SoundRecordRef&) const { return SoundKind::RECORD; }
    std::string operator()(const SoundMethod&) const { return SoundKind::METHOD; }
    std::string operator()(const SoundFunction&) const { return SoundKind::FUNCTION; }
    std::string operator()(const SoundTypedObject& o) const { return "[object " + o.typeName + "]"; }
  };
  return std::visit(Namer{}, value);
}
