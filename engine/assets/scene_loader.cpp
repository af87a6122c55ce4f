/*
 * Turns scene and prefab JSON into world objects in two passes. The first parses a file and the
 * prefabs it needs, checks keys, types, ranges and references, and throws an error naming the file
 * and the JSON path while the world is still untouched. The second walks the checked descriptions,
 * creating objects and setting fields without testing the values again. Object references are
 * gathered during building and filled in at the end, because they may point to objects created
 * later or to prefab templates. Parsed files are kept in a cache, which owns the descriptions the
 * second pass reads.
 */
#include "engine/assets/scene_loader.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <unordered_map>

#include "engine/core/log.h"

namespace engine {

namespace fs = std::filesystem;
using json = nlohmann::json;

// ------------------------------------------------------------------ parsed form

namespace {

// The target is an object id for Local and a prefab path for Prefab. A default value is Null and
// ends up as an empty ObjectRef.
struct RefValue {
    enum Kind { Null, Local, Prefab } kind = Null;
    std::string target;
};

// The JSON is kept as it was read, but only after checkField() has accepted it for the field's
// kind; Builder::apply() depends on that and converts without checking.
struct FieldValue {
    const FieldDesc* field;
    json value;
    std::vector<RefValue> refs;          // for Object (one) and ObjectList fields
    std::vector<std::string> refPlaces;  // the JSON path of each reference, for messages
};

struct ComponentDescr {
    const ComponentType* type;
    std::vector<FieldValue> fields;
};

// The optionals tell a key that was not given from one that was. That matters for a placed prefab,
// where a missing key leaves what the prefab file set.
struct ObjectDescr {
    std::string id;
    std::optional<std::string> name, tag;
    std::optional<int> layer;
    std::optional<bool> active;
    std::optional<Vec3> position, rotation, scale;
    bool persistent = false;
    std::string instance;  // prefab path when this is a placed prefab
    std::vector<ComponentDescr> components;
    std::vector<ObjectDescr> children;
};

// The parts "objects", "0", "name" give "/objects/0/name", and no parts at all give "/", the top
// of the file.
std::string jsonPath(const std::vector<std::string>& parts) {
    std::string s;
    for (const auto& p : parts) s += "/" + p;
    return s.empty() ? "/" : s;
}

}  // namespace

// Handed out as a plain pointer but owned by the cache, so it is valid only until its entry is
// erased or replaced or the cache is cleared.
struct SceneLoader::File {
    std::string name;  // for messages
    std::vector<ObjectDescr> roots;
    std::map<std::string, std::string> prefabs;  // every prefab this file needs, directly, and where
};

namespace {

// Checks one file and turns it into descriptions. path_ follows the place being read, so that
// fail() can name it from any depth without the path being passed along.
class Parser {
public:
    Parser(std::string file, std::function<void(const std::string&, const std::string&)> needPrefab)
        : file_(std::move(file)), needPrefab_(std::move(needPrefab)) {}

    // Being noreturn, it lets functions such as reference() end in a failure without a return
    // value.
    [[noreturn]] void fail(const std::string& what) const {
        throw SceneFileError(file_ + ": " + jsonPath(path_) + ": " + what);
    }

    // Adds one step to the path for as long as it lives. The destructor also runs when fail()
    // throws, but by then the message has been put together from the full path.
    struct Scope {
        Parser& p;
        Scope(Parser& parser, std::string part) : p(parser) { p.path_.push_back(std::move(part)); }
        ~Scope() { p.path_.pop_back(); }
    };

    static bool isComment(const std::string& key) { return key.rfind("//", 0) == 0; }

