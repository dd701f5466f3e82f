/*
 * Turns JSON descriptions of scenes and templates into live game objects, in two passes. Reading
 * parses a file and checks its structure, so that most mistakes are reported with file and object
 * path before anything is built. Building then walks the checked JSON recursively, with one
 * BuildContext carrying the current file, object and path; references to other objects can be
 * deferred to a list that runs once all objects exist, and each component gets to check its
 * content last. Inside, errors travel as exceptions; the public functions turn them into an error
 * string. Project settings must be loaded first, because checking looks up tags and layers there.
 */
#include "engine/content/content_loader.h"
#include "engine/content/tiled_map.h"

#include <fstream>
#include <set>
#include <sstream>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "engine/core/field_traits.h"
#include "engine/core/file_read.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"

namespace engine {
namespace {

using nlohmann::json;

// Check refuses any key outside this set, so a new object key must be added here as well as
// handled in BuildObject. "comment" is accepted and then read by nothing, which lets content carry
// notes.
const std::set<std::string> kObjectKeys = {"name",     "tag",     "layer",      "active",   "position",
                                           "rotation", "scale",   "components", "children", "template",
                                           "set",      "comment", "map"};

[[noreturn]] void Fail(const std::string& file, const std::string& path, const std::string& what) {
    throw ContentError(file + ": " + (path.empty() ? std::string("(top)") : path) + ": " + what);
}

// Keeps a quoted value short in error messages: a dump of 61 bytes or more is cut to 57 plus three
// dots, 60 in all.
std::string Shown(const json& j) {
    std::string s = j.dump();
    return s.size() > 60 ? s.substr(0, 57) + "..." : s;
}

std::string Join(const std::vector<std::string>& v) {
    std::string out;
    for (auto& s : v) out += (out.empty() ? "" : ", ") + s;
    return out;
}

/// The loading context of one build: where we are, and the fix-ups to run at the end.
class BuildContext : public LoadContext {
  public:
    std::string file;
    Scene* scene = nullptr;
    // The object whose fields are being set; ".", "./" and "../" references start from it.
    GameObject* current = nullptr;
    // What "~" stands for: the root of the template copy being built, the object that holds the
    // map, or else the top-level scene object.
    GameObject* top = nullptr;
    std::string path, component;
    std::vector<std::function<void()>> fixups;
    // Stays null when a template or a deferred map is built; BuildObject then gets its maps
    // through Assets.
    const MapsRead* maps = nullptr;  // maps converted when the scene was read

    std::string Where(std::string_view field) const override {
        return file + ": " + path + ", " + component + "." + std::string(field);
    }

    // Finds an object by a path relative to `current`, to `top` ("~") or to the scene ("/"); a
    // path with no such prefix gives null. With current at Body/Arm/Hand, "../../Leg" climbs twice
    // to Body and then looks up "Leg" below it.
    GameObject* ResolveObject(const std::string& p) const override {
        if (p == ".") return current;
        auto walk = [](GameObject* from, std::string_view rest) -> GameObject* {
            while (from && rest.starts_with("../")) {
                Transform* parent = from->transform().Parent();
                from = parent ? &parent->gameObject() : nullptr;
                rest.remove_prefix(3);
            }
            // Climbing past a root ends the walk with null instead of stopping at the root.
            if (!from) return nullptr;
            if (rest.empty() || rest == "..") {
                if (rest == "..")
                    return from->transform().Parent() ? &from->transform().Parent()->gameObject() : nullptr;
                return from;
            }
            Transform* t = from->transform().Find(rest);
            return t ? &t->gameObject() : nullptr;
        };
        if (p.starts_with("./")) return walk(current, std::string_view(p).substr(2));
        if (p.starts_with("../")) return walk(current, p);
        if (p == "~") return top;
        if (p.starts_with("~/")) return walk(top, std::string_view(p).substr(2));
        if (p.starts_with("/")) return scene ? scene->FindPath(p) : nullptr;
        return nullptr;
    }

