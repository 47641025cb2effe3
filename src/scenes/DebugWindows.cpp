/*
 * Five ImGui windows show and steer the running game: its entities, rooms, sounds, frame times and
 * replay recording. Each sets its opening place in its constructor and fetches the engine's parts
 * anew in Show, testing the pointers it uses, so none is kept between frames. Work that belongs to
 * every frame, such as the time history and the recording, sits in Tick, apart from the drawing.
 * Edits go straight into live components. AddDebugWindows hands one of each to the overlay.
 */
#include "scenes/DebugWindows.h"
#include "audio/AudioSystem.h"
#include "audio/SoundCatalogue.h"
#include "content/LevelLoader.h"
#include "core/Engine.h"
#include "core/Input.h"
#include "core/PlaceholderSystem.h"
#include "core/SceneManager.h"
#include "ecs/Transform.h"
#include "ecs/World.h"
#include "scenes/GameSceneManager.h"
#include "scenes/ReplayRun.h"
#include "settings/ImGUISystem.h"
#include "settings/SettingsLoader.h"
#include <algorithm>
#include <imgui.h>
#include <imgui_stdlib.h>

namespace {

// The table is indexed by component type, so its order must follow the type constants. A type
// added without a name here would leave a null pointer at the end; type 2 has an empty name.
const char* ComponentName(int type) {
    static const char* const names[ComponentTypeCount] = {
        "Transform", "Sprite",       "",      "Collider",       "RigidBody",     "ParticleEmitter", "Player",
        "Animation", "SpineAnimation", "AudioListener", "Text", "Light", "Door", "Tutorial", "UVAnimation",
        "UITransform", "UISprite", "UISelectable", "Wave"};
    return type >= 0 && type < ComponentTypeCount ? names[type] : "?";
}

// Where a window first opens, in parts of the game's window.
void Place(DebugWindow& w, float x, float y, float width, float height, bool open) {
    w.x = x, w.y = y, w.width = width, w.height = height;
    w.open = open;
}

// The frame systems by bit, for the timings: their own names are informative only.
const char* const SystemNames[] = {
    "MessageSystem", "Input",          "SceneManager",  "AudioSystem",     "Dynamics",     "CollisionDetection",
    "CollisionResolution", "ParticleSystem", "DoorSystem", "TutorialSystem", "PlayerSystem", "TransitSystem",
    "AnimationSystem", "WaveSystem",   "CameraSystem",  "RenderSystem",    "LightingSystem", "UISystem",
    "ImGUISystem",   "Achievements",   "TelemetricsSystem"};

// Finds the filter anywhere in the text, ignoring case: "door" matches "BigDoor01".
bool Matches(const std::string& text, const std::string& filter) {
    // Needed for empty names: searching an empty text returns its end even for an empty filter,
    // which would read as no match.
    if (filter.empty())
        return true;
    // Takes unsigned char because std::tolower is undefined for negative values, which bytes above
    // 127 can be as plain char.
    auto lower = [](unsigned char c) { return static_cast<char>(std::tolower(c)); };
    return std::search(text.begin(), text.end(), filter.begin(), filter.end(),
                       [&](char a, char b) { return lower(a) == lower(b); }) != text.end();
}

class EntitiesWindow final : public DebugWindow {
public:
    EntitiesWindow() { Place(*this, 0.01f, 0.06f, 0.3f, 0.6f, true); }
    const char* Title() const override { return "Entities"; }
    void Show() override {
        World* world = GetEngine().world;
        if (!world)
            return;
        ImGui::InputTextWithHint("##filter", "filter by name", &m_filter);
        m_ids.clear();
        for (const auto& [id, record] : world->entities)
            if (Matches(record->name, m_filter))
                m_ids.push_back(id);
        // Sorted so that rows keep their places whatever order the map yields.
        std::sort(m_ids.begin(), m_ids.end());
        ImGui::Text("%zu of %zu entities", m_ids.size(), world->entities.size());
        ImGui::Separator();
        ImGui::BeginChild("list");
        for (Entity id : m_ids)
            ShowEntity(*world, id);
        ImGui::EndChild();
    }

private:
    static void ShowEntity(World& world, Entity id) {
        EntityRecord* record = world.GetRecord(id);
        if (!record)
            return;
        unsigned set = EntitySet(id);
        // The id, not the label, identifies the node, so entities of the same name open separately
        // and a renamed one stays open. A closed node returns false and must not reach TreePop.
        if (!ImGui::TreeNode(reinterpret_cast<void*>(uintptr_t(id)), "%s  #%u  %s", record->name.c_str(),
                             EntitySerial(id), set == BothRoomsSet ? "both rooms" : set == 0 ? "set 0" : "set 1"))
            return;
        ImGui::Text("layer %d, group %d", record->layer, record->group);
        for (int type : record->componentTypes) {
            Component* c = world.FindComponent(id, type);
            if (!c)
                continue;
            // Keeps equal labels apart when an entity has several components, such as "position"
            // under both Transform and UITransform.
            ImGui::PushID(type);
            ImGui::Checkbox(ComponentName(type), &c->active);
            // The cast relies on the components of both types being Transforms.
            if (type == CTransform || type == CUITransform)
                ShowTransform(*static_cast<Transform*>(c));
            ImGui::PopID();
        }
        ImGui::TreePop();
    }
    static void ShowTransform(Transform& t) {
        ImGui::Indent();
        // Edits two floats starting at x, so y must follow x directly in memory; scale below needs
        // the same.
        bool moved = ImGui::DragFloat2("position", &t.position.x, 1.0f);
        // Written with |= because || would stop at the first change and leave the remaining
        // widgets undrawn for that frame.
        moved |= ImGui::DragFloat("depth", &t.depth, 0.05f);
        moved |= ImGui::DragFloat2("scale", &t.scale.x, 1.0f);
        // Shows degrees but reads and stores radians.
        moved |= ImGui::SliderAngle("rotation", &t.rotation);
        // Set only after an edit, so just looking at an entity does not mark its transform as
        // changed.
        if (moved)
            t.dirty = true;
        ImGui::Unindent();
    }

