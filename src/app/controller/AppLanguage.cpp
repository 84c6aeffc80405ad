/*
 * Settles on a language code and makes it current through rt::setLanguage. applyAtStart() only
 * reads the save file, so a saved code it rejects stays there; choose() is the one that writes.
 */
#include "app/controller/AppLanguage.hpp"

#include "app/model/datastore/LocalStorage.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/text/Language.hpp"

namespace AppLanguage {

void applyAtStart() {
  const std::string& saved = LocalStorage::getInstance().saveFile.language;
  std::string code;
  if (!saved.empty() && rt::isLanguage(saved)) {
    code = saved;
    rt::log("AppLanguage: %s, as the save file keeps it", code.c_str());
  } else {
    if (!saved.empty()) rt::log("AppLanguage: the saved language \"%s\" is not one of ours; the system's", saved.c_str());
    code = rt::systemLanguage();
    rt::log("AppLanguage: %s, from the system", code.c_str());
  }
  // A catalogue that cannot be read leaves English (logged by setLanguage).
  rt::setLanguage(code);
}

bool choose(const std::string& code) {
  if (!rt::isLanguage(code)) {
    rt::log("AppLanguage: \"%s\" is not one of the app's languages", code.c_str());
    return false;
  }
  // Switching comes before saving, so a language that could not be set is never kept for the next
  // start.
  if (!rt::setLanguage(code)) return false;
  auto& storage = LocalStorage::getInstance();
  if (storage.saveFile.language != code) {
    storage.saveFile.language = code;
    storage.writeFile();
  }
  return true;
}

}   // namespace AppLanguage