    void Defer(std::function<void()> fix) override {
        // Resolve later against the place where the value was written.
        GameObject* c = current;
        // These are raw pointers, and the closure also captures `this`, so the fix has to run
        // while both the context and the objects are alive. Without the restored path and
        // component, Where would name the object built last instead of the one holding the
        // reference.
        GameObject* t = top;
        std::string pa = path, co = component;
        fixups.push_back([this, fix = std::move(fix), c, t, pa, co] {
            current = c;
            top = t;
            path = pa;
            component = co;
            fix();
        });
    }
};

// Keys that are absent leave the transform as it is, so a template copy keeps the template's
// values for them. Position is read over the current one, so whatever the reader doesn't write
// stays too.
void SetTransform(const json& d, GameObject& o, BuildContext& ctx) {
    ctx.component = "transform";
    Transform& t = o.transform();
    if (auto it = d.find("position"); it != d.end()) {
        Vec3 v = t.LocalPosition();
        FieldTraits<Vec3>::Read(*it, v, ctx, "position");
        t.SetLocalPosition(v);
    }
    if (auto it = d.find("rotation"); it != d.end()) {
        float r = 0;
        FieldTraits<float>::Read(*it, r, ctx, "rotation");
        t.SetLocalRotation(r);
    }
    if (auto it = d.find("scale"); it != d.end()) {
        Vec3 v{1, 1, 1};
        // A single number scales all three axes alike: 2 gives {2, 2, 2}.
        if (it->is_number()) {
            float s = it->get<float>();
            v = {s, s, s};
        } else {
            v.z = 1;
            FieldTraits<Vec3>::Read(*it, v, ctx, "scale");
        }
        t.SetLocalScale(v);
    }
}

// Check has already refused names missing from the settings, so -1 comes up only if the settings
// changed between reading and building, or for content that was not checked.
int LayerNumber(const json& j) {
    if (j.is_number_integer()) return j.get<int>();
    auto& layers = ProjectSettings::Current().layers;
    auto it = layers.find(j.get<std::string>());
    return it == layers.end() ? -1 : it->second;
}

// Applies the fields in the order the JSON object yields them. Used both for new components and
// for "set" overrides, so fields that are not mentioned keep their present value.
void SetFields(const json& fields, Component& comp, const TypeInfo& type, BuildContext& ctx) {
    ctx.component = type.name;
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        if (it.key() == "type" || it.key() == "enabled") continue;
        const FieldInfo* f = type.FindField(it.key());
        if (!f) Fail(ctx.file, ctx.path, type.name + " has no field \"" + it.key() + "\"");
        f->set(comp, *it, ctx);
    }
    // Applied after the loop, so the component has all its fields by the time it is switched on or
    // off.
    if (auto e = fields.find("enabled"); e != fields.end()) {
        if (!e->is_boolean()) ctx.Fail("enabled", "true or false", *e);
        comp.SetEnabled(e->get<bool>());
    }
}

// Declared ahead because BuildMap and BuildObject call each other.
GameObject* BuildObject(const json& d, Scene& scene, Transform* parent, BuildContext& ctx, bool isTop);

// Overrides of a template copy's components: {"Type": {...}, "Child/Path:Type": {...}}.
void ApplySet(const json& set, GameObject& o, BuildContext& ctx) {
    for (auto s = set.begin(); s != set.end(); ++s) {
        std::string key = s.key(), at, typeName = key;
        // Splits at the last colon, so object names may contain colons themselves:
        // "Arm/Hand:Light" gives the path "Arm/Hand" and the type "Light", while plain "Light"
        // means `o` itself.
        if (auto colon = key.rfind(':'); colon != std::string::npos) {
            at = key.substr(0, colon);
            typeName = key.substr(colon + 1);
        }
        GameObject* target = &o;
        if (!at.empty()) {
            Transform* t = o.transform().Find(at);
            if (!t) Fail(ctx.file, ctx.path, "\"set\": no child \"" + at + "\"");
            target = &t->gameObject();
        }
        const TypeInfo* type = Registry::Get().Find(typeName);
        if (!type) Fail(ctx.file, ctx.path, "\"set\": unknown component type \"" + typeName + "\"");
        // The search runs to the end of the list, so if the object has two components of this type
        // the later one takes the override.
        Component* comp = nullptr;
        for (auto& c : target->Components())
            if (c->TypeName() == typeName) comp = c.get();
        if (!comp) Fail(ctx.file, ctx.path, "\"set\": the object has no " + typeName);
        // References written in an override are relative to the overridden object, not to the one
        // that holds the "set". This is not put back here; the callers reset `current` where they
        // go on using the context.
        ctx.current = target;
        SetFields(*s, *comp, *type, ctx);
    }
}

// Builds map `m`'s layers as children of `o` and applies the map's own properties to o's
// components; `ctx.path` is o's path.
void BuildMap(const TiledMap& m, Scene& scene, GameObject& o, BuildContext& ctx) {
    // While the map is built, errors name the map's file and "~" means the object holding it. The
    // saved values are put back at the end but not after an exception, since that abandons the
    // whole build. The description must have a "children" key, because indexing a const json needs
    // the key to exist.
    const std::string path = ctx.path, savedFile = ctx.file;
    GameObject* savedTop = ctx.top;
    ctx.file = m.file.string();
    ctx.top = &o;
    for (auto& child : m.description["children"]) {
        BuildObject(child, scene, &o.transform(), ctx, false);
        // BuildObject leaves the context at the layer it built. Going back to `o` gives the next
        // layer the right parent path.
        ctx.current = &o;
        ctx.path = path;
    }
    // The map's own properties set fields of this object's components (a map's MapScript).
    if (auto set = m.description.find("set"); set != m.description.end()) ApplySet(*set, o, ctx);
    ctx.current = &o;
    ctx.file = savedFile;
    ctx.top = savedTop;
}

void CheckSubtree(GameObject& root, const std::string& file);

// Leaves map `m` of the inactive object `o` (described by `d`) to be built when `o` is first
// activated, with the same result as building it now: its layers, the map's properties, then
// the description's own "set" again, which comes after the map's properties.
void DeferMap(std::shared_ptr<const TiledMap> m, const json& d, GameObject& o, BuildContext& ctx) {
    // The description's "set" is needed again only if the map has one too, since only then can the
    // map overwrite it. If the map sets a field to 2 and the description sets it to 1, activation
    // applies 2 and then 1, as an immediate build would.
    json set = d.contains("set") && m->description.contains("set") ? d["set"] : json();
    // Held as a Ref, not a pointer: much can happen before activation, and the top object may be
    // gone by then. In that case "~" falls back to the map's own object.
    Ref<GameObject> top = ctx.top ? ctx.top->SelfRef() : Ref<GameObject>();
    // Everything the later build needs is captured by value, because `d` and `ctx` belong to the
    // current build and do not outlast it. The shared pointer keeps the converted map alive.
    o.BuildWhenActivated(
        [m = std::move(m), set = std::move(set), top, file = ctx.file, path = ctx.path](GameObject& self) {
            BuildContext lazy;
            lazy.file = file;
            lazy.path = path;
            lazy.scene = self.scene();
            lazy.current = &self;
            lazy.top = top ? top.get() : &self;
            try {
                if (!lazy.scene) throw ContentError(file + ": " + path + ": the map's object is in no scene");
                BuildMap(*m, *lazy.scene, self, lazy);
                if (!set.is_null()) ApplySet(set, self, lazy);
                // The same closing steps as in Build: references are resolved once the layers
                // exist, then the components check their content. Only this subtree is checked, as
                // the rest of the scene went through that at load.
                for (size_t i = 0; i < lazy.fixups.size(); ++i) lazy.fixups[i]();
                CheckSubtree(self, m->file.string());
            } catch (const std::exception& e) {
                // The content was checked when the scene was read; what is left is a reference that
                // does not resolve, as fatal as it would have been at load.
                std::string what = dynamic_cast<const ContentError*>(&e)
                                       ? std::string(e.what())
                                       : lazy.file + ": " + lazy.path + ": " + e.what();
                // An activation has no error string to fill in, so the message goes to the engine
                // as its fatal error, or to the log when no engine exists.
                if (Engine::Exists())
                    Engine::Get().SetFatalError(what);
                else
                    Log::Error(what);
            }
        });
}

// Builds a copy of the named template under `parent`. The caller then applies its own keys to the
// copy, which is why file, path and top must be back at the outer description's values by the end.
GameObject* BuildFromTemplate(const json& d, Scene& scene, Transform* parent, BuildContext& ctx) {
    std::string name = d["template"].get<std::string>();
    std::string error;
    auto t = Assets::Load<Template>(name, error);
    if (!t) Fail(ctx.file, ctx.path, error);
    // The template's own references resolve inside the template.
    std::string savedFile = ctx.file, savedPath = ctx.path;
    GameObject* savedTop = ctx.top;
    ctx.file = t->file.string();
    // Passing true makes the copy's root the meaning of "~" inside the template, even when the
    // copy sits deep in a scene. The path is not cleared, so errors in the template still show
    // where the copy was to go.
    GameObject* obj = BuildObject(t->root, scene, parent, ctx, true);
    ctx.file = savedFile;
    ctx.path = savedPath;
    ctx.top = savedTop;
    ctx.current = obj;
    return obj;
}

// The order of steps matters: the object gets its name before its path is formed, its active state
// before the map is considered, and its children before "set", which may address them. For a
// template copy the same keys work on top of what the template made, so "components" and
// "children" add to it. The JSON must have passed Check, since types and keys are read here
// without testing them again.
GameObject* BuildObject(const json& d, Scene& scene, Transform* parent, BuildContext& ctx, bool isTop) {
    // Copied because the recursion below overwrites ctx.path. Under "World", an object named
    // "Tree" gets the path "World/Tree".
    std::string parentPath = ctx.path;
    std::string name = d.value("name", std::string());
    GameObject* o = nullptr;
    if (d.contains("template")) {
        o = BuildFromTemplate(d, scene, parent, ctx);
        if (!name.empty()) o->name = name;
    } else {
        auto made = std::make_unique<GameObject>(name.empty() ? std::string("GameObject") : name);
        // The scene owns the object from here on; `o` only points to it.
        o = &scene.Adopt(std::move(made));
        if (parent) o->transform().SetParent(parent, false);
    }
    // Children pass false, so "~" in them still means the top object of the file they are written
    // in.
    if (isTop) ctx.top = o;
    ctx.current = o;
    ctx.path = parentPath.empty() ? o->name : parentPath + "/" + o->name;
    if (auto it = d.find("tag"); it != d.end()) o->tag = it->get<std::string>();
    if (auto it = d.find("layer"); it != d.end()) o->layer = LayerNumber(*it);
    if (auto it = d.find("active"); it != d.end()) o->SetActive(it->get<bool>());
    SetTransform(d, *o, ctx);

    if (auto it = d.find("components"); it != d.end())
        for (auto& c : *it) {
            // Not null for checked content, since Check refuses types the registry does not know.
            const TypeInfo* type = Registry::Get().Find(c["type"].get<std::string>());
            Component& comp = o->Attach(type->create());
            ctx.current = o;
            SetFields(c, comp, *type, ctx);
        }
    // A level map made in Tiled: its layers become children of this object. A map that starts
    // inactive (one level map among many) is built when it is first activated instead.
    if (auto it = d.find("map"); it != d.end()) {
        std::string error;
        std::shared_ptr<const TiledMap> m;
        if (ctx.maps)
            if (auto found = ctx.maps->find(it->get<std::string>()); found != ctx.maps->end())
                m = found->second;
        if (!m) m = Assets::Load<TiledMap>(it->get<std::string>(), error);  // a map inside a template
        if (!m) Fail(ctx.file, ctx.path, error);
        // Tests the object rather than the "active" key, so a copy of an inactive template is
        // deferred too. An object with children of its own gets its map at once, which makes the
        // layers before those children; a deferred build would make them after.
        if (!o->activeSelf() && !d.contains("children"))
            DeferMap(m, d, *o, ctx);
        else
            BuildMap(*m, scene, *o, ctx);
    }
    if (auto it = d.find("children"); it != d.end())
        for (auto& child : *it) {
            BuildObject(child, scene, &o->transform(), ctx, false);
            // Without this, the child after "World/Tree" would be reported as "World/Tree/Rock"
            // instead of "World/Rock".
            ctx.current = o;
            ctx.path = parentPath.empty() ? o->name : parentPath + "/" + o->name;
        }
    // Overrides of a template copy's components.
    if (auto it = d.find("set"); it != d.end()) ApplySet(*it, *o, ctx);
    // Overrides may have left `current` at a child; the caller expects the object just built.
    ctx.current = o;
    return o;
}

// Climbs from the object to its root, putting each parent's name in front: "Hand", "Arm/Hand",
// "Body/Arm/Hand".
std::string ObjectPath(const GameObject& o) {
    std::string path = o.name;
    for (const Transform* t = o.transform().Parent(); t; t = t->Parent())
        path = t->gameObject().name + "/" + path;
    return path;
}

/// Lets every component built from `file` refuse content it cannot use (Component::CheckContent).
void CheckBuiltComponents(Scene& scene, const std::string& file) {
    // The objects are gathered first, so no component code runs while the scene is being iterated.
    std::vector<GameObject*> all;
    scene.ForEach([&](GameObject& o) { all.push_back(&o); });
    for (GameObject* o : all)
        for (auto& c : o->Components()) try {
                c->CheckContent();
            } catch (const ContentError& e) {
                // A component reports only what is wrong; the file, object and type are added
                // here, where they are known. Exceptions of other types pass through to the
                // caller.
                throw ContentError(file + ": " + ObjectPath(*o) + ", " + c->TypeName() + ": " + e.what());
            }
}

/// Lets every component of `root`'s subtree refuse content it cannot use.
void CheckSubtree(GameObject& root, const std::string& file) {
    // The list grows while it is walked, which is why the loop goes by index: push_back may move
    // the elements. A root with children A and B, where A has child C, gives root, A, B, C.
    std::vector<GameObject*> all{&root};
    for (size_t i = 0; i < all.size(); ++i)
        for (auto* child : all[i]->transform().Children()) all.push_back(&child->gameObject());
    for (GameObject* o : all)
        for (auto& c : o->Components()) try {
                c->CheckContent();
            } catch (const ContentError& e) {
                throw ContentError(file + ": " + ObjectPath(*o) + ", " + c->TypeName() + ": " + e.what());
            }
}

std::filesystem::path SceneFile(const std::string& name) {
    return Assets::ContentRoot() / "scenes" / (name + ".json");
}

}  // namespace