    float number(const json& v) {
        if (!v.is_number()) fail("expected a number");
        double d = v.get<double>();
        // Tested as a double, before the cast: 1e39 is a valid double but does not fit a float.
        if (!std::isfinite(d) || std::fabs(d) > 3.4e38) fail("number out of range");
        return float(d);
    }
    int32_t integer(const json& v) {
        // The JSON library keeps 3.0 as a floating-point number, so it is refused here although
        // its value is whole.
        if (!v.is_number_integer()) fail("expected a whole number");
        auto i = v.get<int64_t>();
        // Large unsigned values need their own test: 18446744073709551615 turns into -1 as an
        // int64_t and would pass the range check below.
        if (v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(INT32_MAX)) fail("whole number out of range");
        if (i < INT32_MIN || i > INT32_MAX) fail("whole number out of range");
        return int32_t(i);
    }
    Vec3 vec3(const json& v) {
        if (!v.is_array() || v.size() != 3) fail("expected [x, y, z]");
        Scope a(*this, "0");
        float x = number(v[0]);
        // Renames the last step of the path instead of opening a new scope, so a bad y is reported
        // at ".../1". The scope still removes exactly one step at the end.
        path_.back() = "1";
        float y = number(v[1]);
        path_.back() = "2";
        float z = number(v[2]);
        return {x, y, z};
    }
    Vec2 vec2(const json& v) {
        if (!v.is_array() || v.size() != 2) fail("expected [x, y]");
        return {number(v[0]), number(v[1])};
    }
    Color color(const json& v) {
        if (v.is_string()) {
            std::string s = v.get<std::string>();
            if ((s.size() != 7 && s.size() != 9) || s[0] != '#') fail("expected \"#rrggbb\" or \"#rrggbbaa\"");
            // Needed before the conversion, since std::stoi stops at the first bad character and
            // would read "1g" as 1. The cast is there because std::isxdigit is undefined for
            // negative char values.
            for (size_t i = 1; i < s.size(); ++i)
                if (!std::isxdigit(static_cast<unsigned char>(s[i]))) fail("expected hexadecimal digits");
            // Takes two digits at position i: "#ff8000" gives 1, 128/255 (about 0.5) and 0, with
            // alpha 1 because there is no fourth pair.
            auto byte = [&](size_t i) { return float(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.f; };
            return {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.f};
        }
        if (!v.is_array() || (v.size() != 3 && v.size() != 4)) fail("expected a colour [r, g, b(, a)]");
        Color c{number(v[0]), number(v[1]), number(v[2]), v.size() == 4 ? number(v[3]) : 1.f};
        return c;
    }
    RefValue reference(const json& v) {
        if (v.is_null()) return {};
        // The size test refuses an object that has both "ref" and "prefab". Whether the id exists
        // cannot be told yet, as it may belong to an object further down; checkRefs() settles
        // that.
        if (v.is_object() && v.size() == 1 && v.contains("ref") && v["ref"].is_string())
            return {RefValue::Local, v["ref"].get<std::string>()};
        if (v.is_object() && v.size() == 1 && v.contains("prefab") && v["prefab"].is_string()) {
            std::string p = v["prefab"].get<std::string>();
            checkPrefabPath(p);
            // Recording the path here is what makes parseText() load the prefab, just as it does
            // for a placed instance.
            needPrefab_(p, jsonPath(path_));
            return {RefValue::Prefab, p};
        }
        fail("expected {\"ref\": id}, {\"prefab\": path} or null");
    }
    void checkPrefabPath(const std::string& p) {
        // The path is later put between "prefabs/" and ".json", so it has to be relative and use
        // forward slashes. Two dots are refused anywhere, so "a..b" fails too.
        if (p.empty() || p.find("..") != std::string::npos || p[0] == '/' || p.find('\\') != std::string::npos)
            fail("bad prefab path '" + p + "'");
    }

    // The numbers and vectors read here are thrown away; the calls matter for the errors they
    // raise. Only references are kept in parsed form, together with their place.
    void checkField(FieldValue& fv) {
        const json& v = fv.value;
        switch (fv.field->kind) {
            case FieldKind::Float:
                number(v);
                break;
            case FieldKind::Int:
                integer(v);
                break;
            case FieldKind::Bool:
                if (!v.is_boolean()) fail("expected true or false");
                break;
            case FieldKind::Text:
            case FieldKind::SpriteRef:
                if (!v.is_string()) fail("expected a text");
                break;
            case FieldKind::Vec2:
                vec2(v);
                break;
            case FieldKind::Vec3:
                vec3(v);
                break;
            case FieldKind::Color:
                color(v);
                break;
            case FieldKind::Object:
                fv.refs.push_back(reference(v));
                // Stored now because path_ will have moved on when checkRefs() needs the place for
                // its message.
                fv.refPlaces.push_back(jsonPath(path_));
                break;
            case FieldKind::FloatList:
            case FieldKind::IntList:
            case FieldKind::TextList:
            case FieldKind::ObjectList:
            case FieldKind::SpriteList: {
                if (!v.is_array()) fail(std::string("expected ") + fieldKindName(fv.field->kind));
                for (size_t i = 0; i < v.size(); ++i) {
                    Scope s(*this, std::to_string(i));
                    const json& e = v[i];
                    if (fv.field->kind == FieldKind::FloatList)
                        number(e);
                    else if (fv.field->kind == FieldKind::IntList)
                        integer(e);
                    else if (fv.field->kind == FieldKind::ObjectList) {
                        // One entry per element, null ones included, so an index in refs is also
                        // the index in the component's list.
                        fv.refs.push_back(reference(e));
                        fv.refPlaces.push_back(jsonPath(path_));
                    } else if (!e.is_string())
                        fail("expected a text");
                }
                break;
            }
        }
    }

    ComponentDescr component(const json& j) {
        if (!j.is_object()) fail("expected a component {\"type\": ...}");
        if (!j.contains("type") || !j["type"].is_string()) fail("component without \"type\"");
        std::string typeName = j["type"].get<std::string>();
        const ComponentType* t = ComponentRegistry::instance().find(typeName);
        if (!t) fail("unknown component '" + typeName + "'");
        ComponentDescr c{t, {}};
        // Only the fields present in the file are recorded; the others keep the values the
        // component was created with.
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == "type" || isComment(it.key())) continue;
            Scope s(*this, it.key());
            const FieldDesc* f = t->field(it.key());
            if (!f) fail("unknown field '" + it.key() + "' of " + typeName);
            FieldValue fv{f, it.value(), {}, {}};
            checkField(fv);
            c.fields.push_back(std::move(fv));
        }
        return c;
    }

