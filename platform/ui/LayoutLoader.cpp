/*
 * Turns layout JSON into a widget tree. loadLayout() reads the text and hands it to
 * loadLayoutFromText(), which parses it, checks the outer object and lets a Builder walk the tree
 * depth first. For each node the Builder creates the widget, applies the properties of its type,
 * then the common ones, and last builds and attaches the children. The Builder carries two kinds
 * of trouble through the recursion: an error, which discards the whole tree, and skipped widgets,
 * which are only logged.
 */
#include "platform/ui/LayoutLoader.h"

#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ListView.h"
#include "platform/ui/LoadingBar.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadialProgress.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextField.h"
#include "platform/ui/detail/LayoutProps.h"
#include "platform/ui/detail/ResourcePath.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace platform::ui {
namespace {

using nlohmann::json;
using detail::LayoutProps;

// Deeper trees are refused: nothing a screen needs comes near it, and it bounds the recursion.
constexpr int kMaxDepth = 64;

Vec2 vec(detail::Pair p) { return {p.x, p.y}; }
Color3B rgb(detail::Rgb c) { return {c.r, c.g, c.b}; }
// Layout colours carry no alpha here, so the result is fully opaque.
Color4B rgba(detail::Rgb c) { return {c.r, c.g, c.b, 255}; }
Rect rect(detail::Quad q) { return {q.x, q.y, q.w, q.h}; }

// A missing key becomes an empty path, which an image slot takes as "no picture" without logging
// an error.
std::string textOr(LayoutProps& p, const char* key) { return p.text(key).value_or(std::string()); }

// The setter is not called when the key is absent. That matters for ImageView, whose
// setCapInsets() also switches nine-slice on: a layout gets a stretchable picture just by naming
// capInsets.
void applyCapInsets(LayoutProps& p, const std::function<void(Rect)>& set)
{
    if (auto q = p.quad("capInsets"))
        set(rect(*q));
}

void applyPanel(Panel& panel, LayoutProps& p)
{
    if (auto c = p.color("bgColor"))
        panel.setBackGroundColor(rgb(*c));
    // The bounds 0 to 255 match the range of std::uint8_t, so the cast below loses nothing.
    if (auto o = p.integer("bgOpacity", 0, 255))
        panel.setBackGroundColorOpacity(std::uint8_t(*o));
    const bool sheet = p.flag("fromSheet").value_or(false);
    if (auto image = p.text("image"))
        panel.setBackGroundImage(*image, sheet);
    applyCapInsets(p, [&](Rect r) { panel.setBackGroundImageCapInsets(r); });
    if (auto clip = p.flag("clipping"))
        panel.setClippingEnabled(*clip);
}

// A scroll view is also a panel, so the panel keys are applied first and the scrolling keys are
// added on top. An absent direction leaves the widget's own default, while an unknown word is an
// error.
void applyScrollView(ScrollView& view, LayoutProps& p)
{
    applyPanel(view, p);
    if (auto d = p.text("direction")) {
        if (*d == "vertical")
            view.setDirection(ScrollView::Direction::Vertical);
        else if (*d == "horizontal")
            view.setDirection(ScrollView::Direction::Horizontal);
        else if (*d == "both")
            view.setDirection(ScrollView::Direction::Both);
        else if (*d == "none")
            view.setDirection(ScrollView::Direction::None);
        else
            p.fail("direction must be \"vertical\", \"horizontal\", \"both\" or \"none\"");
    }
    if (auto b = p.flag("bounce"))
        view.setBounceEnabled(*b);
    if (auto b = p.flag("scrollBar"))
        view.setScrollBarEnabled(*b);
}

void applyText(Text& text, LayoutProps& p)
{
    if (auto f = p.text("font"))
        text.setFontName(*f);
    if (auto s = p.integer("fontSize", 1, 512))
        text.setFontSize(*s);
    if (auto c = p.color("textColor"))
        text.setTextColor(rgba(*c));
    // The presence of the object turns the outline on, even when it is empty: {} gives a black
    // outline of size 2.
    if (const json* o = p.object("outline")) {
        LayoutProps outline = p.nested(*o, "outline");
        const auto color = outline.color("color").value_or(detail::Rgb{0, 0, 0});
        const int size = outline.integer("size", 0, 64).value_or(2);
        text.enableOutline(rgba(color), size);
    }
    // Works like the outline: an empty object gives a black shadow at offset (2, -2).
    if (const json* s = p.object("shadow")) {
        LayoutProps shadow = p.nested(*s, "shadow");
        const auto color = shadow.color("color").value_or(detail::Rgb{0, 0, 0});
        const auto offset = shadow.pair("offset").value_or(detail::Pair{2.0f, -2.0f});
        text.enableShadow(rgba(color), vec(offset));
    }
    if (auto a = p.text("hAlign")) {
        if (*a == "left")
            text.setTextHorizontalAlignment(TextHAlignment::Left);
        else if (*a == "center")
            text.setTextHorizontalAlignment(TextHAlignment::Center);
        else if (*a == "right")
            text.setTextHorizontalAlignment(TextHAlignment::Right);
        else
            p.fail("hAlign must be \"left\", \"center\" or \"right\"");
    }
    if (auto a = p.text("vAlign")) {
        if (*a == "top")
            text.setTextVerticalAlignment(TextVAlignment::Top);
        else if (*a == "center")
            text.setTextVerticalAlignment(TextVAlignment::Center);
        else if (*a == "bottom")
            text.setTextVerticalAlignment(TextVAlignment::Bottom);
        else
            p.fail("vAlign must be \"top\", \"center\" or \"bottom\"");
    }
    if (auto w = p.number("wrapWidth", 0.0f, LayoutProps::kHuge))
        text.setWrapWidth(*w);
    if (auto t = p.text("text"))
        text.setString(*t);
}

// State of one load, shared by all levels of the recursion. An error that is not empty means the
// tree must be thrown away; entries in skipped leave the rest of the tree usable. Use a new
// Builder for each load, since nothing here resets these fields.
struct Builder {
    std::string name;
    std::string error;
    std::vector<std::string> skipped;