// ---- checking --------------------------------------------------------------------------------

void ContentLoader::Check(const json& obj, const std::string& file, const std::string& parentPath,
                          MapsRead* maps) {
    // Checks one object and, by recursion, its children, and throws ContentError at the first
    // mistake. Nothing is built here, so a bad description costs no half-made scene.
    if (!obj.is_object()) Fail(file, parentPath, "expected an object description, got " + Shown(obj));
    std::string name = obj.value("name", std::string());
    if (obj.contains("name") && !obj["name"].is_string()) Fail(file, parentPath, "\"name\" must be a string");
    std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    // A template copy may leave its name out, as it then keeps the name of the template's root.
    if (name.empty() && !obj.contains("template")) Fail(file, path, "an object needs a \"name\"");
    for (auto it = obj.begin(); it != obj.end(); ++it)
        if (!kObjectKeys.contains(it.key()))
            Fail(file, path,
                 "unknown key \"" + it.key() +
                     "\" (expected one of: name, tag, layer, active, position, "
                     "rotation, scale, components, children, template, set)");
    auto& settings = ProjectSettings::Current();
    if (auto it = obj.find("tag"); it != obj.end()) {
        if (!it->is_string()) Fail(file, path, "\"tag\" must be a string");
        auto& tags = settings.tags;
        // A project that lists no tags accepts any tag. Layer names have no such exception: with
        // no layers listed, each name is refused.
        if (!tags.empty() && std::find(tags.begin(), tags.end(), it->get<std::string>()) == tags.end())
            Fail(file, path,
                 "unknown tag \"" + it->get<std::string>() + "\" (tags are listed in project.json)");
    }
    if (auto it = obj.find("layer"); it != obj.end()) {
        bool ok = (it->is_number_integer() && it->get<int>() >= 0 && it->get<int>() < 32) ||
                  (it->is_string() && settings.layers.contains(it->get<std::string>()));
        if (!ok)
            Fail(file, path, "\"layer\" must be 0..31 or a layer name from project.json, got " + Shown(*it));
    }
    if (auto it = obj.find("active"); it != obj.end() && !it->is_boolean())
        Fail(file, path, "\"active\" must be true or false");
    if (auto it = obj.find("template"); it != obj.end()) {
        if (!it->is_string()) Fail(file, path, "\"template\" must be a template name");
        // Only the existence of the file is checked here. Its content is checked by ReadTemplate
        // when the template is loaded.
        auto tfile = Assets::ContentRoot() / "templates" / (it->get<std::string>() + ".json");
        if (!std::filesystem::exists(tfile))
            Fail(file, path, "no template \"" + it->get<std::string>() + "\"");
    }
    if (auto it = obj.find("components"); it != obj.end()) {
        if (!it->is_array()) Fail(file, path, "\"components\" must be a list");
        for (auto& c : *it) {
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                Fail(file, path, "each component needs a \"type\", got " + Shown(c));
            std::string type = c["type"].get<std::string>();
            // Only the names of types and fields are checked. Whether a value suits its field is
            // decided by the field's own setter, when the object is built.
            const TypeInfo* info = Registry::Get().Find(type);
            if (!info) Fail(file, path, "unknown component type \"" + type + "\"");
            for (auto f = c.begin(); f != c.end(); ++f)
                if (f.key() != "type" && f.key() != "enabled" && !info->FindField(f.key())) {
                    std::vector<std::string> names;
                    for (auto& fi : info->fields) names.push_back(fi.name);
                    Fail(file, path,
                         type + " has no field \"" + f.key() + "\" (fields: " + Join(names) + ")");
                }
        }
    }
    if (auto it = obj.find("map"); it != obj.end()) {
        if (!it->is_string()) Fail(file, path, "\"map\" must be the name of a map in maps/");
        auto mfile = Assets::ContentRoot() / "maps" / (it->get<std::string>() + ".json");
        if (!std::filesystem::exists(mfile)) Fail(file, path, "no map \"" + it->get<std::string>() + "\"");
        // The map's own objects are checked with the map's file name, where the mistake is; a
        // map is converted and checked once, then shared by every scene that names it.
        auto m = TiledMap::Read(it->get<std::string>());
        // Kept for Build, which then need not convert the map again. Without a place to keep it,
        // as when a template is read, the call serves just to check the map.
        if (maps) (*maps)[m->name] = std::move(m);
    }
    if (auto it = obj.find("set"); it != obj.end() && !it->is_object())
        Fail(file, path, "\"set\" must map component types to field values");
    if (auto it = obj.find("children"); it != obj.end()) {
        if (!it->is_array()) Fail(file, path, "\"children\" must be a list");
        for (auto& child : *it) Check(child, file, path, maps);
    }
}

