#include "platform/SettingsStore.h"

#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/Files.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/Paths.h"

namespace orbiclast {
namespace {

std::string utcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return text;
}

}  // namespace

std::string SettingsStore::defaultPath() {
    const std::string dir = Paths::dataDir();
    return dir.empty() ? std::string() : dir + "/settings.json";
}

SettingsStore::SettingsStore() : SettingsStore(defaultPath()) {}

SettingsStore::SettingsStore(std::string path) : path_(std::move(path)) {
    if (path_.empty()) return;  // kept in memory only
    removeStaleTemporaries();
    load();
}

void SettingsStore::load() {
    FileRead read = Files::read(path_, kMaxFileBytes);
    if (read.missing) return;
    if (!read.ok) {
        setAside(read.error);
        return;
    }
    JsonParseResult parsed = Json::parse(read.content, path_);
    if (!parsed) {
        setAside(parsed.error());
        return;
    }
    const nlohmann::json& document = parsed.document();
    if (!document.is_object()) {
        setAside("the document is " + std::string(document.type_name()) + ", not an object");
        return;
    }
    std::map<std::string, std::string, std::less<>> loaded;
    for (const auto& [key, value] : document.items()) {
        if (!value.is_string()) {
            setAside("the value of \"" + key + "\" is " + std::string(value.type_name()) +
                     ", not a string");
            return;
        }
        loaded.emplace(key, value.get<std::string>());
    }
    values_ = std::move(loaded);
}

void SettingsStore::setAside(std::string_view problem) {
    const std::string base = path_ + ".damaged-" + utcStamp();
    std::string target = base;
    std::string error;
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        if (Files::renameNoReplace(path_, target, &error)) {
            damagedCopyPath_ = target;
            Log::warning("settings: " + std::string(problem) + "; the file was moved to " + target +
                         " and settings start empty");
            return;
        }
        std::error_code ec;
        if (!std::filesystem::exists(std::filesystem::symlink_status(target, ec))) break;
        target = base + "-" + std::to_string(attempt);
    }
    Log::error("settings: " + std::string(problem) + "; " + error +
               "; settings start empty and the next save replaces the file");
}

void SettingsStore::removeStaleTemporaries() const {
    namespace fs = std::filesystem;
    const fs::path file(path_);
    const std::string prefix = Files::temporaryPrefix(file.filename().string());
    fs::path folder = file.parent_path();
    if (folder.empty()) folder = ".";
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}

std::optional<std::string> SettingsStore::get(std::string_view key) const {
    if (auto it = values_.find(key); it != values_.end()) return it->second;
    return std::nullopt;
}

bool SettingsStore::has(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void SettingsStore::set(std::string_view key, std::string_view value) {
    if (auto it = values_.find(key); it != values_.end()) {
        it->second = value;
    } else {
        values_.emplace(std::string(key), std::string(value));
    }
}

bool SettingsStore::deleteKey(std::string_view key) {
    if (auto it = values_.find(key); it != values_.end()) {
        values_.erase(it);
        return true;
    }
    return false;
}

std::string SettingsStore::getString(std::string_view key, std::string_view defaultValue) const {
    if (auto it = values_.find(key); it != values_.end()) return it->second;
    return std::string(defaultValue);
}

bool SettingsStore::save() {
    if (path_.empty()) return true;
    std::string text;
    try {
        nlohmann::json document = nlohmann::json::object();
        for (const auto& [key, value] : values_) document[key] = value;
        text = Json::dump(document) + "\n";
    } catch (const std::exception& e) {
        Log::error("settings: cannot encode " + path_ + ": " + e.what());
        return false;
    }
    if (text.size() > kMaxFileBytes) {
        // It would be set aside as damaged when read again.
        Log::error("settings: not saved, the values take " + std::to_string(text.size()) +
                   " bytes, more than the " + std::to_string(kMaxFileBytes) + " a file may hold");
        return false;
    }
    std::string error;
    if (!Files::writeAtomically(path_, text, &error)) {
        Log::error("settings: save failed, " + error);
        return false;
    }
    return true;
}

}  // namespace orbiclast