    // Matches the type name exactly, including case, and returns null for a name it doesn't know.
    // A new widget type needs a branch here and, if it has keys of its own, another in applyOwn().
    std::shared_ptr<Widget> make(const std::string& type)
    {
        if (type == "Node")
            return Widget::create();
        if (type == "Panel" || type == "Layout")
            return Panel::create();
        if (type == "ImageView")
            return std::make_shared<ImageView>();
        if (type == "Text")
            return std::make_shared<Text>();
        if (type == "Button")
            return std::make_shared<Button>();
        if (type == "CheckBox")
            return std::make_shared<CheckBox>();
        if (type == "Slider")
            return std::make_shared<Slider>();
        if (type == "LoadingBar")
            return std::make_shared<LoadingBar>();
        if (type == "RadialProgress")
            return std::make_shared<RadialProgress>();
        if (type == "ScrollView")
            return ScrollView::create();
        if (type == "ListView")
            return ListView::create();
        if (type == "TextField")
            return std::make_shared<TextField>();
        return nullptr;
    }

    // Picks the branch by the widget's real class. The order matters: a list is also a scroll view
    // and a scroll view is also a panel, so the most derived class is tested first. With
    // ScrollView tested before ListView, a list would never have its gap read. A plain node
    // matches no branch and gets only the common properties.
    void applyOwn(Widget& w, LayoutProps& p)
    {
        const bool sheet = p.flag("fromSheet").value_or(false);
        if (auto* list = dynamic_cast<ListView*>(&w)) {
            applyScrollView(*list, p);
            if (auto g = p.number("gap", 0.0f, LayoutProps::kHuge))
                list->setItemsMargin(*g);
        } else if (auto* view = dynamic_cast<ScrollView*>(&w)) {
            applyScrollView(*view, p);
        } else if (auto* panel = dynamic_cast<Panel*>(&w)) {
            applyPanel(*panel, p);
        } else if (auto* image = dynamic_cast<ImageView*>(&w)) {
            // The picture is loaded only if the key is present, so an image view without one has
            // an empty slot and accepts any size set later.
            if (auto path = p.text("image"))
                image->loadTexture(*path, sheet);
            applyCapInsets(p, [&](Rect r) { image->setCapInsets(r); });
        } else if (auto* text = dynamic_cast<Text*>(&w)) {
            applyText(*text, p);
        } else if (auto* button = dynamic_cast<Button*>(&w)) {
            button->loadTextures(textOr(p, "normal"), textOr(p, "pressed"), textOr(p, "disabled"), sheet);
            applyCapInsets(p, [&](Rect r) { button->setCapInsets(r); });
            if (auto f = p.text("titleFont"))
                button->setTitleFontName(*f);
            if (auto s = p.integer("titleSize", 1, 512))
                button->setTitleFontSize(*s);
            if (auto c = p.color("titleColor"))
                button->setTitleColor(rgb(*c));
            if (auto t = p.text("title"))
                button->setTitleText(*t);
            if (auto z = p.flag("pressedZoom"))
                button->setPressedActionEnabled(*z);
        } else if (auto* box = dynamic_cast<CheckBox*>(&w)) {
            box->loadTextures(textOr(p, "background"), textOr(p, "backgroundSelected"), textOr(p, "cross"),
                              textOr(p, "backgroundDisabled"), textOr(p, "crossDisabled"), sheet);
            if (auto s = p.flag("selected"))
                box->setSelected(*s);
        } else if (auto* slider = dynamic_cast<Slider*>(&w)) {
            slider->loadBarTexture(textOr(p, "bar"), sheet);
            slider->loadProgressBarTexture(textOr(p, "progress"), sheet);
            slider->loadSlidBallTextures(textOr(p, "ball"), textOr(p, "ballPressed"), textOr(p, "ballDisabled"), sheet);
            // The slider takes a whole number, so the value is rounded to the nearest one: 49.5
            // becomes int(50.0) = 50, and 33.4 becomes int(33.9) = 33.
            if (auto v = p.number("percent", 0.0f, 100.0f))
                slider->setPercent(int(*v + 0.5f));
        } else if (auto* bar = dynamic_cast<LoadingBar*>(&w)) {
            if (auto path = p.text("image"))
                bar->loadTexture(*path, sheet);
            applyCapInsets(p, [&](Rect r) { bar->setCapInsets(r); });
            if (auto v = p.number("percent", 0.0f, 100.0f))
                bar->setPercent(*v);
        } else if (auto* ring = dynamic_cast<RadialProgress*>(&w)) {
            if (auto path = p.text("image"))
                ring->loadTexture(*path, sheet);
            if (auto v = p.number("percent", 0.0f, 100.0f))
                ring->setPercent(*v);
        } else if (auto* field = dynamic_cast<TextField*>(&w)) {
            if (auto f = p.text("font"))
                field->setFontName(*f);
            if (auto s = p.integer("fontSize", 1, 512))
                field->setFontSize(*s);
            if (auto c = p.color("textColor"))
                field->setTextColor(rgba(*c));
            if (auto c = p.color("placeholderColor"))
                field->setPlaceHolderColor(rgba(*c));
            if (auto m = p.integer("maxLength", 0, 1 << 20))
                field->setMaxLength(std::size_t(*m));
            if (auto d = p.flag("digitsOnly"))
                field->setDigitsOnly(*d);
            if (auto t = p.text("placeholder"))
                field->setPlaceHolder(*t);
            if (auto t = p.text("text"))
                field->setString(*t);
        }
    }

