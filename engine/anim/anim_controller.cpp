/*
 * Turns the JSON text of an animation controller into an AnimController and keeps the results by
 * name for the whole program. AnimLibrary::get answers from the cache, or loads the file and
 * passes its text to parseAnimController; add takes the same road with the caller's text. The
 * reading stops at the first broken rule with a FormatError that names the place, and
 * parseAnimController turns that into an error text and a null result. State and parameter names
 * are looked up while reading, so a finished controller's transitions hold checked state indexes.
 * The cache and the asset paths share one mutex.
 */
#include "engine/anim/anim_controller.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/log.h"

namespace engine {

// Objects keep the file's order, so the first state written is the default entry.
using json = nlohmann::ordered_json;

namespace {

// Carries a broken format rule from the nested readers straight up to parseAnimController. Being a
// type of its own, it is caught there without swallowing other runtime errors.
struct FormatError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

bool isComment(const std::string& key) {
    return key.rfind("//", 0) == 0;
}

const json& need(const json& obj, const char* key, const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end()) throw FormatError(where + ": missing \"" + key + "\"");
    return *it;
}

// The check comes after the narrowing to float, so a number such as 1e39, finite as a double but
// too large for a float, is refused too.
float number(const json& v, const std::string& where) {
    if (!v.is_number()) throw FormatError(where + ": expected a number");
    float f = v.get<float>();
    if (!std::isfinite(f)) throw FormatError(where + ": expected a finite number");
    return f;
}

// Refusing unknown keys turns a misspelt optional key into an error; otherwise it would silently
// leave the default in place. Keys that start with "//" pass, so notes can stand in the file.
void checkKeys(const json& obj, std::initializer_list<const char*> allowed, const std::string& where) {
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        const std::string& k = it.key();
        if (isComment(k)) continue;
        if (std::none_of(allowed.begin(), allowed.end(), [&](const char* a) { return k == a; }))
            throw FormatError(where + ": unknown key \"" + k + "\"");
    }
}

// One track in the file may animate several properties of its target; each becomes a track.
std::vector<AnimTrack> readTrack(const json& t, const std::string& where) {
    if (!t.is_object()) throw FormatError(where + ": expected an object");
    checkKeys(t, {"target", "sprites", "fps", "position", "rotation", "scale", "alpha"}, where);
    std::string target;
    if (auto it = t.find("target"); it != t.end()) {
        if (!it->is_string()) throw FormatError(where + ".target: expected a text");
        target = it->get<std::string>();
        // "." and a missing target mean the same and both end as the empty text.
        if (target == ".") target.clear();
    }
    std::vector<AnimTrack> out;
    if (auto it = t.find("sprites"); it != t.end()) {
        AnimTrack tr;
        tr.target = target;
        tr.kind = AnimTrack::Sprites;
        if (!it->is_array() || it->empty()) throw FormatError(where + ".sprites: expected a list of sprite names");
        for (const json& s : *it) {
            if (!s.is_string()) throw FormatError(where + ".sprites: expected a list of sprite names");
            tr.sprites.push_back(s.get<std::string>());
        }
        if (auto f = t.find("fps"); f != t.end()) tr.fps = number(*f, where + ".fps");
        // Written as a negation so that only a rate above 0 passes; AnimTrack::length divides by
        // it.
        if (!(tr.fps > 0.f)) throw FormatError(where + ".fps: must be above 0");
        out.push_back(std::move(tr));
    } else if (t.contains("fps")) {
        throw FormatError(where + ".fps: only for sprites");
    }
    struct KeyKind {
        const char* key;
        AnimTrack::Kind kind;
        size_t values;
    };
    // The last number is how many values follow the time in a key: a position key is [t, a, b], a
    // rotation key [t, value]. Each property found becomes a track of its own with the shared
    // target.
    for (const KeyKind& kk : {KeyKind{"position", AnimTrack::Position, 2}, KeyKind{"rotation", AnimTrack::Rotation, 1},
                              KeyKind{"scale", AnimTrack::Scale, 2}, KeyKind{"alpha", AnimTrack::Alpha, 1}}) {
        auto it = t.find(kk.key);
        if (it == t.end()) continue;
        AnimTrack tr;
        tr.target = target;
        tr.kind = kk.kind;
        std::string w = where + "." + kk.key;
        if (!it->is_array() || it->empty()) throw FormatError(w + ": expected a list of keys");
        float last = -1.f;
        for (size_t i = 0; i < it->size(); ++i) {
            const json& k = (*it)[i];
            std::string wk = w + "[" + std::to_string(i) + "]";
            if (!k.is_array() || k.size() != kk.values + 1)
                throw FormatError(wk + ": expected [t" + (kk.values == 2 ? ", a, b]" : ", value]"));
            // The size check above keeps j within these three places; a one-value key leaves the
            // last at 0.
            std::array<float, 3> key{};
            for (size_t j = 0; j < k.size(); ++j) key[j] = number(k[j], wk);
            // Times may repeat but not go back: 0, 0.5, 0.5 passes, 0, 0.5, 0.4 does not.
            // AnimTrack::length relies on this order when it takes the last key's time as the end.
            if (key[0] < 0.f || key[0] < last) throw FormatError(wk + ": times must start at 0 or later and grow");
            last = key[0];
            tr.keys.push_back(key);
        }
        out.push_back(std::move(tr));
    }
    if (out.empty()) throw FormatError(where + ": a track needs sprites, position, rotation, scale or alpha");
    return out;
}

