/*
 * Shares pictures and clips through the browser, whose promises settle after the call that began
 * them. `start` reads the picture file if one is needed and passes its bytes to the page, which
 * files a job under a number. The returned WebJob keeps that number, and each poll reads the
 * page's record and turns a settled one into a ShareOutcome. Destroying the WebJob removes the
 * record, so the number is good only while the object lives.
 */
#include "platform/web/WebShareTargets.h"

#include <emscripten/emscripten.h>

#include <nlohmann/json.hpp>
#include <vector>

#include "platform/Files.h"
#include "platform/Log.h"

namespace orbiclast {
namespace {

// The jobs live in the page (Module.orbiclastShareJobs) as the browser's promises settle; each
// is read back as JSON: {state: 0 running, 1 worked, 2 failed; target, file, error, fraction}.
// kind: 0 share or download the picture, 1 copy it, 2 record a clip and share or download it.
// clang-format off
EM_JS(int, orbiclastShareStart, (int kind, const uint8_t* bytes, int size, const char* nameText,
                                 const char* titleText, const char* bodyText, double seconds), {
    const jobs = Module.orbiclastShareJobs || (Module.orbiclastShareJobs = {next: 1});
    const id = jobs.next++;
    const job = {state: 0, target: "", file: "", error: "", fraction: 0, dropped: false};
    jobs[id] = job;
    const name = UTF8ToString(nameText);
    const title = UTF8ToString(titleText);
    const text = UTF8ToString(bodyText);
    const end = (target, file) => { if (!job.dropped) Object.assign(job, {state: 1, target, file}); };
    const fail = (error) => { if (!job.dropped) Object.assign(job, {state: 2, error}); };
    // The share sheet where it takes this file; a download otherwise, and also where the sheet
    // refuses for want of a recent press (a clip ends seconds after the press).
    const shareOrDownload = async (blob, fileName) => {
        const file = new File([blob], fileName, {type: blob.type});
        if (navigator.canShare && navigator.canShare({files: [file]})) {
            try {
                await navigator.share({files: [file], title, text});
                return 'share';
            } catch (e) {
                // AbortError means the player closed the sheet, so no download may follow. Other
                // errors fall through to the download.
                if (e.name === 'AbortError') throw new Error('the share was cancelled');
            }
        }
        const url = URL.createObjectURL(blob);
        const link = document.createElement('a');
        link.href = url;
        link.download = fileName;
        document.body.appendChild(link);
        link.click();
        link.remove();
        setTimeout(() => URL.revokeObjectURL(url), 60000);
        return 'download';
    };
    const picture = () => new Blob([HEAPU8.slice(bytes, bytes + size)], {type: 'image/png'});
    if (kind === 0) {
        // picture() runs within this call and copies the bytes out of the program's memory. Run
        // later from a promise it would read a string that `start` has already freed.
        shareOrDownload(picture(), name).then((target) => end(target, name), (e) => fail(e.message));
    } else if (kind === 1) {
        // Each part is tested because a browser may have only some of them, and using a missing
        // one would throw out of this call instead of failing the job.
        if (!navigator.clipboard || !navigator.clipboard.write || typeof ClipboardItem === 'undefined') {
            fail('this browser cannot copy pictures');
        } else {
            navigator.clipboard.write([new ClipboardItem({'image/png': picture()})])
                .then(() => end('copy', ""), (e) => fail('the browser did not allow it (' + e.message + ')'));
        }
    } else {
        const canvas = Module.canvas;
        // The first supported type wins, so the order is the preference. No recorder and no
        // supported type both leave `type` undefined and fail below.
        const type = typeof MediaRecorder === 'undefined' ? undefined
            : ['video/webm;codecs=vp9', 'video/webm;codecs=vp8', 'video/webm'].find((t) => MediaRecorder.isTypeSupported(t));
        if (!canvas || !canvas.captureStream || !type) {
            fail('this browser cannot record the game as a WebM video');
            // The job is already marked failed, so the caller gets a valid number and learns of it
            // from the next poll.
            return id;
        }
        const stream = canvas.captureStream(30);
        const recorder = new MediaRecorder(stream, {mimeType: type, videoBitsPerSecond: 4000000});
        const chunks = [];
        recorder.ondataavailable = (e) => { if (e.data.size) chunks.push(e.data); };
        recorder.onerror = (e) => fail('the recording failed (' + (e.error ? e.error.message : 'no reason given') + ')');
        // Reached when the time is up, when the job is forgotten and after an error. The canvas
        // tracks are released in each case, but a dropped or already failed job shares nothing.
        recorder.onstop = () => {
            stream.getTracks().forEach((t) => t.stop());
            if (job.dropped || job.state) return;
            const blob = new Blob(chunks, {type: 'video/webm'});
            if (!blob.size) {
                fail('nothing was recorded');
                return;
            }
            const dot = name.lastIndexOf('.');
            const fileName = (dot > 0 ? name.substring(0, dot) : name) + '.webm';
            shareOrDownload(blob, fileName).then(() => end('clip', fileName), (e) => fail(e.message));
        };
        const started = performance.now();
        // Two seconds into a five second clip gives 0.4. The cap holds it at 1 while the finished
        // clip is still being shared and the job counts as running.
        job.tick = () => Math.min(1, (performance.now() - started) / (seconds * 1000));
        // Both the timer and a forgotten job call this; whichever comes second finds the recorder
        // inactive and does nothing.
        job.stop = () => { if (recorder.state !== 'inactive') recorder.stop(); };
        // Data arrives about every 250 ms, so a five second clip comes in some 20 pieces, joined
        // when the recorder stops.
        recorder.start(250);
        setTimeout(job.stop, seconds * 1000);
    }
    return id;
});

// Returns -1 for an unknown job and leaves `out` untouched. Only clips have a `tick`, so a
// picture's fraction stays 0.
EM_JS(int, orbiclastShareRead, (int id, char* out, int capacity), {
    const job = (Module.orbiclastShareJobs || {})[id];
    if (!job) return -1;
    if (job.tick) job.fraction = job.state ? 1 : job.tick();
    stringToUTF8(JSON.stringify({state: job.state, target: job.target, file: job.file,
                                 error: job.error, fraction: job.fraction}), out, capacity);
    return job.state;
});

// A job nobody waits for any more: a recording stops and is thrown away.
EM_JS(void, orbiclastShareForget, (int id), {
    const jobs = Module.orbiclastShareJobs || {};
    const job = jobs[id];
    if (!job) return;
    job.dropped = true;
    if (job.stop) job.stop();
    delete jobs[id];
});
// clang-format on

using Action = ShareTargets::Action;

// The state lives in the page. Only the fraction is kept here, so `progress` and `fraction` stand
// still between polls.
class WebJob final : public ShareJob {
public:
    WebJob(Action action, int id) : action_(action), id_(id) {}
    // After a normal end this just deletes the record; in mid-recording it also stops the
    // recorder, and promises that settle later are ignored.
    ~WebJob() override { orbiclastShareForget(id_); }