    // Applies the keys shared by all widget types. It must run after applyOwn(): a check box takes
    // its size from its background while loading, and the explicit size has to come later to win.
    // An image view ignores a size while it has a picture and nine-slice is off, so capInsets must
    // already be in place.
    void applyCommon(Widget& w, LayoutProps& p)
    {
        if (auto n = p.text("name"))
            w.setName(*n);
        if (auto t = p.integer("tag", -(1 << 30), 1 << 30))
            w.setTag(*t);
        if (auto s = p.pair("size", 0.0f, LayoutProps::kHuge)) {
            if (auto* view = dynamic_cast<ScrollView*>(&w)) {
                // The view's size first, so that the inner size below is raised to it.
                view->setContentSize({s->x, s->y});
            } else {
                w.setContentSize({s->x, s->y});
            }
        }
        if (auto* view = dynamic_cast<ScrollView*>(&w)) {
            // For a list this value lasts only until an item is added, because ListView then
            // computes the inner size from its items.
            if (auto s = p.pair("innerSize", 0.0f, LayoutProps::kHuge))
                view->setInnerContainerSize({s->x, s->y});
        }
        if (auto a = p.pair("anchor"))
            w.setAnchorPoint(vec(*a));
        if (auto pos = p.pair("position"))
            w.setPosition(vec(*pos));
        if (auto s = p.scale("scale"))
            w.setScale(s->x, s->y);
        if (auto r = p.number("rotation", -LayoutProps::kHuge, LayoutProps::kHuge))
            w.setRotation(*r);
        if (auto z = p.number("z", -LayoutProps::kHuge, LayoutProps::kHuge))
            w.setLocalZOrder(*z);
        if (auto v = p.flag("visible"))
            w.setVisible(*v);
        if (auto o = p.integer("opacity", 0, 255))
            w.setOpacity(std::uint8_t(*o));
        if (auto c = p.color("color"))
            w.setColor(rgb(*c));
        if (auto t = p.flag("touchEnabled"))
            w.setTouchEnabled(*t);
        if (auto s = p.flag("swallowTouches"))
            w.setSwallowTouches(*s);
        if (auto e = p.flag("enabled"))
            w.setEnabled(*e);
    }

