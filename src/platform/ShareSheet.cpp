#include "platform/ShareSheet.h"

#include <SDL.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Log.h"
#include "platform/Texture.h"

namespace orbiclast {
namespace {

std::shared_ptr<ShareSheet>& slot() {
    static std::shared_ptr<ShareSheet> sheet = std::make_shared<ScriptedShareSheet>();
    return sheet;
}

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

const char* shareResultName(ShareResult result) {
    switch (result) {
        case ShareResult::Shared:
            return "Shared";
        case ShareResult::NotShared:
            return "NotShared";
        case ShareResult::Unknown:
            break;
    }
    return "Unknown";
}

ShareSheet& ShareSheet::current() {
    return *slot();
}

void ShareSheet::set(std::shared_ptr<ShareSheet> sheet) {
    slot() = sheet ? std::move(sheet) : std::make_shared<ScriptedShareSheet>();
}

void ScriptedShareSheet::open(const ShareRequest& request, Answer answer) {
    requests_.push_back(request);
    if (!request.error.empty()) {
        answer(ShareResult::NotShared, "");
    } else if (holdAnswers) {
        waiting_.push_back(std::move(answer));
    } else {
        answer(result, target);
    }
}

bool ScriptedShareSheet::answerNow(ShareResult r, const std::string& t) {
    if (waiting_.empty()) return false;
    Answer answer = std::move(waiting_.front());
    waiting_.erase(waiting_.begin());
    answer(r, t);
    return true;
}

namespace Desktop {

std::string picturesFolderFrom(const std::string& userDirs, const std::string& home) {
    std::istringstream in(userDirs);
    std::string line;
    while (std::getline(in, line)) {
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        if (line.compare(start, 17, "XDG_PICTURES_DIR=") != 0) continue;
        std::string value = line.substr(start + 17);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
        // A pictures folder equal to home means "none" for the user-dirs tools.
        if (!value.empty() && value.front() == '/' && value != home && value != home + "/") {
            return value;
        }
        break;
    }
    return home + "/Pictures";
}

std::string picturesFolder() {
    std::string config = env("XDG_CONFIG_HOME");
    const std::string home = env("HOME");
    if (config.empty()) config = home + "/.config";
    std::ifstream file(config + "/user-dirs.dirs");
    std::stringstream text;
    if (file) text << file.rdbuf();
    return picturesFolderFrom(text.str(), home);
}

bool copyFile(const std::string& from, const std::string& to) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(to).parent_path(), ec);
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
        Log::error("Could not copy " + from + " to " + to + ": " + ec.message());
        return false;
    }
    return true;
}

bool setClipboardText(const std::string& text) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_SetClipboardText(text.c_str()) != 0) {
        Log::warning("The clipboard is not available here");
        return false;
    }
    return true;
}

bool openFile(const std::string& path) {
    if (SDL_OpenURL(("file://" + path).c_str()) != 0) {
        Log::warning(std::string("Could not open ") + path + ": " + SDL_GetError());
        return false;
    }
    return true;
}

bool writeRgbPng(const Texture2D& texture, const std::string& path, std::string& error) {
    const int w = texture.width();
    const int h = texture.height();
    const std::vector<uint8_t>& rgba = texture.rawData();
    if (w <= 0 || h <= 0 || rgba.size() < static_cast<size_t>(w) * h * 4) {
        error = "The screen capture is empty";
        return false;
    }
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        const uint8_t* from = rgba.data() + static_cast<size_t>(h - 1 - y) * w * 4;
        uint8_t* to = rgb.data() + static_cast<size_t>(y) * w * 3;
        for (int x = 0; x < w; ++x) {
            to[x * 3 + 0] = from[x * 4 + 0];
            to[x * 3 + 1] = from[x * 4 + 1];
            to[x * 3 + 2] = from[x * 4 + 2];
        }
    }
    std::vector<uint8_t> png;
    const auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<uint8_t>*>(context);
        const auto* bytes = static_cast<const uint8_t*>(data);
        out->insert(out->end(), bytes, bytes + size);
    };
    if (!stbi_write_png_to_func(append, &png, w, h, 3, rgb.data(), w * 3)) {
        error = "The screen capture could not be encoded";
        return false;
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    const std::string temp = path + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(png.data()),
                  static_cast<std::streamsize>(png.size()));
        out.flush();
        if (!out) {
            fs::remove(temp, ec);
            error = "Could not write the picture into " + fs::path(path).parent_path().string();
            return false;
        }
    }
    fs::rename(temp, path, ec);
    if (ec) {
        fs::remove(temp, ec);
        error = "Could not write the picture " + path;
        return false;
    }
    return true;
}

}  // namespace Desktop
}  // namespace orbiclast
