/*
 * Two halves kept in step by integer ids: the C++ object holds each source's bus and volume and
 * numbers the clips, while a JavaScript object on the page holds the audio nodes. Calls that name
 * a source first look it up in `sources_`, so an unknown id does nothing. On the page, voices and
 * one-shots both go through `a.sound`, which makes a node only while the context runs. The
 * constructor installs the page's side, so the other page functions depend on it having run.
 */
#include "platform/web/WebAudioBackend.h"

#include <emscripten/emscripten.h>

#include <algorithm>

namespace orbiclast {
namespace {

// The page's side, Module.webAudio: clips as sample arrays (buffers once there is a context),
// sources with their gain, voice and one-shots. `started` counts the sounds begun, for tests.
// The bodies are JavaScript.
// clang-format off
EM_JS(void, webAudioStart, (), {
    var a = {context : null, clips : {}, buffers : {}, sources : {}, started : 0};
    Module['webAudio'] = a;
    a.buffer = function(id) {
        // Made on the clip's first sound, since a buffer needs a context and clips can arrive
        // before there is one. Later sounds share it.
        if (!a.buffers[id]) {
            var c = a.clips[id];
            var b = a.context.createBuffer(c.channels.length, c.channels[0].length, c.rate);
            for (var k = 0; k < c.channels.length; ++k) b.copyToChannel(c.channels[k], k);
            a.buffers[id] = b;
        }
        return a.buffers[id];
    };
    a.node = function(s) {
        // Before there is a context the volume waits in `s.gain`, and the node takes it over once
        // it can be made.
        if (!s.node && a.context) {
            s.node = a.context.createGain();
            s.node.gain.value = s.gain;
            s.node.connect(a.context.destination);
        }
        return s.node;
    };
    // A buffer source playing clip `id` into `into`; null without a running context.
    a.sound = function(s, id, loop, scale) {
        if (!a.context || a.context.state != 'running') return null;
        var node = a.context.createBufferSource();
        node.buffer = a.buffer(id);
        node.loop = loop;
        var into = a.node(s);
        // Scale and source gain multiply: a one-shot at 0.5 in a source at 0.8 is heard at 0.4.
        // The extra gain is kept on the buffer node so that whoever ends the sound can disconnect
        // both.
        if (scale != 1) {
            node.scale = a.context.createGain();
            node.scale.gain.value = scale;
            node.scale.connect(into);
            into = node.scale;
        }
        node.connect(into);
        node.start();
        a.started++;
        return node;
    };
    a.end = function(node) {
        // An exception from stop() must not skip the disconnects below.
        try {
            node.stop();
        } catch (e) {
        }
        node.disconnect();
        if (node.scale) node.scale.disconnect();
    };
    a.startVoice = function(s) {
        var v = s.voice;
        v.node = a.sound(s, v.clip, v.loop, 1);
        // The ended event comes later, when play may already have put another voice in place; the
        // comparison keeps the old sound from clearing the new one.
        if (v.node) v.node.onended = function() {
            if (s.voice == v) s.voice = null;
        };
        else if (!v.loop) s.voice = null;
    };
    a.unlock = function() {
        if (!a.context) {
            var Context = window.AudioContext || window.webkitAudioContext;
            if (!Context) return;
            a.context = new Context();
            // The looping voices asked for before there was sound.
            var waiting = function() {
                if (a.context.state != 'running') return;
                // The state changes on each resume too. Voices that have a node are skipped, or
                // the music would start a second time over itself.
                for (var id in a.sources) {
                    var s = a.sources[id];
                    if (s.voice && !s.voice.node) a.startVoice(s);
                }
            };
            a.context.onstatechange = waiting;
            // Covers a context that is running from the start; otherwise this returns at once and
            // the state change does the work.
            waiting();
        }
        // Without the check for a hidden page, a late event could undo the suspension.
        if (!document.hidden && a.context.state == 'suspended') a.context.resume();
    };
    ['pointerdown', 'touchend', 'mousedown', 'keydown'].forEach(function(type) {
        // `true` listens in the capture phase, ahead of handlers on the elements below that might
        // stop the event.
        window.addEventListener(type, a.unlock, true);
    });
    document.addEventListener('visibilitychange', function() {
        if (!a.context) return;
        if (document.hidden) a.context.suspend();
        else a.context.resume();
    });
});

EM_JS(void, webAudioAddClip, (int id, const float* samples, int frames, int channels, int rate), {
    var c = {rate : rate, channels : []};
    for (var k = 0; k < channels; ++k) c.channels.push(new Float32Array(frames));
    // Read once: the view is made again when the memory grows.
    var heap = HEAPF32;
    var at = samples >> 2;
    for (var i = 0; i < frames; ++i) {
        // Splits interleaved samples into one array per channel. With two channels, frame 3 of the
        // second one is at 3 * 2 + 1 = 7 floats past `at`, which is itself the byte address
        // divided by 4.
        for (var k = 0; k < channels; ++k) c.channels[k][i] = heap[at + i * channels + k];
    }
    Module['webAudio'].clips[id] = c;
});

// `voice` is the one sound that play replaces, `shots` the one-shots that may overlap. A voice
// whose node is null is a loop waiting for the context.
EM_JS(void, webAudioCreateSource, (int source, float gain), {
    Module['webAudio'].sources[source] = {gain : gain, node : null, voice : null, shots : []};
});

EM_JS(void, webAudioStop, (int source), {
    var a = Module['webAudio'];
    var s = a.sources[source];
    if (!s) return;
    if (s.voice && s.voice.node) a.end(s.voice.node);
    s.voice = null;
    s.shots.forEach(a.end);
    s.shots = [];
});

// Cuts off the gain but ends no sounds, so callers run webAudioStop first, while the entry still
// leads to them.
EM_JS(void, webAudioDestroySource, (int source), {
    var a = Module['webAudio'];
    var s = a.sources[source];
    if (s && s.node) s.node.disconnect();
    delete a.sources[source];
});

EM_JS(void, webAudioSetGain, (int source, float gain), {
    var s = Module['webAudio'].sources[source];
    if (!s) return;
    s.gain = gain;
    if (s.node) s.node.gain.value = gain;
});

EM_JS(void, webAudioPlay, (int source, int clip, int loop), {
    var a = Module['webAudio'];
    var s = a.sources[source];
    if (!s) return;
    if (s.voice && s.voice.node) a.end(s.voice.node);
    s.voice = {clip : clip, loop : loop != 0, node : null};
    a.startVoice(s);
});

EM_JS(void, webAudioPlayOneShot, (int source, int clip, float scale), {
    var a = Module['webAudio'];
    var s = a.sources[source];
    if (!s) return;
    var node = a.sound(s, clip, false, scale);
    if (!node) return;
    s.shots.push(node);
    node.onended = function() {
        var at = s.shots.indexOf(node);
        // A stop has already emptied the list, giving -1 here, and splice(-1, 1) would remove the
        // newest one-shot instead.
        if (at >= 0) s.shots.splice(at, 1);
        node.disconnect();
        if (node.scale) node.scale.disconnect();
    };
});

// A loop still waiting for the context counts as playing.
EM_JS(int, webAudioIsPlaying, (int source), {
    var s = Module['webAudio'].sources[source];
    return s && (s.voice || s.shots.length) ? 1 : 0;
});
// clang-format on

}  // namespace

WebAudioBackend::WebAudioBackend() {
    webAudioStart();
}

WebAudioBackend::~WebAudioBackend() {
    for (const auto& [id, source] : sources_) {
        webAudioStop(id);
        webAudioDestroySource(id);
    }
}

AudioSourceId WebAudioBackend::createSource(AudioBus bus, float volume) {
    const AudioSourceId id = nextId_++;
    const Source& s = sources_[id] = Source{bus, std::clamp(volume, 0.0f, 1.0f)};
    webAudioCreateSource(id, gain(s.bus, s.volume, 1.0f));
    return id;
}

void WebAudioBackend::destroySource(AudioSourceId source) {
    // Nothing is erased for an unknown or already destroyed id, so destroying twice is harmless.
    if (sources_.erase(source) == 0) return;
    webAudioStop(source);
    webAudioDestroySource(source);
}

void WebAudioBackend::updateGain(AudioSourceId source, const Source& s) const {
    webAudioSetGain(source, gain(s.bus, s.volume, 1.0f));
}

void WebAudioBackend::setSourceVolume(AudioSourceId source, float volume) {
    if (auto it = sources_.find(source); it != sources_.end()) {
        it->second.volume = std::clamp(volume, 0.0f, 1.0f);
        updateGain(source, it->second);
    }
}

void WebAudioBackend::setSourceBus(AudioSourceId source, AudioBus bus) {
    if (auto it = sources_.find(source); it != sources_.end()) {
        it->second.bus = bus;
        updateGain(source, it->second);
    }
}

// Gains are written to the existing nodes, so sounds in progress change without restarting.
void WebAudioBackend::applySettings() {
    for (const auto& [id, source] : sources_) updateGain(id, source);
}

// Needs a non-null clip, as it reads the samples on first use. Clips are told apart by address, so
// two objects with equal samples are copied twice.
int WebAudioBackend::clipId(const std::shared_ptr<const AudioClip>& clip) {
    auto it = clips_.find(clip.get());
    if (it != clips_.end()) return it->second.second;
    const int id = nextClip_++;
    webAudioAddClip(id, clip->samples().data(), static_cast<int>(clip->frameCount()),
                    clip->channels(), clip->sampleRate());
    clips_[clip.get()] = {clip, id};
    return id;
}

void WebAudioBackend::play(AudioSourceId source, std::shared_ptr<const AudioClip> clip, bool loop) {
    // Returns before `clipId`, so a refused call copies nothing and leaves the current voice
    // sounding.
    if (!sources_.contains(source) || !playable(clip)) return;
    webAudioPlay(source, clipId(clip), loop ? 1 : 0);
}

void WebAudioBackend::playOneShot(AudioSourceId source, std::shared_ptr<const AudioClip> clip,
                                  float volumeScale) {
    if (!sources_.contains(source) || !playable(clip)) return;
    webAudioPlayOneShot(source, clipId(clip), std::clamp(volumeScale, 0.0f, 1.0f));
}

void WebAudioBackend::stop(AudioSourceId source) {
    if (sources_.contains(source)) webAudioStop(source);
}

bool WebAudioBackend::isPlaying(AudioSourceId source) const {
    return sources_.contains(source) && webAudioIsPlaying(source) != 0;
}

}  // namespace orbiclast