    // Builds one widget with everything below it. Null has two meanings: with error set the load
    // has failed, and with error empty this widget was skipped. Callers must look at error to tell
    // them apart.
    std::shared_ptr<Widget> build(const json& node, const std::string& parentPath, int depth)
    {
        // Names the place for errors found before this node has a path of its own; for a child
        // that is the parent's path.
        const std::string here = parentPath.empty() ? std::string("root") : parentPath;
        // The root has depth 0, so depth 64 is still accepted and depth 65 is refused.
        if (depth > kMaxDepth) {
            fail(here + ": widgets nested deeper than " + std::to_string(kMaxDepth));
            return nullptr;
        }
        if (!node.is_object()) {
            fail(here + ": a widget must be an object");
            return nullptr;
        }
        auto typeIt = node.find("type");
        if (typeIt == node.end() || !typeIt->is_string()) {
            fail(here + ": a widget needs a text \"type\"");
            return nullptr;
        }
        // A reference into the parsed document, valid because the document outlives the whole
        // build.
        const std::string& type = typeIt->get_ref<const std::string&>();
        // The path locates a widget in log lines. A child of the root named "ok" becomes root/ok,
        // and an unnamed Text becomes root/<Text>. The root stays "root" even if it has a name.
        std::string path = here;
        if (auto nameIt = node.find("name"); nameIt != node.end() && nameIt->is_string() && depth > 0)
            path = parentPath + "/" + nameIt->get<std::string>();
        else if (depth > 0)
            path = parentPath + "/<" + type + ">";

        auto widget = make(type);
        if (!widget) {
            // Not a failure: error stays empty, so the parent carries on with the next child. The
            // children of this node are never visited.
            skipped.push_back(path + ": unknown widget type \"" + type + "\", skipped");
            return nullptr;
        }
        LayoutProps props(node, path, error);
        applyOwn(*widget, props);
        applyCommon(*widget, props);
        if (!props.ok())
            return nullptr;

        auto childrenIt = node.find("children");
        if (childrenIt == node.end())
            return widget;
        if (!childrenIt->is_array()) {
            fail(path + ": children must be a list");
            return nullptr;
        }
        // Both casts succeed for a list, so the loop below must ask for the list first.
        auto* list = dynamic_cast<ListView*>(widget.get());
        auto* view = dynamic_cast<ScrollView*>(widget.get());
        for (const json& childNode : *childrenIt) {
            // The child comes back complete, with size, anchor and scale applied, before it is
            // attached. A list measures its items when they are added, so it needs these final
            // values, and it replaces any position the layout gave the child.
            auto child = build(childNode, path, depth + 1);
            // Tests error rather than the pointer, since a skipped child is null too and must not
            // stop its siblings.
            if (!error.empty())
                return nullptr;
            if (!child)
                continue;
            if (list)
                list->pushBackCustomItem(std::move(child));
            else if (view)
                view->addChild(std::move(child));
            else
                widget->addChild(std::move(child));
        }
        return widget;
    }

    // Keeps the first error; later ones are dropped, so the log names the place where loading
    // first went wrong.
    void fail(const std::string& what)
    {
        if (error.empty())
            error = what;
    }
};

} // namespace

std::shared_ptr<Widget> loadLayoutFromText(std::string_view text, std::string_view name)
{
    Builder builder;
    builder.name = std::string(name);
    // With exceptions off, bad JSON gives a discarded value, which the first test below catches.
    const json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
    std::shared_ptr<Widget> root;
    if (doc.is_discarded()) {
        builder.fail("not valid JSON");
    } else if (!doc.is_object()) {
        builder.fail("the file must hold one object");
    } else if (auto it = doc.find("root"); it == doc.end()) {
        builder.fail("no \"root\" widget");
    } else if (auto v = doc.find("version"); v != doc.end() && !(v->is_number_integer() && *v == 1)) {
        builder.fail("unsupported version (this build reads version 1)");
    } else {
        root = builder.build(*it, "", 0);
        // A root of unknown type leaves no error behind, so one is set here to give the caller's
        // null a logged reason.
        if (!root && builder.error.empty())
            builder.fail("the root widget was skipped, nothing is left");
    }
    if (!builder.error.empty()) {
        logError("layout " + builder.name + ": " + builder.error);
        return nullptr;
    }
    // Reached only on success; after an error the skipped widgets are not reported.
    for (const auto& line : builder.skipped)
        logError("layout " + builder.name + ": " + line);
    return root;
}

// Both ways of finding no text return null, but only a path that resolves to a file name is logged
// here.
std::shared_ptr<Widget> loadLayout(std::string_view path)
{
    if (detail::resourceFile(path).empty())
        return nullptr; // a refused path: already logged by Files
    auto text = detail::readResourceText(path);
    if (!text) {
        logError("layout " + std::string(path) + ": no such file");
        return nullptr;
    }
    return loadLayoutFromText(*text, path);
}

} // namespace platform::ui
