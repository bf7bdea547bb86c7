#pragma once
// The loading screen over the hub as it opens and over each battle as it starts: a bar that
// climbs 1 % a frame to 10 %, holds (the hub: until 1.5 s after it showed 8 %), then loads one
// sprite sheet a frame, an equal share each, and at the last sheet calls the done callback once
// and takes its layout away (the layer stays, empty). Its creator adds it at z 1000.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/scene/Node.h"

namespace platform::ui {
class LoadingBar;
class Text;
} // namespace platform::ui

namespace game {

class battleLoading : public platform::Node {
public:
    static constexpr const char* kLayout = "lyt/battle/loading.lyt";
    static constexpr const char* kHubKind = "mainScene";

    static std::shared_ptr<battleLoading> create();

    /// The sheets a kind loads: "mainScene" the hub's seven, anything else a battle's seven.
    static std::vector<std::string> sheetsFor(const std::optional<std::string>& kind);

    /// Starts the screen; the done callback runs once, on a later frame, before the layout goes.
    /// Returns the sheets it will load, in order.
    std::vector<std::string> startLoading(std::function<void()> done, std::optional<std::string> kind = std::nullopt);

    double getCount() const { return m_count; }
    bool isHeld() const { return m_hold; }
    bool isDone() const { return m_done; }

private:
    void step();
    void show(const std::string& percentText);

    std::shared_ptr<platform::Node> m_layout;
    platform::ui::LoadingBar* m_bar = nullptr;
    platform::ui::Text* m_num = nullptr;
    std::function<void()> m_onDone;
    std::vector<std::string> m_sheets;
    std::size_t m_next = 0;
    double m_count = 0.0;
    double m_startTime = 0.0;
    bool m_hold = false;
    bool m_isHub = false;
    bool m_done = false;
};

} // namespace game
