#pragma once
// A renderer that draws nothing and counts what it was handed: for tests of draw order and for
// benchmarks that include the tree walk.
#include "platform/render/Renderer.h"

#include <cstdint>
#include <vector>

namespace platform {

class NullRenderer : public Renderer {
public:
    void beginFrame(Size frame, float scale) override;
    void drawNode(const Node& node, const DrawState& state) override;

    /// Nodes drawn in the last frame.
    std::size_t getDrawCount() const { return m_drawCount; }
    std::uint64_t getFrameCount() const { return m_frames; }
    /// When set, the last frame's nodes in draw order (with their states).
    void setRecording(bool on) { m_recording = on; }
    const std::vector<const Node*>& getDrawn() const { return m_drawn; }
    const std::vector<DrawState>& getStates() const { return m_states; }

private:
    std::size_t m_drawCount = 0;
    std::uint64_t m_frames = 0;
    bool m_recording = false;
    std::vector<const Node*> m_drawn;
    std::vector<DrawState> m_states;
};

} // namespace platform