// ---- reading ---------------------------------------------------------------------------------

namespace {

/// Builds the document as nlohmann's own builder does, but keeps where and why it failed instead
/// of throwing: a syntax error and a number too large for a double alike.
class PlacedDom : public nlohmann::detail::json_sax_dom_parser<json> {
  public:
    // The false tells the base class not to throw. Its parse_error is not virtual, but sax_parse
    // is a template over the handler's type, so it calls the one defined below.
    explicit PlacedDom(json& out) : json_sax_dom_parser(out, false) {}
    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& ex) {
        // A syntax error is placed at the last byte read; a number out of range at its start.
        failedAt = position > 0 ? position - 1 : 0;
        // For "[1e999]" the position is 6 after the number and the token has 5 bytes, so the
        // failure is placed at byte 1, where the number starts.
        if constexpr (std::is_same_v<Exception, json::out_of_range>)
            failedAt = position >= token.size() ? position - token.size() : 0;
        what = ex.what();
        // "[json.exception.parse_error.101] parse error at line 1, column 2: ..." -> from "parse error".
        if (auto p = what.find("] "); p != std::string::npos) what = what.substr(p + 2);
        return false;
    }
    std::size_t failedAt = 0;
    std::string what;
};

// "line:column" of byte `at` (0-based) of `text`.
std::string Place(std::string_view text, std::size_t at) {
    // Columns count bytes and both numbers start at 1. For byte 4 of a text that starts with a
    // brace, a newline and two spaces, the result is "2:3".
    size_t line = 1, column = 1;
    for (size_t i = 0; i < at && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return std::to_string(line) + ":" + std::to_string(column);
}

// The byte where `text` opens a list or object deeper than kMaxJsonDepth, or npos. Nothing of the
// game nests more than a few dozen deep; a document far deeper would overflow the stack of every
// walk over it.
std::size_t TooDeep(std::string_view text) {
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped byte, so an escaped quote does not end the string. Brackets inside
            // strings must not count towards the depth.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // A depth of exactly kMaxJsonDepth passes; the next opening bracket is the one
            // reported.
            if (++depth > kMaxJsonDepth) return i;
        } else if ((c == ']' || c == '}') && depth > 0) {
            // The test for depth above 0 keeps a stray closing bracket from wrapping the unsigned
            // counter; the parser reports such text itself.
            --depth;
        }
    }
    return std::string_view::npos;
}

}  // namespace

