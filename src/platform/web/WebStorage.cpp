#include "platform/web/WebStorage.h"

#include <emscripten/emscripten.h>

namespace orbiclast {
namespace {

struct Storage {
    WebStorage::Ready ready;
    WebStorage::Report report;
    bool saving = true;
};

Storage& storage() {
    static Storage s;
    return s;
}

// The browser's side. IDBFS (as of Emscripten 3.1) loses a failed transaction's error and
// never calls back, so a write that the browser aborts (a full quota) is caught from the
// database's own abort event instead.
// The bodies are JavaScript.
// clang-format off
EM_JS(void, webStorageStart, (const char* folder), {
    var path = UTF8ToString(folder);
    // 1: refused, 2: full, 3: failed (as WebStorage::Problem).
    function kind(e) {
        var name = (e && e.name) || "";
        if (name == 'QuotaExceededError') return 2;
        if (name == 'SecurityError' || name == 'InvalidStateError' || name == 'NotAllowedError' ||
            name == 'TypeError') {
            return 1;
        }
        return 3;
    }
    function describe(e) {
        if (e && e.errno !== undefined) return 'file system error ' + e.errno;
        return (e && e.name ? e.name + ': ' + e.message : String(e));
    }
    var s = {timer : 0, busy : false, dirty : false, off : false, retries : 0};
    Module['webStorage'] = s;
    s.fail = function(e) {
        if (s.off) return;
        s.off = true;
        if (s.timer) clearTimeout(s.timer);
        console.warn('storage: cannot write back: ' + describe(e));
        _webStorageSettled(1, kind(e));
    };
    s.write = function() {
        if (s.timer) clearTimeout(s.timer);
        s.timer = 0;
        if (s.off || s.busy || !s.dirty) return;
        s.dirty = false;
        s.busy = true;
        FS.syncfs(false, function(e) {
            s.busy = false;
            // A file renamed while the copy was under way (a temporary file of a save on
            // another thread) is copied on the next round; only the browser's refusals last.
            if (e && e.errno !== undefined && ++s.retries <= 10) {
                s.dirty = true;
            } else if (e) {
                return s.fail(e);
            } else {
                s.retries = 0;
            }
            if (s.dirty) s.timer = setTimeout(s.write, 500);
        });
    };
    s.changed = function() {
        if (s.off) return;
        s.dirty = true;
        if (!s.timer && !s.busy) s.timer = setTimeout(s.write, 500);
    };
    // What was saved is kept before the page goes away.
    document.addEventListener('visibilitychange', function() {
        if (document.hidden) s.write();
    });
    try {
        FS.mkdir(path);
    } catch (e) {
    }
    if (typeof indexedDB == 'undefined' || !indexedDB) {
        s.off = true;
        console.warn('storage: this browser has no IndexedDB');
        _webStorageSettled(0, 1);
        return;
    }
    try {
        FS.mount(IDBFS, {}, path);
    } catch (e) {
        s.off = true;
        console.warn('storage: cannot mount: ' + describe(e));
        _webStorageSettled(0, 3);
        return;
    }
    FS.syncfs(true, function(e) {
        if (e) {
            s.off = true;
            console.warn('storage: cannot read in: ' + describe(e));
            _webStorageSettled(0, kind(e));
            return;
        }
        var db = IDBFS.dbs[path];
        if (db) {
            db.addEventListener('abort', function(event) {
                s.busy = false;
                s.fail(event.target.error || 'a write was aborted');
            });
        }
        _webStorageSettled(0, 0);
    });
});
// clang-format on

}  // namespace

// From the browser's side: `stage` 0 when the folder has been read in, 1 when a write failed;
// `problem` 0 or a WebStorage::Problem + 1.
extern "C" EMSCRIPTEN_KEEPALIVE void webStorageSettled(int stage, int problem) {
    Storage& s = storage();
    if (problem != 0) {
        s.saving = false;
        if (s.report) s.report(static_cast<WebStorage::Problem>(problem - 1));
        s.report = nullptr;
    }
    if (stage == 0 && s.ready) {
        WebStorage::Ready ready = std::move(s.ready);
        s.ready = nullptr;
        ready();
    }
}

void WebStorage::mount(const std::string& folder, Ready ready, Report report) {
    storage().ready = std::move(ready);
    storage().report = std::move(report);
    webStorageStart(folder.c_str());
}

void WebStorage::changed() {
    MAIN_THREAD_ASYNC_EM_ASM({
        if (Module['webStorage']) Module['webStorage'].changed();
    });
}

void WebStorage::flush() {
    MAIN_THREAD_ASYNC_EM_ASM({
        if (Module['webStorage']) Module['webStorage'].write();
    });
}

bool WebStorage::saving() {
    return storage().saving;
}

}  // namespace orbiclast