// The order of the sections matters: entry and transitions find states by index, and conditions
// find parameters by name, so both lists must be filled first. The order within the file is free.
std::shared_ptr<AnimController> read(const json& doc, const std::string& name) {
    auto c = std::make_shared<AnimController>();
    c->name = name;
    if (!doc.is_object()) throw FormatError("expected an object");
    checkKeys(doc, {"parameters", "entry", "states", "transitions"}, "top level");
    if (auto it = doc.find("parameters"); it != doc.end()) {
        if (!it->is_object()) throw FormatError("parameters: expected an object");
        for (auto& [k, v] : it->items()) {
            if (isComment(k)) continue;
            // A value that is not a text becomes the empty text here and so ends in the error
            // below.
            std::string kind = v.is_string() ? v.get<std::string>() : "";
            if (kind == "bool")
                c->params.emplace(k, AnimParamKind::Bool);
            else if (kind == "trigger")
                c->params.emplace(k, AnimParamKind::Trigger);
            else
                throw FormatError("parameters." + k + ": expected \"bool\" or \"trigger\"");
        }
    }
    const json& states = need(doc, "states", "top level");
    if (!states.is_object()) throw FormatError("states: expected an object");
    for (auto& [k, v] : states.items()) {
        if (isComment(k)) continue;
        std::string where = "states." + k;
        if (!v.is_object()) throw FormatError(where + ": expected an object");
        checkKeys(v, {"loop", "length", "tracks"}, where);
        AnimState st;
        st.name = k;
        if (auto it = v.find("loop"); it != v.end()) {
            if (!it->is_boolean()) throw FormatError(where + ".loop: expected true or false");
            st.loop = it->get<bool>();
        }
        if (auto it = v.find("tracks"); it != v.end()) {
            if (!it->is_array()) throw FormatError(where + ".tracks: expected a list");
            for (size_t i = 0; i < it->size(); ++i)
                for (AnimTrack& tr : readTrack((*it)[i], where + ".tracks[" + std::to_string(i) + "]"))
                    st.tracks.push_back(std::move(tr));
        }
        // A given length wins over the tracks, whether shorter or longer. Without one the longest
        // track counts: 6 sprites at 12 fps last 0.5 s, so beside keys that end at 0.8 s the state
        // is raised to 0.8 s.
        if (auto it = v.find("length"); it != v.end()) {
            st.length = number(*it, where + ".length");
            if (st.length < 0.f) throw FormatError(where + ".length: must not be negative");
        } else {
            for (const AnimTrack& t : st.tracks) st.length = std::max(st.length, t.length());
        }
        c->states.push_back(std::move(st));
    }
    if (c->states.empty()) throw FormatError("states: at least one state is needed");
    if (auto it = doc.find("entry"); it != doc.end()) {
        if (!it->is_string()) throw FormatError("entry: expected a state name");
        c->entry = c->stateIndex(it->get<std::string>());
        if (c->entry < 0) throw FormatError("entry: no state \"" + it->get<std::string>() + "\"");
    }
    if (auto it = doc.find("transitions"); it != doc.end()) {
        if (!it->is_array()) throw FormatError("transitions: expected a list");
        for (size_t i = 0; i < it->size(); ++i) {
            const json& t = (*it)[i];
            std::string where = "transitions[" + std::to_string(i) + "]";
            if (!t.is_object()) throw FormatError(where + ": expected an object");
            checkKeys(t, {"from", "to", "when", "atEnd"}, where);
            AnimTransition tr;
            const json& from = need(t, "from", where);
            const json& to = need(t, "to", where);
            if (!from.is_string() || !to.is_string()) throw FormatError(where + ": from and to are state names");
            // "*" is not looked up and leaves from at its default value. It has this meaning only
            // in from; in to it is taken as a state name like any other.
            if (from.get<std::string>() != "*") {
                tr.from = c->stateIndex(from.get<std::string>());
                if (tr.from < 0) throw FormatError(where + ".from: no state \"" + from.get<std::string>() + "\"");
            }
            tr.to = c->stateIndex(to.get<std::string>());
            if (tr.to < 0) throw FormatError(where + ".to: no state \"" + to.get<std::string>() + "\"");
            if (auto a = t.find("atEnd"); a != t.end()) {
                if (!a->is_boolean()) throw FormatError(where + ".atEnd: expected true or false");
                tr.atEnd = a->get<bool>();
            }
            if (auto w = t.find("when"); w != t.end()) {
                if (!w->is_array()) throw FormatError(where + ".when: expected a list of parameter names");
                for (const json& cond : *w) {
                    if (!cond.is_string()) throw FormatError(where + ".when: expected a list of parameter names");
                    AnimCondition ac;
                    std::string s = cond.get<std::string>();
                    // A leading "!" is cut off before the lookup, so "!run" tests the parameter
                    // "run" negated. Only a bool may be negated.
                    if (!s.empty() && s[0] == '!') {
                        ac.negate = true;
                        s.erase(0, 1);
                    }
                    const AnimParamKind* kind = c->param(s);
                    if (!kind) throw FormatError(where + ".when: \"" + s + "\" is not a parameter");
                    if (ac.negate && *kind == AnimParamKind::Trigger)
                        throw FormatError(where + ".when: \"!" + s + "\": a trigger cannot be negated");
                    ac.param = s;
                    tr.when.push_back(ac);
                }
            }
            c->transitions.push_back(std::move(tr));
        }
    }
    return c;
}