    std::string m_filter;
    std::vector<Entity> m_ids;
};

class RoomsWindow final : public DebugWindow {
public:
    RoomsWindow() { Place(*this, 0.32f, 0.06f, 0.22f, 0.45f, true); }
    const char* Title() const override { return "Rooms"; }
    void Show() override {
        Engine& engine = GetEngine();
        SceneManager* scenes = engine.sceneManager;
        LevelLoader* levels = engine.levelLoader;
        if (!scenes || !levels)
            return;
        ImGui::Text("scene %s, room %s", scenes->current ? scenes->current->name.c_str() : "none",
                    levels->currentLevel.empty() ? "none" : levels->currentLevel.c_str());
        ImGui::TextDisabled("Shift+N in a room skips to the next one.");
        // One button serves both directions, by the scene that is current. The cast to void drops
        // JumpToRoom's result so that both branches of the conditional have the same type.
        if (ImGui::Button(engine.GetCurrentSceneIndex() == SceneIndexEditor ? "Back to gameplay" : "Editor scene"))
            engine.GetCurrentSceneIndex() == SceneIndexEditor ? (void)JumpToRoom(levels->currentLevel)
                                                              : scenes->RequestScene(SceneIndexEditor);
        ImGui::Separator();
        ImGui::TextUnformatted("Play from the start of:");
        // The current room is highlighted but can still be picked, to play it again from its
        // start.
        for (const std::string& name : levels->levelNames)
            if (ImGui::Selectable(name.c_str(), name == levels->currentLevel))
                JumpToRoom(name);
    }
};

class SoundsWindow final : public DebugWindow {
public:
    SoundsWindow() { Place(*this, 0.55f, 0.06f, 0.2f, 0.6f, false); }
    const char* Title() const override { return "Sounds"; }
    void Show() override {
        Engine& engine = GetEngine();
        if (!engine.sounds || !engine.audio)
            return;
        ImGui::InputTextWithHint("##filter", "filter by name", &m_filter);
        // One value decides both BeginDisabled and EndDisabled, so the two stay paired. Play and
        // Stop are greyed out until a sound is selected.
        bool chosen = !m_selected.empty();
        if (!chosen)
            ImGui::BeginDisabled();
        if (ImGui::Button("Play"))
            engine.audio->Play(m_selected, NoEntity, true);
        ImGui::SameLine();
        if (ImGui::Button("Stop"))
            engine.audio->Stop(m_selected, NoEntity);
        if (!chosen)
            ImGui::EndDisabled();
        ImGui::SameLine();
        ImGui::TextDisabled("double-click plays");
        ImGui::BeginChild("sounds");
        for (const std::string& name : engine.sounds->names) {
            // The filter hides rows only: a selected sound stays selected, and the buttons still
            // act on it, while its row is hidden.
            if (!Matches(name, m_filter))
                continue;
            // Asked before the click is handled, so a sound started by this row is marked from the
            // next frame on.
            bool playing = engine.audio->IsPlaying(name);
            // With the double-click flag the row reports both clicks: the first selects the sound,
            // the second also plays it.
            if (ImGui::Selectable(name.c_str(), name == m_selected, ImGuiSelectableFlags_AllowDoubleClick)) {
                m_selected = name;
                if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
                    engine.audio->Play(name, NoEntity, true);
            }
            if (playing) {
                ImGui::SameLine();
                ImGui::TextDisabled("playing");
            }
        }
        ImGui::EndChild();
    }

private:
    std::string m_filter, m_selected;
};

class FrameWindow final : public DebugWindow {
public:
    FrameWindow() { Place(*this, 0.69f, 0.06f, 0.3f, 0.6f, true); }
    const char* Title() const override { return "Frame"; }
    void Tick() override {
        // A ring of the last 240 frame times in milliseconds. m_next is the slot to write next,
        // and so the oldest value once the ring is full; after 239 it goes to (239 + 1) % 240 = 0.
        m_history[m_next] = GetEngine().dt * 1000.0f;
        m_next = (m_next + 1) % HistoryLength;
    }
    void Show() override {
        Engine& engine = GetEngine();
        engine.timeSystems = true; // measured from the next frame on
        float fps = engine.timer ? float(engine.timer->framesPerSecond) : 0;
        ImGui::Text("frame %.2f ms, %.0f frames a second", engine.dt * 1000.0f, fps);
        // Passing m_next as the offset starts the plot at the oldest value and puts the newest at
        // the right edge.
        ImGui::PlotLines("##dt", m_history, HistoryLength, m_next, "frame time, ms", 0.0f, 40.0f, ImVec2(-1, 60));
        // EndTable may be called only when BeginTable returned true, hence the early return.
        if (!ImGui::BeginTable("systems", 3, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingStretchProp))
            return;
        ImGui::TableSetupColumn("system");
        ImGui::TableSetupColumn("update ms");
        ImGui::TableSetupColumn("draw ms");
        ImGui::TableHeadersRow();
        // Ends at the first bit for which the engine returns no system.
        for (int bit = 0; ISystem* system = engine.GetFrameSystem(bit); ++bit) {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            // The remainder keeps the shift inside a 32-bit mask; the timing arrays below are
            // indexed the same way.
            bool on = engine.systemMask & (1u << (bit % 32));
            // SystemNames must stay in bit order; systems past its end show as "?".
            const char* name = bit < int(std::size(SystemNames)) ? SystemNames[bit] : "?";
            bool placeholder = dynamic_cast<PlaceholderSystem*>(system) != nullptr;
            ImGui::Text("%2d %s%s", bit, name, placeholder ? " (to come)" : on ? "" : " (off)");
            ImGui::TableNextColumn();
            // Stored in seconds: 0.0025 shows as 2.500.
            ImGui::Text("%.3f", engine.updateSeconds[bit % 32] * 1000.0f);
            ImGui::TableNextColumn();
            ImGui::Text("%.3f", engine.drawSeconds[bit % 32] * 1000.0f);
        }
        ImGui::EndTable();
    }

private:
    static constexpr int HistoryLength = 240;
    float m_history[HistoryLength] = {};
    int m_next = 0;
};

class ReplayWindow final : public DebugWindow {
public:
    ReplayWindow() { Place(*this, 0.32f, 0.53f, 0.36f, 0.3f, true); }
    const char* Title() const override { return "Replay"; }
    // Fed from here and not from Show, so recording does not depend on the drawing code.
    void Tick() override { m_recording.Tick(); }
    void Show() override {
        Engine& engine = GetEngine();
        if (m_recording.Active()) {
            ImGui::Text("recording from %s: %llu frames", m_recording.recorder().recording().room.c_str(),
                        static_cast<unsigned long long>(m_recording.recorder().frames()));
            if (ImGui::Button("Stop and save")) {
                // error is declared first because Stop fills it while path is being initialised.
                // An empty path means that saving failed, and the error is shown instead.
                std::string error, path = m_recording.Stop(error);
                m_message = path.empty() ? error : "saved " + path;
            }
        } else if (engine.GetCurrentSceneIndex() == SceneIndexGameplay && engine.levelLoader) {
            // Offered only in the gameplay scene with a level loader, whose current room names the
            // button.
            if (ImGui::Button(("Record from the start of " + engine.levelLoader->currentLevel).c_str()))
                m_recording.Start();
        } else {
            ImGui::TextDisabled("Recording starts in a room of the gameplay scene.");
        }
        // The last result stays visible until another recording is stopped. It goes through "%s"
        // so that a percent sign in a path is not read as a format.
        if (!m_message.empty())
            ImGui::TextWrapped("%s", m_message.c_str());
        ImGui::TextWrapped("Play it back with: replay play FILE. A replay runs at a fixed 1/60 s a frame and "
                           "the live game does not quite, so this recording may drift; replay record is exact.");
    }

private:
    RoomRecording m_recording;
    std::string m_message;
};
} // namespace

// Each call makes a new set of windows with their own filters, history and recording, so one call
// per overlay is enough.
void AddDebugWindows(ImGUISystem& overlay) {
    overlay.AddWindow(std::make_unique<EntitiesWindow>());
    overlay.AddWindow(std::make_unique<RoomsWindow>());
    overlay.AddWindow(std::make_unique<SoundsWindow>());
    overlay.AddWindow(std::make_unique<FrameWindow>());
    overlay.AddWindow(std::make_unique<ReplayWindow>());
}
