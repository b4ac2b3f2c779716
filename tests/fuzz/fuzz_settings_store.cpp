// The settings file is whatever is on disk: a file the store cannot read as an object must be
// moved aside byte for byte (never lost, never half-copied); an object must load exactly its
// string values, and one that also holds other values must be kept aside byte for byte as well;
// saving then loading must give back the same values.

#include <nlohmann/json.hpp>
#include <string>

#include "FuzzSupport.h"
#include "platform/Json.h"
#include "platform/SettingsStore.h"

namespace fuzz = orbiclast::fuzz;
using orbiclast::SettingsStore;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto folder = fuzz::freshFolder("settings");
    const std::string path = (folder / "settings.json").string();
    fuzz::writeBytes(path, bytes);

    SettingsStore store(path);
    auto parsed = orbiclast::Json::parseHugeNumbersAsNull(bytes, path);
    const bool object = parsed.ok() && parsed.document().is_object();
    if (!object) {
        FUZZ_CHECK(!store.damagedCopyPath().empty());
        FUZZ_CHECK(fuzz::readBytes(store.damagedCopyPath()) == bytes);
        FUZZ_CHECK(!std::filesystem::exists(path));
        FUZZ_CHECK(store.size() == 0);
    } else {
        size_t strings = 0;
        for (const auto& [key, value] : parsed.document().items()) {
            if (!value.is_string()) {
                FUZZ_CHECK(!store.has(key));
                continue;
            }
            ++strings;
            FUZZ_CHECK(store.getString(key) == value.get<std::string>());
        }
        FUZZ_CHECK(store.size() == strings);
        if (strings == parsed.document().size()) {
            FUZZ_CHECK(store.damagedCopyPath().empty());
        } else {
            FUZZ_CHECK(!store.damagedCopyPath().empty());
            FUZZ_CHECK(fuzz::readBytes(store.damagedCopyPath()) == bytes);
            FUZZ_CHECK(SettingsStore(path).values() == store.values());
        }
    }

    // Round trip, with the raw input as a key and as a value: text that is not UTF-8 may come
    // back mended, everything else exactly.
    store.set("raw", bytes);
    store.set(bytes, "raw key");
    FUZZ_CHECK(store.save());
    SettingsStore reloaded(path);
    FUZZ_CHECK(reloaded.damagedCopyPath().empty());
    const bool exact = fuzz::isValidUtf8(bytes);
    FUZZ_CHECK(reloaded.has("raw"));
    if (exact) {
        FUZZ_CHECK(reloaded.values() == store.values());
    } else {
        for (const auto& [key, value] : store.values())
            if (fuzz::isValidUtf8(key) && fuzz::isValidUtf8(value))
                FUZZ_CHECK(reloaded.getString(key) == value);
    }
    return 0;
}
