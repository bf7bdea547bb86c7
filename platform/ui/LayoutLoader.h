#pragma once
// Loads layout files (.lyt, our JSON format: docs/layout-format.md) into widget trees. A file
// that is missing or malformed logs one error naming the file and the widget, and gives nothing;
// a widget of an unknown type logs one line and is skipped with its children. Never throws.
#include "platform/ui/Widget.h"

#include <string_view>

namespace platform::ui {

/// The root of the tree in the layout file at a resource path ("lyt/common/mask.lyt"), or null.
std::shared_ptr<Widget> loadLayout(std::string_view path);

/// The same from text already in memory; `name` is what the log calls it.
std::shared_ptr<Widget> loadLayoutFromText(std::string_view text, std::string_view name = "layout");

} // namespace platform::ui