bool ParseJsonText(std::string_view text, json& out, std::string& error) {
    // Has to come before parsing, so that no deep document is ever built, walked or destroyed.
    if (const std::size_t deep = TooDeep(text); deep != std::string_view::npos) {
        error = Place(text, deep) + ": nested more than " + std::to_string(kMaxJsonDepth) + " deep";
        out = nullptr;
        return false;
    }
    // Parsed into a local value and moved out on success; on failure `out` becomes null, so
    // callers don't see half a document.
    json parsed;
    PlacedDom dom(parsed);
    if (!json::sax_parse(text, &dom)) {
        error = Place(text, dom.failedAt) + ": " + dom.what;
        out = nullptr;
        return false;
    }
    out = std::move(parsed);
    return true;
}

bool ReadJsonFile(const std::filesystem::path& file, json& out, std::string& error) {
    std::string text;
    if (!ReadFileCapped(file, text, error)) return false;
    std::string why;
    if (!ParseJsonText(text, out, why)) {
        // `why` starts with line and column, so the message reads file:line:column: reason. If the
        // file can't be read at all, `out` is left untouched.
        error = file.string() + ":" + why;
        return false;
    }
    return true;
}

std::shared_ptr<const SceneData> ContentLoader::Read(const std::string& name, std::string& error) {
    auto data = std::make_shared<SceneData>();
    data->name = name;
    data->file = SceneFile(name);
    if (!std::filesystem::exists(data->file)) {
        error = data->file.string() + ": no such scene file (scene \"" + name + "\")";
        return nullptr;
    }
    if (!ReadJsonFile(data->file, data->root, error)) return nullptr;
    try {
        if (!data->root.is_object() || !data->root.contains("objects") || !data->root["objects"].is_array())
            Fail(data->file.string(), "", "a scene file is {\"objects\": [ ... ]}");
        // Also fills data->maps with the maps the objects name, for Build to use later.
        for (auto& o : data->root["objects"]) Check(o, data->file.string(), "", &data->maps);
    } catch (const ContentError& e) {
        error = e.what();
        return nullptr;
    }
    return data;
}

