/*
 * Holds five picture slots, a selected flag and one optional listener for a touchable widget.
 * loadTextures() fills the slots, a touch that ends inside flips the flag and reports it through
 * the listener, and the getters lend the slots by const reference. Pictures and flag are
 * independent: reloading the pictures leaves the selection as it was.
 */
#pragma once
// A check box: a background and a cross shown when selected. A tap toggles it and tells the
// listener; setSelected() from code does not.
#include "platform/ui/ImageSlot.h"
#include "platform/ui/Widget.h"

#include <functional>

namespace platform::ui {

class CheckBox : public Widget {
public:
    enum class EventType { Selected, Unselected };
    using Callback = std::function<void(CheckBox& sender, EventType type)>;

    CheckBox();
    // With the default arguments both paths are empty, so the box starts without frames and takes
    // no size from a picture.
    static std::shared_ptr<CheckBox> create(std::string_view background = {}, std::string_view cross = {},
                                            bool fromSheet = false);

    void loadTextures(std::string_view background, std::string_view backgroundSelected, std::string_view cross,
                      std::string_view backgroundDisabled, std::string_view crossDisabled, bool fromSheet = false);
    const ImageSlot& getBackgroundImage() const { return m_background; }
    const ImageSlot& getBackgroundSelectedImage() const { return m_backgroundSelected; }
    const ImageSlot& getCrossImage() const { return m_cross; }
    const ImageSlot& getBackgroundDisabledImage() const { return m_backgroundDisabled; }
    const ImageSlot& getCrossDisabledImage() const { return m_crossDisabled; }

    void setSelected(bool selected) { m_selected = selected; }
    bool isSelected() const { return m_selected; }
    // There is one listener: a second call replaces the first, and an empty function turns
    // notification off.
    void addEventListener(Callback callback) { m_callback = std::move(callback); }

protected:
    std::shared_ptr<Widget> createCloneInstance() const override;
    void copySpecialProperties(const Widget& from) override;
    void onTouchEndedHook(Vec2 world, bool inside) override;

private:
    ImageSlot m_background;
    ImageSlot m_backgroundSelected;
    ImageSlot m_cross;
    ImageSlot m_backgroundDisabled;
    ImageSlot m_crossDisabled;
    bool m_selected = false;
    Callback m_callback;
};

using CheckBoxPtr = std::shared_ptr<CheckBox>;

} // namespace platform::ui
