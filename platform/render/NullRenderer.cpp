/*
 * Counts the nodes of each frame and, when recording, keeps their addresses and states until the
 * next beginFrame().
 */
#include "platform/render/NullRenderer.h"

namespace platform {

void NullRenderer::beginFrame(Size, float)
{
    ++m_frames;
    m_drawCount = 0;
    m_drawn.clear();
    m_states.clear();
}

void NullRenderer::drawNode(const Node& node, const DrawState& state)
{
    ++m_drawCount;
    if (m_recording) {
        m_drawn.push_back(&node);
        m_states.push_back(state);
    }
}

} // namespace platform