std::shared_ptr<Template> ContentLoader::ReadTemplate(const std::string& name, std::string& error) {
    auto t = std::make_shared<Template>();
    t->name = name;
    t->file = Assets::ContentRoot() / "templates" / (name + ".json");
    if (!std::filesystem::exists(t->file)) {
        error = t->file.string() + ": no such template";
        return nullptr;
    }
    if (!ReadJsonFile(t->file, t->root, error)) return nullptr;
    try {
        // No map store is passed, so a map named in a template is fetched through Assets each time
        // a copy is built.
        Check(t->root, t->file.string(), "");
    } catch (const ContentError& e) {
        error = e.what();
        return nullptr;
    }
    return t;
}

// Has to run before the first build that uses a template or a map by name, because BuildObject and
// BuildFromTemplate load them through Assets.
void ContentLoader::RegisterTemplateLoader() {
    TiledMap::RegisterLoader();
    Assets::RegisterLoader("template",
                           [](const std::string& name, std::string& error) -> std::shared_ptr<void> {
                               return ReadTemplate(name, error);
                           });
}

// ---- building --------------------------------------------------------------------------------

bool ContentLoader::Build(const SceneData& data, Scene& scene, std::string& error) {
    // On failure the objects built so far remain in `scene`; discarding them is up to the caller.
    BuildContext ctx;
    ctx.file = data.file.string();
    ctx.scene = &scene;
    ctx.maps = &data.maps;
    try {
        for (auto& o : data.root["objects"]) {
            // Each top-level object starts a new path. Otherwise the second one would appear to be
            // a child of the first.
            ctx.path.clear();
            BuildObject(o, scene, nullptr, ctx, true);
        }
        // Run after all objects exist, so a reference may point to an object described further
        // down the file. The content check follows, since components may look at what their
        // references point to.
        for (size_t i = 0; i < ctx.fixups.size(); ++i) ctx.fixups[i]();
        CheckBuiltComponents(scene, ctx.file);
    } catch (const ContentError& e) {
        error = e.what();
        return false;
    } catch (const std::exception& e) {
        // Exceptions other than ContentError don't say where they arose, so the place the context
        // last stood at is added.
        error = ctx.file + ": " + ctx.path + ": " + e.what();
        return false;
    }
    return true;
}