    ObjectDescr object(const json& j, std::set<std::string>& ids, int depth = 0) {
        if (!j.is_object()) fail("expected an object");
        // Deeper trees than any scene needs are refused rather than walked.
        if (depth > kMaxDepth) fail("objects nested more than " + std::to_string(kMaxDepth) + " deep");
        static const std::set<std::string> keys = {"id",         "name",       "tag",      "layer",
                                                   "active",     "position",   "rotation", "scale",
                                                   "persistent", "components", "children", "instance"};
        ObjectDescr o;
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (isComment(it.key())) continue;
            // An unknown key is an error rather than ignored, so a misspelt "postion" is reported
            // instead of leaving the object at its default place.
            if (!keys.count(it.key())) {
                Scope s(*this, it.key());
                fail("unknown key '" + it.key() + "'");
            }
        }
        auto text = [&](const char* key) -> std::optional<std::string> {
            if (!j.contains(key)) return std::nullopt;
            Scope s(*this, key);
            if (!j[key].is_string()) fail("expected a text");
            return j[key].get<std::string>();
        };
        if (auto id = text("id")) {
            if (id->empty()) fail("empty id");
            // The set is shared by the whole file, so a duplicate is found even between distant
            // branches. A prefab has its own set, as it is parsed as a file of its own.
            if (!ids.insert(*id).second) {
                // text() has already closed its scope, so the step is added again for the message.
                Scope s(*this, "id");
                fail("duplicate id '" + *id + "'");
            }
            o.id = *id;
        }
        o.name = text("name");
        o.tag = text("tag");
        if (j.contains("layer")) {
            Scope s(*this, "layer");
            o.layer = integer(j["layer"]);
            if (*o.layer < 0 || *o.layer > 31) fail("layer must be 0 to 31");
        }
        if (j.contains("active")) {
            Scope s(*this, "active");
            if (!j["active"].is_boolean()) fail("expected true or false");
            o.active = j["active"].get<bool>();
        }
        if (j.contains("persistent")) {
            Scope s(*this, "persistent");
            if (!j["persistent"].is_boolean()) fail("expected true or false");
            o.persistent = j["persistent"].get<bool>();
        }
        for (const char* k : {"position", "rotation", "scale"}) {
            if (!j.contains(k)) continue;
            Scope s(*this, k);
            Vec3 v = vec3(j[k]);
            // The first letter is enough to tell the three keys apart.
            if (k[0] == 'p')
                o.position = v;
            else if (k[0] == 'r')
                o.rotation = v;
            else
                o.scale = v;
        }
        if (auto inst = text("instance")) {
            Scope s(*this, "instance");
            checkPrefabPath(*inst);
            // An instance returns early, before these two keys would be read, so they are refused
            // rather than silently dropped. The keys read above act as overrides on the prefab's
            // root.
            if (j.contains("components") || j.contains("children")) fail("an instance takes no components or children");
            o.instance = *inst;
            needPrefab_(*inst, jsonPath(path_));
            return o;
        }
        // Asked for only after the instance branch, since an instance may keep the prefab's name.
        // Builder::build() dereferences the name of a plain object without testing it.
        if (!o.name) fail("object without \"name\"");
        if (j.contains("components")) {
            Scope s(*this, "components");
            if (!j["components"].is_array()) fail("expected a list of components");
            for (size_t i = 0; i < j["components"].size(); ++i) {
                Scope e(*this, std::to_string(i));
                o.components.push_back(component(j["components"][i]));
            }
        }
        if (j.contains("children")) {
            Scope s(*this, "children");
            if (!j["children"].is_array()) fail("expected a list of objects");
            for (size_t i = 0; i < j["children"].size(); ++i) {
                Scope e(*this, std::to_string(i));
                o.children.push_back(object(j["children"][i], ids, depth + 1));
            }
        }
        return o;
    }

