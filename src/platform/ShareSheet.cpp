#include "platform/ShareSheet.h"

#if !defined(__EMSCRIPTEN__)
#include <SDL.h>
#endif
#include <spawn.h>
#include <stb_image_write.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/Files.h"
#include "platform/Texture.h"

extern char** environ;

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

std::function<std::string(const std::string&)>& clipboardWriter() {
    static std::function<std::string(const std::string&)> writer;
    return writer;
}

struct Opener {
    std::vector<std::string> command{"xdg-open"};
    double graceSeconds = 3.0;
};

Opener& openerSettings() {
    static Opener opener;
    return opener;
}

// What an opener's wait status means; "" for success. The codes are xdg-open's.
std::string exitReason(const std::string& program, int status) {
    if (WIFSIGNALED(status)) {
        return program + " was stopped by signal " + std::to_string(WTERMSIG(status));
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code == 0) return "";
    const char* meaning = code == 1   ? " (it did not understand its arguments)"
                          : code == 2 ? " (the file does not exist)"
                          : code == 3 ? " (no program to open it was found)"
                          : code == 4 ? " (the program that opens it failed)"
                                      : "";
    return program + " exited with status " + std::to_string(code) + meaning;
}

}  // namespace

struct OpenRun::Progress {
    std::string program;
    double grace = 0.0;
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    mutable std::mutex mutex;
    bool ended = false;
    std::string failure;  // why it failed once ended; "" when it worked

    void finish(std::string why) {
        std::lock_guard lock(mutex);
        ended = true;
        failure = std::move(why);
    }
};

OpenRun::State OpenRun::state() const {
    std::lock_guard lock(progress_->mutex);
    if (progress_->ended) return progress_->failure.empty() ? State::Opened : State::Failed;
    const std::chrono::duration<double> running =
        std::chrono::steady_clock::now() - progress_->started;
    return running.count() >= progress_->grace ? State::Opened : State::Running;
}

std::string OpenRun::reason() const {
    std::lock_guard lock(progress_->mutex);
    return progress_->ended ? progress_->failure : "";
}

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

std::string saveCopy(const std::string& from, const std::string& to, std::string& error) {
    const FileRead source = Files::read(from);
    if (!source.ok) {
        error = source.error;
        return "";
    }
    return Files::writeNew(to, source.content, &error);
}

bool setClipboardText(const std::string& text, std::string& error) {
    if (const auto& writer = clipboardWriter()) {
        error = writer(text);
        return error.empty();
    }
#if defined(__EMSCRIPTEN__)
    (void)text;
    error = "the page has no clipboard of its own";
    return false;
#else
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        error = "there is no clipboard without a window";
        return false;
    }
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        error = std::string("the clipboard refused the text: ") + SDL_GetError();
        return false;
    }
    return true;
#endif
}

void setClipboard(std::function<std::string(const std::string& text)> writer) {
    clipboardWriter() = std::move(writer);
}

std::string fileUrl(const std::string& path) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    if (ec) absolute = path;
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (const char c : absolute.lexically_normal().string()) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            url += c;
        } else {
            url += '%';
            url += kHex[byte >> 4];
            url += kHex[byte & 15];
        }
    }
    return url;
}

std::shared_ptr<OpenRun> openFile(const std::string& path) {
    const Opener& opener = openerSettings();
    auto progress = std::make_shared<OpenRun::Progress>();
    progress->program = opener.command.front();
    progress->grace = opener.graceSeconds;
    std::vector<std::string> args = opener.command;
    args.push_back(fileUrl(path));
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
#if defined(__EMSCRIPTEN__)
    const int err = ENOSYS;  // a page starts no programs
#else
    const int err = ::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
#endif
    if (err != 0) {
        progress->finish("cannot start " + progress->program + ": " + std::strerror(err));
        return std::make_shared<OpenRun>(progress);
    }
    // Waited for on a thread: the opener may run as long as the viewer it shows.
    std::thread([progress, pid] {
        int status = 0;
        pid_t done;
        do {
            done = ::waitpid(pid, &status, 0);
        } while (done < 0 && errno == EINTR);
        if (done < 0) {
            progress->finish("cannot wait for " + progress->program + ": " + std::strerror(errno));
        } else {
            progress->finish(exitReason(progress->program, status));
        }
    }).detach();
    return std::make_shared<OpenRun>(progress);
}

void setOpener(std::vector<std::string> command, double graceSeconds) {
    if (command.empty()) {
        openerSettings() = Opener{};
    } else {
        openerSettings() = Opener{std::move(command), graceSeconds};
    }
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
    std::string why;
    if (!Files::writeAtomically(
            path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), &why)) {
        error = "The picture could not be written: " + why;
        return false;
    }
    return true;
}

}  // namespace Desktop
}  // namespace orbiclast