// Shared by every world of the program (several may run at once on threads of their own).
struct Library {
    // Guards both paths and cache. It is not recursive, so nothing that runs under it may call
    // AnimLibrary again.
    std::mutex mutex;
    AssetPaths paths = AssetPaths::standard();
    std::map<std::string, std::shared_ptr<const AnimController>, std::less<>> cache;
};
// A static inside the function is built on first use, and the language makes that first use sound
// even when several threads arrive at once.
Library& library() {
    static Library lib;
    return lib;
}

}  // namespace

float AnimTrack::length() const {
    if (kind == Sprites) return float(sprites.size()) / fps;
    return keys.empty() ? 0.f : keys.back()[0];
}

// Example with 4 sprites at 10 fps and t = 0.57: the frame count is 5, which gives sprite 1 when
// looping (5 % 4) and the last one, 3, when not. Negative times show the first sprite.
size_t AnimTrack::frameAt(float t, bool loop) const {
    if (sprites.empty()) return 0;
    float f = std::floor(std::max(t, 0.f) * fps);
    size_t n = sprites.size();
    // The negated comparison also catches a NaN time, which would fail any plain comparison and
    // must not reach the conversion to size_t.
    if (!(f < float(n) * 1e6f)) f = 0.f;  // absurd times: start over rather than overflow
    size_t i = size_t(f);
    return loop ? i % n : std::min(i, n - 1);
}

int AnimController::stateIndex(std::string_view n) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == n) return int(i);
    return -1;
}

// The pointer leads into the controller's own map, so it is good only as long as the controller
// is; null means no such parameter.
const AnimParamKind* AnimController::param(std::string_view n) const {
    auto it = params.find(n);
    return it == params.end() ? nullptr : &it->second;
}

// On success error is left empty. The name serves for the controller's name and the file named in
// messages; no file is opened here.
std::shared_ptr<const AnimController> parseAnimController(const std::string& text, const std::string& name,
                                                          std::string& error) {
    const std::string file = "anim/" + name + ".json";
    try {
        json doc = json::parse(text);
        error.clear();
        return read(doc, name);
    } catch (const json::exception& e) {
        error = file + ": " + e.what();
    } catch (const FormatError& e) {
        error = file + ": " + e.what();
    }
    return nullptr;
}

std::shared_ptr<const AnimController> AnimLibrary::get(const std::string& name) {
    Library& lib = library();
    // Held through the loading and parsing as well, so two threads that ask for the same new name
    // load it once; the second waits and finds it in the cache.
    std::lock_guard lock(lib.mutex);
    if (auto it = lib.cache.find(name); it != lib.cache.end()) return it->second;
    std::shared_ptr<const AnimController> c;
    // A controller name is a file name below anim/, never a path that leaves it.
    bool plain =
        !name.empty() && name.find_first_of("/\\") == std::string::npos && name.find("..") == std::string::npos;
    if (!plain) {
        logError("animation controller \"" + name + "\": not a controller name");
    } else if (auto path = lib.paths.resolve("anim/" + name + ".json"); !path) {
        logError("animation controller \"" + name + "\": missing file anim/" + name + ".json");
    } else {
        std::ifstream in(*path, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        std::string error;
        c = parseAnimController(ss.str(), name, error);
        if (!c) logError("animation controller " + error);
    }
    // A failure is stored as null too, so a bad name is logged once and later calls return null
    // quietly, until add replaces the entry or setPaths clears it.
    lib.cache.emplace(name, c);
    return c;
}

void AnimLibrary::setPaths(AssetPaths paths) {
    Library& lib = library();
    std::lock_guard lock(lib.mutex);
    lib.paths = std::move(paths);
    // Entries from the old paths must not answer for the new ones. This also drops controllers put
    // in by add, so add them after setting the paths. Those already handed out live on through
    // their shared pointers.
    lib.cache.clear();
}

// Parses before taking the lock, so a bad text returns its error and leaves the cache as it was.
std::optional<std::string> AnimLibrary::add(const std::string& name, const std::string& text) {
    std::string error;
    auto c = parseAnimController(text, name, error);
    if (!c) return error;
    Library& lib = library();
    std::lock_guard lock(lib.mutex);
    // Assignment, unlike the emplace in get, replaces an entry already there, including a stored
    // failure.
    lib.cache[name] = c;
    return std::nullopt;
}

}  // namespace engine