    // Every local reference must name an id of this file.
    void checkRefs(const ObjectDescr& o, const std::set<std::string>& ids) {
        // Runs once the whole file is parsed, so a reference may point to an object that comes
        // later. Ids inside a placed prefab are not in the set and cannot be named from outside.
        // The error is thrown directly because fail() would use the present path instead of the
        // stored one.
        for (size_t ci = 0; ci < o.components.size(); ++ci)
            for (const auto& fv : o.components[ci].fields)
                for (size_t ri = 0; ri < fv.refs.size(); ++ri) {
                    const RefValue& r = fv.refs[ri];
                    if (r.kind == RefValue::Local && !ids.count(r.target))
                        throw SceneFileError(file_ + ": " + fv.refPlaces[ri] + ": " + o.components[ci].type->name +
                                             "." + fv.field->name + " of object '" + o.name.value_or(o.id) +
                                             "' refers to unknown id '" + r.target + "'");
                }
        for (const auto& c : o.children) checkRefs(c, ids);
    }

    std::vector<std::string> path_;
    static constexpr int kMaxDepth = 64;

private:
    std::string file_;
    std::function<void(const std::string&, const std::string&)> needPrefab_;
};

std::string lineColumnOf(const std::string& text, size_t byte) {
    size_t line = 1, col = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

}  // namespace

SceneLoader::SceneLoader(AssetPaths paths) : paths_(std::move(paths)) {}
// File is complete only in this source file, so the cached ones have to be deleted from here.
SceneLoader::~SceneLoader() = default;

// The stack lists the files now being read, outermost first, and must already end with this one; a
// prefab found in it would contain itself.
const SceneLoader::File* SceneLoader::parseText(const std::string& text, const std::string& fileName, bool prefab,
                                                std::vector<std::string>& stack) {
    json j;
    try {
        j = json::parse(text);
    } catch (const json::parse_error& e) {
        // The library counts the byte from 1, hence the minus one, with 0 kept from wrapping
        // around. Its text up to the first colon is cut off because the position is already given
        // in front.
        throw SceneFileError(fileName + ": " + lineColumnOf(text, e.byte ? e.byte - 1 : 0) +
                             ": syntax error: " + std::string(e.what()).substr(std::string(e.what()).find(':') + 2));
    }
    auto file = std::make_unique<File>();
    file->name = fileName;
    // emplace() keeps the first place, so a prefab used ten times is loaded once and errors point
    // to its first use.
    Parser p(fileName, [&](const std::string& path, const std::string& where) { file->prefabs.emplace(path, where); });
    std::set<std::string> ids;
    if (!j.is_object()) p.fail("expected an object at the top");
    if (prefab) {
        if (!j.contains("object")) p.fail("a prefab file needs \"object\"");
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "object" && !Parser::isComment(it.key())) p.fail("unknown key '" + it.key() + "'");
        Parser::Scope s(p, "object");
        file->roots.push_back(p.object(j["object"], ids));
        if (!file->roots.back().instance.empty()) p.fail("a prefab's root cannot be an instance");
    } else {
        if (!j.contains("objects") || !j["objects"].is_array()) p.fail("a scene file needs a list \"objects\"");
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "objects" && !Parser::isComment(it.key())) p.fail("unknown key '" + it.key() + "'");
        Parser::Scope s(p, "objects");
        for (size_t i = 0; i < j["objects"].size(); ++i) {
            Parser::Scope e(p, std::to_string(i));
            file->roots.push_back(p.object(j["objects"][i], ids));
        }
    }
    for (const auto& r : file->roots) p.checkRefs(r, ids);
    // Every prefab it needs must load too (and must not need itself).
    for (const auto& [pf, where] : file->prefabs) {
        // If a needs b and b needs a, then reading b finds a at the start of the stack and reports
        // prefabs/a.json -> prefabs/b.json -> prefabs/a.json. References in fields count as well
        // as placed instances.
        if (auto loop = std::find(stack.begin(), stack.end(), "prefabs/" + pf + ".json"); loop != stack.end()) {
            std::string chain;
            for (auto it = loop; it != stack.end(); ++it) chain += *it + " -> ";
            throw SceneFileError(fileName + ": " + where + ": prefab '" + pf + "' contains itself (" + chain + *loop +
                                 ")");
        }
        // loadFile() would also notice a missing file, but only here is the place that asks for it
        // known.
        if (!cache_.count("prefabs/" + pf + ".json") && !paths_.resolve("prefabs/" + pf + ".json"))
            throw SceneFileError(fileName + ": " + where + ": missing prefab '" + pf + "' (no file prefabs/" + pf +
                                 ".json)");
        loadFile(pf, true, stack);
    }
    // Stored only after its prefabs have loaded, so a file that fails along the way is not added.
    cache_[fileName] = std::move(file);
    return cache_[fileName].get();
}

