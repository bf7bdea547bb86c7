#pragma once
// scroMgr: remembers one list's layout settings and lays the list out again on demand with the
// list layouts, as often as asked. It points at its scroll view, which its owner view keeps
// alive, and shares the node list it is given.
#include <optional>

#include "game/shell/ui/ListSort.h"

namespace game {

class scroMgr {
public:
    void bindScro(platform::ui::ScrollView* view) { _scroNode = view; }
    void bindNodeList(NodeList list) { _nodeList = std::move(list); }
    /// Sets the given fields and keeps the others; the start interval defaults to the interval
    /// as it stands after the call.
    void init(platform::ui::ScrollView* view = nullptr, std::optional<NodeList> list = std::nullopt,
              std::optional<int> type = std::nullopt, std::optional<float> interval = std::nullopt,
              std::optional<float> startInterval = std::nullopt);
    void setType(int type) { _type = type; }
    void setAddHeight(float h) { _addHeight = h; }
    void setIsLayout(bool flag) { _isLayout = flag; }
    void setInitHeight(std::optional<float> v) { _scroInnerInitV = v; }
    void setDx(float dx) { _dvX = dx; }
    void setScacle(std::optional<float> scale);
    void setInter_xy(float x, float y, int widthNum, std::optional<float> startX, std::optional<float> startY);

    /// Lays the list out by its type (C_::scroType); an unknown type does nothing.
    void sort();
    /// Vertical lists only: places `node` (default the last) below the list's second-to-last.
    void addNodeAndSort(platform::NodePtr node = nullptr);

    platform::ui::ScrollView* _scroNode = nullptr;
    NodeList _nodeList;
    std::optional<int> _type;
    float _interver = 0;
    float _startInter = 0;
    float _scale = 1;
    float _interver_x = 0;
    float _interver_y = 0;
    int _widthNum = 1;
    std::optional<float> _start_x;
    std::optional<float> _start_y;
    float _addHeight = 0;
    bool _isLayout = false;
    std::optional<float> _scroInnerInitV;
    float _dvX = 0;
};

} // namespace game
