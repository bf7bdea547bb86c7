#pragma once
// An animated figure made from our armature data (docs/armature-format.md): it plays one named
// movement at a time, shows the movement's current picture as a child sprite, and reports the
// movement's start and end. Timing follows the game's rules: a movement started in frame F
// starts (START) at frame F + 1 at the earliest and never ends inside the call that plays it,
// even at zero length. Time only passes while the node is running (in a running scene).
//
// Events: START when a movement begins; END when a non-looping movement reaches its end (its
// last picture stays); END_LOOP each time a looping movement wraps (it never reports END).
// Playing another movement, or the same one again, drops the current one without an END.
//
// Missing data: an armature whose file or name cannot be found, or a movement the armature
// does not have, is logged once and still behaves as a movement of the fallback length with no
// pictures, so callers waiting for its END are not left hanging.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/armature/ArmatureData.h"
#include "platform/scene/Node.h"
#include "platform/sprite/Sprite.h"

namespace platform {

/// The codes the game compares: START 0, END 1, END_LOOP 2.
enum class ArmatureMovementEvent { Start = 0, End = 1, EndLoop = 2 };

class Armature : public Node {
public:
    using MovementCallback = std::function<void(Armature&, ArmatureMovementEvent, const std::string& movement)>;
    using FrameEventCallback = std::function<void(Armature&, const std::string& movement, const std::string& event)>;

    Armature(std::shared_ptr<const ArmatureFile> file, std::string name);

    /// `file` as the game names it ("6001_card/tuzi", "anim/x/x.ExportJson", ...), resolved
    /// under anim/ as docs/armature-format.md says; `name` the armature inside it (empty: the
    /// file's own name). Never null: a missing armature is logged and plays the fallback.
    static std::shared_ptr<Armature> create(std::string_view file, std::string_view name = {});
    /// From data already read; a null file or an unknown name is the missing case above.
    static std::shared_ptr<Armature> createWithData(std::shared_ptr<const ArmatureFile> file, std::string_view name);

    /// The game path of the armature file a reference resolves to; empty when none exists.
    static std::string resolveFile(std::string_view file);

    /// Length of a missing armature's or movement's stand-in, in seconds (default 0.5).
    static void setFallbackSeconds(double seconds);
    static double getFallbackSeconds();
    /// Test reset: forgets every armature file read (and drops the sheets they loaded) and
    /// restores the fallback length.
    static void resetCache();

    /// Null when the armature was not found.
    const ArmatureData* getData() const { return m_data; }
    const std::string& getArmatureName() const { return m_name; }
    bool hasMovement(std::string_view movement) const;

    /// loop unset: the movement's own setting. A missing movement is logged once per name.
    void play(std::string_view movement, std::optional<bool> loop = std::nullopt);
    /// Stops where it is, without an END.
    void stop();
    bool isPlaying() const { return m_state != State::Idle; }
    /// The last movement played; empty before the first.
    const std::string& getCurrentMovement() const { return m_movementName; }
    /// Seconds into the current movement (at speed 1 units).
    double getElapsed() const { return m_elapsed; }

    /// Multiplies the passage of time; 2 plays twice as fast. Negative counts as 0.
    void setSpeedScale(float scale);
    float getSpeedScale() const { return m_speed; }

    void setMovementEventCallback(MovementCallback fn) { m_onMovement = std::move(fn); }
    void setFrameEventCallback(FrameEventCallback fn) { m_onFrameEvent = std::move(fn); }

    /// The picture now shown; null before the first frame or for a movement without pictures.
    const ArmatureFrame* getCurrentFrame() const { return m_frame; }
    /// The child that shows it; null until a picture has been shown.
    Sprite* getDisplay() const { return m_display.get(); }

private:
    enum class State { Idle, Starting, Playing };

    void tick();
    void emit(ArmatureMovementEvent event);
    void fireFrameEvents(double from, double to, bool inclusive);
    void showFrameAt(double at);
    double movementSeconds() const;

    std::shared_ptr<const ArmatureFile> m_file;
    const ArmatureData* m_data = nullptr;
    std::string m_name;

    const MovementData* m_movement = nullptr;
    std::string m_movementName;
    bool m_loop = false;
    State m_state = State::Idle;
    double m_elapsed = 0.0;
    float m_speed = 1.0f;
    std::uint64_t m_playFrame = 0;
    /// Bumped by play() and stop(): a callback that plays something else ends the old walk.
    std::uint64_t m_generation = 0;

    const ArmatureFrame* m_frame = nullptr;
    SpritePtr m_display;
    std::set<std::string, std::less<>> m_reported;
    /// Pictures resolved once per node: a file picture costs a header read.
    std::map<std::string, SpriteFramePtr, std::less<>> m_pictures;

    MovementCallback m_onMovement;
    FrameEventCallback m_onFrameEvent;
};

using ArmaturePtr = std::shared_ptr<Armature>;

} // namespace platform
