#pragma once
// What the UI kit needs of progression (the bag), as an interface the bag implements once it
// exists; tests inject fakes. With none injected the kit shows no item texts and binds no time
// labels: it never makes results up.
#include <memory>
#include <optional>
#include <string>

#include "game/shell/ValueFwd.h"

namespace platform {
class Node;
namespace ui {
class Text;
}
} // namespace platform

namespace game::ui {

/// One stack of the bag, as the item bubble reads it.
class BagItem {
public:
    virtual ~BagItem() = default;
    /// The text key of the item's description.
    virtual std::string getDesc() const = 0;
    /// True for the item types used from the bag (stage props, unlimited power).
    virtual bool isCanBagUse() const = 0;
    /// Uses one unit with the item's own effect.
    virtual void useEffect() = 0;
    /// Seconds left on a time-limited stack; nothing for a plain stack.
    virtual std::optional<double> getTimes() const = 0;
    /// The stack's key in the bag.
    virtual Value getIndexId() const = 0;
    /// The node that shows the stack in the bag view, when it is drawn.
    virtual platform::Node* node() const = 0;
};

class BagServices {
public:
    virtual ~BagServices() = default;
    /// The item's description text ("" when it has none).
    virtual std::string getItemDesc(const Value& itemId) const = 0;
    /// Makes the label the bag's live time label of that stack: rewritten once a second, its
    /// parent removed when the time is up. Held weakly: a removed label is dropped.
    virtual void bindShowItemNode(const std::shared_ptr<platform::ui::Text>& label, const Value& indexId) = 0;
};

/// The bag the kit calls; null until progression injects it.
BagServices* bagServices();
void setBagServices(std::shared_ptr<BagServices> bag);

/// What the kit needs of the board: an element's image (ids above 300000).
struct ElementImage {
    std::string path;
    bool fromSheet = false;
};

class ElementImages {
public:
    virtual ~ElementImages() = default;
    virtual ElementImage getElemImgPath(const Value& elementId) const = 0;
};

/// The board's element images; null until the board injects them.
ElementImages* elementImages();
void setElementImages(std::shared_ptr<ElementImages> images);

} // namespace game::ui