const SceneLoader::File* SceneLoader::loadFile(const std::string& relative, bool prefab,
                                               std::vector<std::string>& stack) {
    // The prefab "ui/box" becomes "prefabs/ui/box.json"; this relative name is the key in the
    // cache and the entry in the stack.
    std::string rel = (prefab ? "prefabs/" : "scenes/") + relative + ".json";
    if (auto it = cache_.find(rel); it != cache_.end()) return it->second.get();
    if (std::find(stack.begin(), stack.end(), rel) != stack.end())
        throw SceneFileError(rel + ": the prefab contains itself (through " + stack.back() + ")");
    auto path = paths_.resolve(rel);
    if (!path) {
        // An empty stack means the file was asked for directly; otherwise the last entry is the
        // file that needs it.
        throw SceneFileError(stack.empty() ? ("missing file " + rel) : (stack.back() + ": missing prefab " + rel));
    }
    std::ifstream in(*path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    if (!in.good() && !in.eof()) throw SceneFileError(rel + ": cannot be read");
    stack.push_back(rel);
    const File* f = parseText(ss.str(), rel, prefab, stack);
    // Skipped when parsing throws, which does no harm because each outside call starts with a new
    // stack.
    stack.pop_back();
    return f;
}

// Runs the first pass alone on a text that need not be saved. The name goes on the stack first, so
// a prefab that leads back to itself is found here too.
std::optional<std::string> SceneLoader::check(const std::string& text, const std::string& fileName, bool prefab) {
    std::vector<std::string> stack{fileName};
    try {
        parseText(text, fileName, prefab, stack);
        // Otherwise a later load would take the checked text for the file on disk. The prefabs
        // read along the way stay cached.
        cache_.erase(fileName);
        return std::nullopt;
    } catch (const SceneFileError& e) {
        return std::string(e.what());
    } catch (const std::exception& e) {
        return fileName + ": " + e.what();
    }
}

// ------------------------------------------------------------------ building

namespace {

// A reference to fill in once all objects exist. It holds plain pointers, so the component, the
// field and the id map must stay where they are until resolve() has run.
struct PendingRef {
    Component* comp;
    const FieldDesc* field;
    int index;  // -1 for a single reference
    RefValue ref;
    const std::unordered_map<std::string, ObjectRef>* ids;
};

// Makes objects from checked descriptions. Use one between the world's beginBuild() and
// endBuild(): build everything first, then call resolve() once.
class Builder {
public:
    Builder(World& w, std::function<const SceneLoader::File*(const std::string&)> prefabFile,
            std::map<std::string, ObjectRef>& templates)
        : w_(w), prefabFile_(std::move(prefabFile)), templates_(templates) {}

    ObjectRef build(const SceneLoader::File& file, const ObjectDescr& o, ObjectRef parent,
                    std::unordered_map<std::string, ObjectRef>& ids) {
        ObjectRef obj;
        if (!o.instance.empty()) {
            obj = buildPrefab(o.instance, parent);
        } else {
            obj = w_.create(*o.name, parent);
            for (const auto& c : o.components) {
                Component* comp = w_.addComponent(obj, *c.type);
                for (const auto& fv : c.fields) apply(*comp, fv, ids);
            }
        }
        // create() has already named a plain object; only a placed prefab needs its name replaced.
        if (o.name && !o.instance.empty()) obj.setName(*o.name);
        if (o.tag) obj.setTag(*o.tag);
        if (o.layer) obj.setLayer(*o.layer);
        // Set after buildPrefab() has returned, so the values given at the instance win over those
        // of the prefab's root.
        if (o.position) obj.setLocalPosition(*o.position);
        if (o.rotation) obj.setLocalEulerAngles(*o.rotation);
        if (o.scale) obj.setLocalScale(*o.scale);
        // For an instance the id stands for the prefab's root, and it goes into the map of the
        // file that places it.
        if (!o.id.empty()) ids[o.id] = obj;
        for (const auto& c : o.children) build(file, c, obj, ids);
        if (o.active && !*o.active) obj.setActive(false);
        if (o.persistent) w_.keepAcrossLoads(obj);
        return obj;
    }

    ObjectRef buildPrefab(const std::string& path, ObjectRef parent) {
        const SceneLoader::File* f = prefabFile_(path);
        // Each copy gets its own ids, so references inside two copies of one prefab stay within
        // their copy. The map is allocated separately because pending references hold its address
        // while idMaps_ grows.
        auto& ids = idMaps_.emplace_back(std::make_unique<std::unordered_map<std::string, ObjectRef>>());
        return build(*f, f->roots.front(), parent, *ids);
    }

    // The in-world template of a prefab file: one per prefab and build, inactive and ignored.
    ObjectRef prefabTemplate(const std::string& path) {
        // One template per prefab for as long as it lasts (a scene load removes it).
        auto it = templates_.find(path);
        // The templates outlive this builder, so an entry may belong to another world or have been
        // removed by a scene load; in both cases a new one is built and replaces it.
        if (it != templates_.end() && it->second.world() == &w_ && it->second.alive()) return it->second;
        ObjectRef t = buildPrefab(path, {});
        w_.markAsset(t);
        templates_[path] = t;
        return t;
    }

    void resolve() {
        // Resolving may build templates, which add more pending references.
        for (size_t i = 0; i < pending_.size(); ++i) {
            // A copy, because prefabTemplate() may append to pending_ and move its elements. The
            // loop uses an index and asks for the size each time for the same reason.
            PendingRef p = pending_[i];
            ObjectRef target;
            if (p.ref.kind == RefValue::Local)
                target = p.ids->at(p.ref.target);
            else if (p.ref.kind == RefValue::Prefab)
                target = prefabTemplate(p.ref.target);
            // A list was given its full size in apply(), so writing by index stays in range.
            if (p.index < 0)
                p.field->ref<ObjectRef>(*p.comp) = target;
            else
                p.field->ref<std::vector<ObjectRef>>(*p.comp)[size_t(p.index)] = target;
        }
    }

private:
    void apply(Component& c, const FieldValue& fv, const std::unordered_map<std::string, ObjectRef>& ids) {
        const json& v = fv.value;
        const FieldDesc& f = *fv.field;
        auto num = [](const json& x) { return float(x.get<double>()); };
        auto vec3 = [&](const json& x) { return Vec3{num(x[0]), num(x[1]), num(x[2])}; };
        switch (f.kind) {
            case FieldKind::Float:
                f.ref<float>(c) = num(v);
                break;
            case FieldKind::Int:
                f.ref<int32_t>(c) = int32_t(v.get<int64_t>());
                break;
            case FieldKind::Bool:
                f.ref<bool>(c) = v.get<bool>();
                break;
            case FieldKind::Text:
                f.ref<std::string>(c) = v.get<std::string>();
                break;
            case FieldKind::SpriteRef:
                f.ref<Sprite>(c) = Sprite::named(v.get<std::string>());
                break;
            case FieldKind::Vec2:
                f.ref<Vec2>(c) = Vec2{num(v[0]), num(v[1])};
                break;
            case FieldKind::Vec3:
                f.ref<Vec3>(c) = vec3(v);
                break;
            case FieldKind::Color: {
                // A throwaway parser, used only for its colour conversion. The value was accepted
                // in the first pass, so the empty file name does not reach a message.
                Parser p("", [](const std::string&, const std::string&) {});
                f.ref<Color>(c) = p.color(v);
                break;
            }
            case FieldKind::Object:
                // The ids may still be incomplete here, so only the map's address is kept and the
                // lookup waits for resolve().
                pending_.push_back({&c, &f, -1, fv.refs[0], &ids});
                break;
            case FieldKind::FloatList: {
                auto& out = f.ref<std::vector<float>>(c);
                // A list in the file replaces the component's default list instead of adding to
                // it.
                out.clear();
                for (const auto& e : v) out.push_back(num(e));
                break;
            }
            case FieldKind::IntList: {
                auto& out = f.ref<std::vector<int32_t>>(c);
                out.clear();
                for (const auto& e : v) out.push_back(int32_t(e.get<int64_t>()));
                break;
            }
            case FieldKind::TextList:
                f.ref<std::vector<std::string>>(c) = v.get<std::vector<std::string>>();
                break;
            case FieldKind::SpriteList: {
                auto& out = f.ref<std::vector<Sprite>>(c);
                out.clear();
                for (const auto& e : v) out.push_back(Sprite::named(e.get<std::string>()));
                break;
            }
            case FieldKind::ObjectList: {
                auto& out = f.ref<std::vector<ObjectRef>>(c);
                // Sized now with empty references so that resolve() can fill the places one by
                // one; null entries simply stay empty.
                out.assign(fv.refs.size(), ObjectRef{});
                for (size_t i = 0; i < fv.refs.size(); ++i) pending_.push_back({&c, &f, int(i), fv.refs[i], &ids});
                break;
            }
        }
    }

    World& w_;
    std::function<const SceneLoader::File*(const std::string&)> prefabFile_;
    std::vector<PendingRef> pending_;
    std::map<std::string, ObjectRef>& templates_;
    std::vector<std::unique_ptr<std::unordered_map<std::string, ObjectRef>>> idMaps_;
};

}  // namespace

// Reads and checks everything before replaceScene(), so a broken file returns false and leaves the
// running scene as it was. The message goes both to the caller and to lastError_.
bool SceneLoader::loadScene(World& world, const std::string& name, std::string& error) {
    const File* file = nullptr;
    try {
        std::vector<std::string> stack;
        // instantiatePrefab() does not do this, so prefabs it has read are reused from the cache
        // until the next scene load.
        cache_.clear();  // pick up edited files on every load
        file = loadFile(name, false, stack);
    } catch (const std::exception& e) {
        // The world reports it.
        error = lastError_ = std::string("cannot load scene '") + name + "': " + e.what();
        return false;
    }
    lastError_.clear();
    world.replaceScene(name);
    world.beginBuild();
    Builder b(
        world,
        [this](const std::string& p) {
            // The first pass has already cached the prefabs the scene needs, so this is a lookup
            // with an empty stack.
            std::vector<std::string> stack;
            return loadFile(p, true, stack);
        },
        templates_);
    // Pending references point into this map, so it has to last until resolve() is done.
    std::unordered_map<std::string, ObjectRef> ids;
    for (const auto& root : file->roots) b.build(*file, root, {}, ids);
    // Waits until all roots are built, since an object may refer to one under a later root.
    b.resolve();
    world.endBuild();
    return true;
}

// Places one copy of a prefab in the running world, without a parent. On failure it logs the error
// itself, unlike loadScene(), and returns an empty reference.
ObjectRef SceneLoader::instantiatePrefab(World& world, const std::string& path) {
    try {
        std::vector<std::string> stack;
        // Called for its errors and to fill the cache; buildPrefab() then gets the same file
        // through the callback, after beginBuild().
        loadFile(path, true, stack);
    } catch (const std::exception& e) {
        lastError_ = std::string("cannot load prefab '") + path + "': " + e.what();
        logError(lastError_);
        return {};
    }
    lastError_.clear();
    world.beginBuild();
    Builder b(
        world,
        [this](const std::string& p) {
            std::vector<std::string> stack;
            return loadFile(p, true, stack);
        },
        templates_);
    ObjectRef root = b.buildPrefab(path, {});
    b.resolve();
    world.endBuild();
    return root;
}

}  // namespace engine