    std::optional<ShareOutcome> poll() override {
        // The page cuts text that does not fit, terminator included. Cut JSON then fails to parse
        // and is reported as unreadable.
        std::vector<char> text(4096);
        if (orbiclastShareRead(id_, text.data(), static_cast<int>(text.size())) < 0) {
            return failed("the page lost track of it");
        }
        // `false` turns exceptions off: bad text gives a discarded value, tested next.
        const nlohmann::json job = nlohmann::json::parse(text.data(), nullptr, false);
        if (job.is_discarded()) return failed("the page's answer could not be read");
        fraction_ = job.value("fraction", 0.0f);
        const int state = job.value("state", 0);
        if (state == 0) return std::nullopt;
        if (state == 2) return failed(job.value("error", std::string()));
        return worked(job.value("target", std::string()), job.value("file", std::string()));
    }

    // Polls once more so that a job which ended since the last poll keeps its real outcome. One
    // still running is reported as failed.
    ShareOutcome settle() override {
        if (std::optional<ShareOutcome> outcome = poll()) return *outcome;
        return failed("a new picture was taken before it ended");
    }

    std::string progress() const override {
        switch (action_) {
            case Action::Clip:
                // The cast drops the decimals: 0.456 shows as 45%.
                return "Recording clip " + std::to_string(static_cast<int>(fraction_ * 100)) + "%";
            case Action::Copy:
                return "Copying";
            default:
                return "Sharing";
        }
    }
    float fraction() const override { return fraction_; }
    bool recordsScreen() const override { return action_ == Action::Clip; }

private:
    // The notice carries the prefix and the last field the bare error: "nothing was recorded"
    // becomes "Clip not saved: nothing was recorded".
    ShareOutcome failed(const std::string& error) const {
        const char* prefix = action_ == Action::Clip   ? "Clip not saved: "
                             : action_ == Action::Copy ? "Not copied: "
                                                       : "Not shared: ";
        Log::warning(prefix + error);
        return {false, "", prefix + error, "", error};
    }
    ShareOutcome worked(const std::string& target, const std::string& file) const {
        std::string notice;
        // A picture taken by the share sheet has the target "share" and leaves the notice empty. A
        // clip's target is "clip" whether it was shared or downloaded, so its text depends on the
        // action.
        if (target == "download") notice = "Downloaded " + file;
        if (target == "copy") notice = "Picture copied";
        if (action_ == Action::Clip) notice = "Clip saved: " + file;
        Log::info("Shared through the browser: " + target + (file.empty() ? "" : " " + file));
        return {true, target, notice, file, ""};
    }

    Action action_;
    int id_;
    float fraction_ = 0.0f;
};

}  // namespace

std::string WebShareTargets::label(Action action) const {
    switch (action) {
        case Action::Clip:
            return "Save clip";
        case Action::Save:
            return "Share picture";
        case Action::Copy:
            return "Copy picture";
        case Action::Open:
            break;
    }
    return "";
}

std::unique_ptr<ShareJob> WebShareTargets::start(Action action, const ShareRequest& request,
                                                 const std::string& name) {
    std::string picture;
    // A clip is recorded from the canvas after this call, so it needs no file and passes an empty
    // picture.
    if (action != Action::Clip) {
        const FileRead file = Files::read(request.filePath);
        if (!file.ok) {
            // A failed read starts nothing in the page; the caller still gets a job, one that has
            // already ended.
            return ShareJob::finished({false, "", "Not shared: " + file.error, "", file.error});
        }
        picture = file.content;
    }
    const int kind = action == Action::Clip ? 2 : (action == Action::Copy ? 1 : 0);
    // These pointers are good only during the call, which is enough because the page copies the
    // texts before it returns.
    const int id = orbiclastShareStart(kind, reinterpret_cast<const uint8_t*>(picture.data()),
                                       static_cast<int>(picture.size()), name.c_str(),
                                       request.subject.c_str(), request.text.c_str(), clipSeconds_);
    return std::make_unique<WebJob>(action, id);
}

}  // namespace orbiclast
