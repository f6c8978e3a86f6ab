#include "sdl/KeyBindings.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

namespace cl::frontend {

namespace {

struct ActionInfo {
    std::string_view key;
    std::string_view label;
};

constexpr std::array<ActionInfo, kActionCount> kInfo{{
    {"faster", "Speed up"},
    {"slower", "Slow down"},
    {"turn-left", "Turn left"},
    {"turn-right", "Turn right"},
    {"brake", "Brake (hold)"},
    {"open-doors", "Open doors"},
    {"close-doors", "Close doors"},
    {"camera", "Change camera"},
    {"cab-view", "Cab view"},
    {"pause", "Pause / resume"},
    {"screenshot", "Screenshot"},
}};

constexpr int kFileVersion = 1;

}  // namespace

std::string_view ActionKey(Action a) {
    return kInfo[size_t(a)].key;
}

std::string_view ActionLabel(Action a) {
    return kInfo[size_t(a)].label;
}

KeyBindings KeyBindings::Defaults() {
    KeyBindings b;
    b.keys_[size_t(Action::Faster)] = {SDLK_UP, SDLK_w};
    b.keys_[size_t(Action::Slower)] = {SDLK_DOWN, SDLK_s};
    b.keys_[size_t(Action::TurnLeft)] = {SDLK_LEFT, SDLK_a};
    b.keys_[size_t(Action::TurnRight)] = {SDLK_RIGHT, SDLK_d};
    b.keys_[size_t(Action::Brake)] = {SDLK_SPACE};
    b.keys_[size_t(Action::OpenDoors)] = {SDLK_o};
    b.keys_[size_t(Action::CloseDoors)] = {SDLK_c};
    b.keys_[size_t(Action::Camera)] = {SDLK_v};
    b.keys_[size_t(Action::CabView)] = {SDLK_f};
    b.keys_[size_t(Action::Pause)] = {SDLK_ESCAPE};
    b.keys_[size_t(Action::Screenshot)] = {SDLK_F12};
    return b;
}

std::optional<Action> KeyBindings::ActionFor(SDL_Keycode key) const {
    for (int i = 0; i < kActionCount; ++i) {
        if (std::find(keys_[size_t(i)].begin(), keys_[size_t(i)].end(), key) !=
            keys_[size_t(i)].end()) {
            return Action(i);
        }
    }
    return std::nullopt;
}

std::string KeyBindings::KeysText(Action a) const {
    std::string text;
    for (SDL_Keycode k : KeysFor(a)) {
        if (!text.empty()) {
            text += " / ";
        }
        text += SDL_GetKeyName(k);
    }
    return text.empty() ? "(none)" : text;
}

void KeyBindings::Unbind(SDL_Keycode key) {
    for (auto& keys : keys_) {
        keys.erase(std::remove(keys.begin(), keys.end(), key), keys.end());
    }
}

void KeyBindings::RefillEmpty() {
    const KeyBindings defaults = Defaults();
    for (int i = 0; i < kActionCount; ++i) {
        if (!keys_[size_t(i)].empty()) {
            continue;
        }
        for (SDL_Keycode k : defaults.keys_[size_t(i)]) {
            if (!ActionFor(k)) {
                keys_[size_t(i)].push_back(k);
            }
        }
    }
}

void KeyBindings::Bind(Action a, size_t slot, SDL_Keycode key) {
    if (key == SDLK_UNKNOWN) {
        return;
    }
    std::vector<SDL_Keycode>& keys = keys_[size_t(a)];
    if (slot < keys.size() && keys[slot] == key) {
        return;
    }
    // Taking the key from wherever it is (this action's other slot included) may shift the slots
    // after it; the replaced key is found again by value.
    const std::optional<SDL_Keycode> replaced =
        slot < keys.size() ? std::optional<SDL_Keycode>(keys[slot]) : std::nullopt;
    Unbind(key);
    const auto at = replaced ? std::find(keys.begin(), keys.end(), *replaced) : keys.end();
    if (at != keys.end()) {
        *at = key;
    } else {
        keys.push_back(key);
    }
    RefillEmpty();
}

KeyBindings KeyBindings::Load(const std::filesystem::path& file, std::string& warning) {
    KeyBindings b = Defaults();
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        return b;
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("keys") || !j["keys"].is_object()) {
        warning = "Key bindings: " + file.string() + " is not a bindings file; using the defaults";
        return b;
    }
    std::vector<std::string> unknown;
    // The keys the file names come first (a key named twice goes to the first action); actions
    // it does not name then take their default keys where those are still free.
    KeyBindings loaded;
    std::array<bool, kActionCount> named{};
    for (int i = 0; i < kActionCount; ++i) {
        const auto it = j["keys"].find(std::string(kInfo[size_t(i)].key));
        if (it == j["keys"].end() || !it->is_array()) {
            continue;
        }
        named[size_t(i)] = true;
        for (const auto& name : *it) {
            const SDL_Keycode k = name.is_string()
                                      ? SDL_GetKeyFromName(name.get<std::string>().c_str())
                                      : SDLK_UNKNOWN;
            if (k == SDLK_UNKNOWN) {
                unknown.push_back(name.is_string() ? name.get<std::string>() : name.dump());
            } else if (!loaded.ActionFor(k)) {
                loaded.keys_[size_t(i)].push_back(k);
            }
        }
    }
    for (int i = 0; i < kActionCount; ++i) {
        if (named[size_t(i)]) {
            continue;
        }
        for (SDL_Keycode k : b.keys_[size_t(i)]) {
            if (!loaded.ActionFor(k)) {
                loaded.keys_[size_t(i)].push_back(k);
            }
        }
    }
    loaded.RefillEmpty();
    if (!unknown.empty()) {
        warning = "Key bindings: unknown key names ignored in " + file.string() + ":";
        for (const std::string& u : unknown) {
            warning += " '" + u + "'";
        }
    }
    return loaded;
}

bool KeyBindings::Save(const std::filesystem::path& file, std::string& error) const {
    nlohmann::json keys = nlohmann::json::object();
    for (int i = 0; i < kActionCount; ++i) {
        nlohmann::json names = nlohmann::json::array();
        for (SDL_Keycode k : keys_[size_t(i)]) {
            names.push_back(SDL_GetKeyName(k));
        }
        keys[std::string(kInfo[size_t(i)].key)] = names;
    }
    const nlohmann::json j = {{"version", kFileVersion}, {"keys", keys}};
    std::filesystem::path temp = file;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << j.dump(2) << '\n';
        out.flush();
        if (!out) {
            error = "cannot write " + temp.string();
            std::error_code ec;
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        error = "cannot replace " + file.string() + ": " + ec.message();
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace cl::frontend
