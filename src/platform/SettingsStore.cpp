#include "platform/SettingsStore.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/Files.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/Paths.h"

namespace orbiclast {
std::string SettingsStore::defaultPath() {
    const std::string dir = Paths::configDir();
    return dir.empty() ? std::string() : dir + "/settings.json";
}

void SettingsStore::moveFromDataDir() {
    const std::string dir = Paths::dataDir();
    if (!dir.empty()) moveOldFile(dir + "/settings.json", defaultPath());
}

void SettingsStore::moveOldFile(const std::string& oldPath, const std::string& newPath) {
    namespace fs = std::filesystem;
    if (oldPath.empty() || newPath.empty() || oldPath == newPath) return;
    Files::removeStaleTemporaries(oldPath);
    std::error_code ec;
    const fs::file_status old = fs::symlink_status(oldPath, ec);
    if (!fs::exists(old)) return;
    if (fs::exists(fs::symlink_status(newPath, ec))) {
        Log::info("settings: " + newPath + " is used; " + oldPath +
                  " of an earlier version is left alone");
        return;
    }
    fs::create_directories(fs::path(newPath).parent_path(), ec);
    std::string error;
    if (Files::renameNoReplace(oldPath, newPath, &error)) {
        Log::info("settings: moved " + oldPath + " to " + newPath);
        return;
    }
    // Another file system: copy under a temporary name, then move that into place without
    // replacing anything, so that a crash leaves the old file or both, never half a file.
    FileRead read = Files::read(oldPath, kMaxFileBytes);
    const std::string part = Files::temporaryPrefix(newPath) + "moved";
    std::string copyError;
    if (read.ok && Files::writeAtomically(part, read.content, &copyError)) {
        fs::permissions(part, fs::status(oldPath, ec).permissions() & fs::perms::all, ec);
        if (Files::renameNoReplace(part, newPath, &copyError)) {
            fs::remove(oldPath, ec);
            Log::info("settings: copied " + oldPath + " to " + newPath);
            return;
        }
        fs::remove(part, ec);
    }
    Log::warning("settings: " + error + "; " + (read.ok ? copyError : read.error) +
                 "; the settings are read from " + newPath + " and " + oldPath + " is left alone");
}

SettingsStore::SettingsStore() : SettingsStore(defaultPath()) {}

SettingsStore::SettingsStore(std::string path) : path_(std::move(path)) {
    if (path_.empty()) return;  // kept in memory only
    Files::removeStaleTemporaries(path_);
    load();
}

void SettingsStore::load() {
    FileRead read = Files::read(path_, kMaxFileBytes);
    if (read.missing) return;
    if (!read.ok) {
        setAside(read.error);
        return;
    }
    JsonParseResult parsed = Json::parseHugeNumbersAsNull(read.content, path_);
    if (!parsed) {
        setAside(parsed.error());
        return;
    }
    const nlohmann::json& document = parsed.document();
    if (!document.is_object()) {
        setAside("the document is " + std::string(document.type_name()) + ", not an object");
        return;
    }
    std::vector<std::string> wrongTyped;
    for (const auto& [key, value] : document.items()) {
        if (value.is_string()) {
            values_.emplace(key, value.get<std::string>());
        } else {
            wrongTyped.push_back(Json::dump(nlohmann::json(key)) + " (" + value.type_name() + ")");
        }
    }
    if (!wrongTyped.empty()) keepDamagedCopy(wrongTyped);
}

void SettingsStore::setAside(std::string_view problem) {
    std::string error;
    damagedCopyPath_ = Files::keepAsDamaged(path_, false, error);
    if (!damagedCopyPath_.empty()) {
        Log::warning("settings: " + std::string(problem) + "; the file was moved to " +
                     damagedCopyPath_ + " and settings start empty");
        return;
    }
    Log::error("settings: " + std::string(problem) + "; " + error +
               "; settings start empty and the next save replaces the file");
}

void SettingsStore::keepDamagedCopy(const std::vector<std::string>& wrongTyped) {
    constexpr std::size_t kNamed = 10;  // a file of a million such keys makes one short line
    std::string named;
    for (std::size_t i = 0; i < wrongTyped.size() && i < kNamed; ++i) {
        named += (i == 0 ? "" : ", ") + wrongTyped[i].substr(0, 200);
    }
    if (wrongTyped.size() > kNamed) {
        named += " and " + std::to_string(wrongTyped.size() - kNamed) + " more";
    }
    const std::string problem = "settings: not a string, so back to the default: " + named +
                                "; the " + std::to_string(values_.size()) +
                                " other settings are kept";
    std::string error;
    damagedCopyPath_ = Files::keepAsDamaged(path_, true, error);
    if (damagedCopyPath_.empty()) {
        Log::error(problem + "; " + error + "; the next save replaces the file");
        return;
    }
    // Written at once so that the next start neither warns nor copies again.
    const bool saved = save();
    Log::warning(problem + "; the original file was kept as " + damagedCopyPath_ +
                 (saved ? "" : " and stays in place until the next save"));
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
