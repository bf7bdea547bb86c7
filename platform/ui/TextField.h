#pragma once
// A one-line text input: its text or, while empty, a placeholder. A tap attaches it to the input
// method (at most one field is attached; attaching another detaches this one); the window's text
// input then reaches it through insertText() and deleteBackward(). The max length counts UTF-8
// characters; with the digit filter only 0-9 get in. Inserted text past the limit, or filtered
// out, is dropped character by character; an insert that adds nothing sends no event.
#include "platform/core/Color.h"
#include "platform/ui/Widget.h"

#include <functional>
#include <string>
#include <string_view>

namespace platform::ui {

class Text;

class TextField : public Widget {
public:
    enum class EventType { AttachWithIME, DetachWithIME, InsertText, DeleteBackward };
    using Callback = std::function<void(TextField& sender, EventType type)>;

    TextField();
    static std::shared_ptr<TextField> create(std::string placeholder = {}, std::string font = "fnt/label.ttf",
                                             int size = 20);

    /// Set from code: cut to the max length and filtered like typed text; sends no event.
    void setString(std::string_view text);
    const std::string& getString() const { return m_text; }
    /// Characters, not bytes.
    std::size_t getStringLength() const;
    void setPlaceHolder(std::string text);
    const std::string& getPlaceHolder() const { return m_placeholder; }
    void setPlaceHolderColor(Color4B color);
    void setTextColor(Color4B color);
    void setFontName(std::string font);
    void setFontSize(int size);
    int getFontSize() const;

    void setMaxLengthEnabled(bool enabled);
    bool isMaxLengthEnabled() const { return m_maxLengthEnabled; }
    /// Characters; also turns the limit on (0 turns it off).
    void setMaxLength(std::size_t length);
    std::size_t getMaxLength() const { return m_maxLength; }
    void setDigitsOnly(bool digits);
    bool isDigitsOnly() const { return m_digitsOnly; }

    void attachWithIME();
    void detachWithIME();
    bool isAttachedWithIME() const;
    /// Typed text; applied only while attached.
    void insertText(std::string_view text);
    /// Removes the last character; only while attached.
    void deleteBackward();
    /// The field attached now, or null.
    static TextField* getAttached();

    /// A set size is the field's touch area; without one it measures what it shows.
    void setContentSize(Size size) override;

    /// What is shown: the text, or the placeholder when it is empty.
    const Text& getRenderer() const { return *m_label; }

    void addEventListener(Callback callback) { m_callback = std::move(callback); }

protected:
    std::shared_ptr<Widget> createCloneInstance() const override;
    void copySpecialProperties(const Widget& from) override;
    bool isOwnPart(const Node& child) const override;
    void onTouchEndedHook(Vec2 world, bool inside) override;
    void onExit() override;

private:
    std::string accept(std::string_view text) const;
    void refresh();
    void send(EventType type);

    std::string m_text;
    std::string m_placeholder;
    Color4B m_textColor{255, 255, 255, 255};
    Color4B m_placeholderColor{127, 127, 127, 255};
    bool m_maxLengthEnabled = false;
    std::size_t m_maxLength = 0;
    bool m_digitsOnly = false;
    bool m_sizeSet = false;
    std::shared_ptr<Text> m_label;
    Callback m_callback;
};

using TextFieldPtr = std::shared_ptr<TextField>;

} // namespace platform::ui