GameObject* ContentLoader::BuildTemplate(const Template& t, Scene& scene, Transform* parent,
                                         std::string& error) {
    // The copy is built in a scene of its own, so a failure leaves the target scene untouched and
    // the partial copy goes away with `scratch`. The context still names the target scene, so that
    // references starting with "/" are looked up there.
    Scene scratch("", -1);
    BuildContext ctx;
    ctx.file = t.file.string();
    ctx.scene = &scene;
    GameObject* root = nullptr;
    try {
        root = BuildObject(t.root, scratch, nullptr, ctx, true);
        for (size_t i = 0; i < ctx.fixups.size(); ++i) ctx.fixups[i]();
        CheckBuiltComponents(scratch, t.file.string());
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
    // Hand every object of the copy to the target scene, then hang it under the parent.
    std::vector<GameObject*> all;
    // Listed first because Release takes objects out of the scene that ForEach would be walking.
    // Only ownership moves, so `root` and the references between the copied objects stay valid.
    scratch.ForEach([&](GameObject& o) { all.push_back(&o); });
    for (GameObject* o : all) scene.Adopt(scratch.Release(*o));
    if (parent) root->transform().SetParent(parent, false);
    return root;
}

// ---- settings and scene list ----------------------------------------------------------------

ProjectSettings& ProjectSettings::Current() {
    // One instance for the whole program, made at the first call. Load assigns into it, so a
    // reference obtained earlier sees the new settings.
    static ProjectSettings settings;
    return settings;
}

bool ProjectSettings::Load(const std::filesystem::path& file, std::string& error) {
    json j;
    if (!ReadJsonFile(file, j, error)) return false;
    // Filled aside and moved into Current() at the end, so a file with a mistake leaves the
    // settings in use as they were.
    ProjectSettings s;
    s.raw = j;
    try {
        if (!j.is_object()) Fail(file.string(), "", "expected an object");
        // A value that is not a list of strings makes get throw, which the json::exception handler
        // below turns into the error text.
        if (auto it = j.find("tags"); it != j.end()) s.tags = it->get<std::vector<std::string>>();
        if (auto it = j.find("layers"); it != j.end()) {
            if (!it->is_object()) Fail(file.string(), "layers", "expected {\"name\": number}");
            for (auto l = it->begin(); l != it->end(); ++l) {
                if (!l->is_number_integer() || l->get<int>() < 0 || l->get<int>() > 31)
                    Fail(file.string(), "layers/" + l.key(), "expected a layer number 0..31");
                s.layers[l.key()] = l->get<int>();
            }
        }
        if (auto it = j.find("sortingLayers"); it != j.end())
            s.sortingLayers = it->get<std::vector<std::string>>();
    } catch (const json::exception& e) {
        error = file.string() + ": " + e.what();
        return false;
    } catch (const ContentError& e) {
        error = e.what();
        return false;
    }
    Current() = std::move(s);
    return true;
}

bool ReadSceneList(const std::filesystem::path& file, std::vector<std::string>& out, std::string& error) {
    json j;
    if (!ReadJsonFile(file, j, error)) return false;
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
        error = file.string() + ": expected {\"scenes\": [\"name\", ...]}";
        return false;
    }
    // Cleared only once the file has the right shape, so earlier failures keep the caller's list.
    out.clear();
    for (auto& s : j["scenes"]) {
        if (!s.is_string()) {
            // out.size() equals the index of the bad entry, since each entry before it was added:
            // for ["a", 5] it is scenes[1]. The names before it stay in `out`.
            error = file.string() + ": scenes[" + std::to_string(out.size()) + "]: expected a scene name";
            return false;
        }
        out.push_back(s.get<std::string>());
    }
    return true;
}

}  // namespace engine
