#pragma once
// An armature file as read from our JSON format (docs/armature-format.md): plain data, shared
// read-only by every Armature node made from it. Times are seconds from the movement's start.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct ArmatureFrame {
    /// A sheet frame name or a picture path, as Sprite resolves it.
    std::string picture;
    double at = 0.0;
    /// Offset of the picture's centre from the armature's origin, in points, y up.
    float x = 0.0f;
    float y = 0.0f;
};

struct ArmatureFrameEvent {
    double at = 0.0;
    std::string name;
};

struct MovementData {
    std::string name;
    /// Seconds at speed 1; 0 is allowed and still ends on a later frame.
    double duration = 0.0;
    /// The loop setting used when play() is not told.
    bool loop = false;
    /// Ascending by `at`.
    std::vector<ArmatureFrame> frames;
    /// Ascending by `at`.
    std::vector<ArmatureFrameEvent> events;
};

struct ArmatureData {
    std::string name;
    std::vector<MovementData> movements;

    const MovementData* findMovement(std::string_view movement) const;
};

struct ArmatureFile {
    /// The game path it was read from.
    std::string path;
    /// Game path of the sprite sheet its pictures come from; empty when they are plain files.
    std::string sheet;
    std::vector<ArmatureData> armatures;

    const ArmatureData* findArmature(std::string_view name) const;
};

} // namespace platform
